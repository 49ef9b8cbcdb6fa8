// The system services of the host's XML tree, on POSIX.
#include "system/SystemServices.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include <tqhost/base/StringUtil.h>

namespace TqSystem {
namespace {

std::wstring systemText(int error) {
  char buffer[256];
  const char* text = strerror_r(error, buffer, sizeof(buffer));
  try {
    return TqUt::fromUtf8(text ? text : "unknown error");
  } catch (...) {
    return {};
  }
}

// Asks the C++ allocator for a little memory and gives it back at once: false
// when it refuses, as it does when memory runs out or a test fails allocations.
bool allocatorAgrees() noexcept {
  void* probe = ::operator new(1, std::nothrow);
  if (!probe) return false;
  ::operator delete(probe);
  return true;
}

}  // namespace

char* mapMemory(std::size_t size) noexcept {
  if (size == 0 || size > SIZE_MAX - kHugePage || !allocatorAgrees()) return nullptr;
  void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Over-mapped by a huge page, then trimmed at both ends to the aligned part.
  auto start = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

void unmapMemory(char* mapping, std::size_t size) noexcept {
  if (mapping) ::munmap(mapping, size);
}

ReadFile::~ReadFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenOutcome ReadFile::open(const std::string& path, std::wstring& error) {
  // Non-blocking, so that opening a pipe never waits for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) {
    const int code = errno;
    error = systemText(code);
    return code == EISDIR ? OpenOutcome::NotAFile : OpenOutcome::NotFound;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? L"is a folder" : L"not a plain file";
    return OpenOutcome::NotAFile;
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
  return OpenOutcome::Opened;
}

bool ReadFile::read(char* buffer, std::size_t room, std::uint64_t offset, std::size_t& have, std::wstring& error) {
  have = 0;
  while (have < room) {
    ssize_t n = ::pread(fd_, buffer + have, room - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = systemText(errno);
      return false;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace TqSystem
