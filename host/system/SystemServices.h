// The few services of the operating system that the host's XML tree uses:
// mapped memory and the reading of a file. Private to the host: every such call
// of the tree goes through here, so that the tree holds no system call of its
// own and a test can reach each source of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace TqSystem {

// The size of the system's huge pages, and the alignment of every mapping.
inline constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

// A mapping of `size` bytes of fresh memory that starts on a huge page and is
// offered to the system as huge pages, so that it is filled a huge page at a
// time. Null when the system gives none, and whenever the C++ allocator refuses
// a small allocation at that moment: a mapping counts as an allocation, so
// tests that fail allocations one by one fail mappings too.
char* mapMemory(std::size_t size) noexcept;
// Gives back a mapping of mapMemory with the size it was made with; null is ignored.
void unmapMemory(char* mapping, std::size_t size) noexcept;

// What opening a file found.
enum class OpenOutcome {
  Opened,
  NotFound,  // the file does not exist or cannot be opened
  NotAFile,  // a folder, a device or another thing that is not a plain file
};

// A plain file opened for reading, closed when this goes.
class ReadFile {
public:
  ReadFile() = default;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile();

  // Opens the file at a path in UTF-8 without waiting (a pipe opens at once);
  // on failure `error` receives the system's words.
  OpenOutcome open(const std::string& path, std::wstring& error);
  // The size the file had when it was opened.
  std::uint64_t size() const { return size_; }
  // Reads up to `room` bytes from `offset` on, fewer only where the file ends.
  // On failure returns false with the system's words in `error`.
  bool read(char* buffer, std::size_t room, std::uint64_t offset, std::size_t& have, std::wstring& error);

private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace TqSystem
