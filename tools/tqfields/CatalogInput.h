// The catalog file that a command is given: a plain file by its path, or
// standard input ("-"), a pipe or a device, read whole first.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tqhost/runtime/HostApplication.h>

#include <tqfdui/catalog/FieldCatalog.h>
#include "LintSource.h"

namespace TqTool {

// The host's messages held back while a catalog loads, so that the cause of a
// failure is said first; shown on standard error as the host shows them when
// released, at the latest when it goes.
class HeldMessages {
public:
  HeldMessages() = default;
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;
  ~HeldMessages() { release(); }
  // The presenter that holds the messages back until release().
  TqHostApplication::MessagePresenter presenter();
  // Shows what was held, and the messages after it as they come.
  void release();

private:
  std::vector<std::pair<std::wstring, unsigned>> held_;
  bool holding_ = true;
};

// The name a message and a JSON document give standard input.
inline constexpr const char* kStdinName = "<stdin>";

struct CatalogInput {
  std::string shownName;  // the path as given, or <stdin>
  std::string path;       // a plain file's path; empty for a stream
  std::string text;       // a stream's bytes
  bool streamed() const { return path.empty(); }
};

// Opens what `argument` names ("-": standard input). False, once it has said
// on standard error what is wrong with the file itself (it is missing, cannot
// be opened or read, is a folder), as "tqfields: FILE: REASON".
bool openCatalogInput(const std::string& argument, CatalogInput& input);

// Whether a path names a plain file that can be opened for reading; when not,
// says why on standard error, as openCatalogInput does.
bool plainFileReadable(const std::string& path);

// Parses the input as the loader parses a catalog file; the stream's bytes go
// to the parsed catalog.
std::unique_ptr<ParsedCatalog> parseCatalogInput(CatalogInput& input);

// Loads the catalog the argument names into `catalog`, as the library loads a
// catalog file. Returns 0, or the exit status after saying on standard error
// why it did not load: 2 for the file itself, 1 for its content. `loadTime`,
// when given, takes the time the load itself took (the reading of a stream
// left out).
int loadCatalogArgument(const std::string& argument, CTqFdUiFieldCatalog& catalog, std::string& shownName,
                        std::chrono::steady_clock::duration* loadTime = nullptr);

// Reads a stream to its end into `text`, no further than a catalog file may
// be. False, with the reason in words, when it cannot be read to its end.
bool readStream(int fd, std::string& text, std::string& reason);

}  // namespace TqTool
