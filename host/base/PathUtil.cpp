// Path helpers of the host.
#include <tqhost/base/PathUtil.h>

#include <sys/stat.h>

#include <cwchar>
#include <string>

#include <tqhost/base/HostTypes.h>
#include <tqhost/base/StringUtil.h>

// Edits wide paths in the caller's buffer and asks the system whether a path exists. PathAppend
// needs a buffer of TQ_MAX_PATH characters and leaves it unchanged when it returns false.
// PathStripPathW can only shorten the text.
bool PathAppend(wchar_t* path, const wchar_t* more) {
  if (!path || !more) return false;
  std::size_t have = wcsnlen(path, TQ_MAX_PATH);
  if (have >= static_cast<std::size_t>(TQ_MAX_PATH)) return false;  // not a terminated path
  std::wstring joined(path, have);
  const wchar_t* tail = more;
  while (*tail == L'/') ++tail;
  // Exactly one slash joins the parts: "/a" and "//b" give "/a/b".
  if (!joined.empty() && joined.back() != L'/' && *tail) joined.push_back(L'/');
  joined += tail;
  if (joined.size() + 1 > static_cast<std::size_t>(TQ_MAX_PATH)) return false;
  std::wmemcpy(path, joined.c_str(), joined.size() + 1);
  return true;
}

void PathStripPathW(wchar_t* path) {
  if (!path) return;
  std::size_t length = std::wcslen(path);
  if (length == 0 || path[length - 1] == L'/') return;
  const wchar_t* slash = std::wcsrchr(path, L'/');
  if (!slash) return;
  // The terminating null moves too: for "/a/b.txt" that is 8 - 3 + 1 = 6 characters.
  std::wmemmove(path, slash + 1, length - static_cast<std::size_t>(slash + 1 - path) + 1);
}

bool PathFileExists(const wchar_t* path) {
  if (!path || !*path) return false;
  try {
    struct stat info {};
    return ::stat(TqUt::toUtf8(path).c_str(), &info) == 0;
  } catch (...) {
    return false;  // the path could not be converted: out of memory
  }
}
