// The catalog file that a command is given.
#include "CatalogInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include "CatalogTool.h"
#include "Command.h"

namespace TqTool {

namespace {

bool refuse(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "tqfields: %s: %s\n", name.c_str(), reason.c_str());
  return false;
}

// Closes the descriptor it was given when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd > STDIN_FILENO) ::close(fd);
  }
};

}  // namespace

TqHostApplication::MessagePresenter HeldMessages::presenter() {
  return [this](const wchar_t* text, unsigned style) {
    if (!holding_) {
      TqHostApplication::printMessage(text, style);
      return;
    }
    held_.emplace_back(text ? text : L"", style);
  };
}

void HeldMessages::release() {
  holding_ = false;
  for (const auto& [text, style] : held_) TqHostApplication::printMessage(text.c_str(), style);
  held_.clear();
}

bool readStream(int fd, std::string& text, std::string& reason) {
  // No further than the parser takes: a longer stream is refused as too large,
  // as a longer file is.
  constexpr std::size_t kLimit = static_cast<std::size_t>(INT_MAX) - 1;
  text.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::string("cannot read the file: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (text.size() + static_cast<std::size_t>(n) > kLimit) {
      reason = "cannot read the file: it is larger than a catalog may be (2 GB)";
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

namespace {

// Opens a path for reading without waiting for a pipe's writer, and tells
// what it is. False after saying why it cannot be opened, or that it is a
// folder.
bool openPath(const std::string& path, Descriptor& file, struct stat& status) {
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0 || ::fstat(file.fd, &status) != 0)
    return refuse(path, std::string("cannot open the file: ") + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return refuse(path, "cannot read the file: it is a folder");
  return true;
}

}  // namespace

bool openCatalogInput(const std::string& argument, CatalogInput& input) {
  const bool fromStdin = argument == "-";
  input = CatalogInput{fromStdin ? kStdinName : argument, {}, {}};
  if (argument.empty()) return refuse("''", "no file named");
  Descriptor file{STDIN_FILENO};
  struct stat status {};
  if (!fromStdin) {
    if (!openPath(argument, file, status)) return false;
    if (S_ISREG(status.st_mode)) {
      input.path = argument;
      return true;
    }
    // A pipe (/dev/stdin, a process substitution) is read as standard input
    // is; a device is refused, as the loader refuses it.
    if (!S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode))
      return refuse(argument, "cannot read the file: not a plain file or a pipe");
    // Opened without waiting for a writer; a pipe that has none reads empty.
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  }
  std::string reason;
  if (!readStream(file.fd, input.text, reason)) return refuse(input.shownName, reason);
  return true;
}

bool plainFileReadable(const std::string& path) {
  Descriptor file{-1};
  struct stat status {};
  if (!openPath(path, file, status)) return false;
  if (!S_ISREG(status.st_mode)) return refuse(path, "cannot read the file: not a plain file");
  return true;
}

std::unique_ptr<ParsedCatalog> parseCatalogInput(CatalogInput& input) {
  return input.streamed() ? parseCatalogText(std::move(input.text)) : parseCatalogFile(input.path);
}

int loadCatalogArgument(const std::string& argument, CTqFdUiFieldCatalog& catalog, std::string& shownName,
                        std::chrono::steady_clock::duration* loadTime) {
  CatalogInput input;
  if (!openCatalogInput(argument, input)) return kExitUsage;
  shownName = input.shownName;
  const auto start = std::chrono::steady_clock::now();
  auto stopClock = [&] {
    if (loadTime) *loadTime = std::chrono::steady_clock::now() - start;
  };
  if (!input.streamed()) {
    const std::wstring path = wide(input.path);
    const bool loaded = catalog.Load(path.c_str());
    stopClock();
    return loaded ? kExitOk : explainLoadFailure(input.path, catalog);
  }
  // A stream is parsed here, as the loader parses a file, and its catalog
  // element loaded.
  std::unique_ptr<ParsedCatalog> parsed = parseCatalogText(std::move(input.text));
  if (!parsed->document) {
    const TqXmlParseResult& r = parsed->result;
    std::string where = shownName;
    if (r.line > 0) where.append(":").append(std::to_string(r.line)).append(":").append(std::to_string(r.column));
    std::fprintf(stderr, "tqfields: %s: %s\n", where.c_str(), parseFailureText(r).c_str());
    return kExitFailure;
  }
  TqXmlNode* element = GetChildTree(parsed->document, XMLTAG_FIELDCATALOG);
  if (!element) {
    std::fprintf(stderr, "tqfields: %s: not a field catalog: no FieldCatalog element at the top level\n",
                 shownName.c_str());
    return kExitFailure;
  }
  const bool loaded = catalog.Load(element) && catalog.Categorize();
  stopClock();
  if (!loaded) {
    std::fprintf(stderr, "tqfields: %s: the catalog did not load (out of memory)\n", shownName.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace TqTool
