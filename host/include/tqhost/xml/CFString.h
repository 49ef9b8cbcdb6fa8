// The platform's string object, as the XML tree hands out its texts, and the
// host's conversions between it and CStdStr.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>

// A text held as UTF-8: this header, then the bytes and a terminating null
// byte. A string made by a Create function belongs to its caller, who gives it
// back with CFRelease; a string that a tree hands out is borrowed from the tree
// and lives as long as the tree (CFRetain and CFRelease leave it alone). Read
// it only through the functions below.
struct TqCFString {
  std::uint32_t size = 0;          // bytes
  mutable std::int32_t refs = -1;  // references of a created string; negative when borrowed

  const char* bytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};
using CFStringRef = const TqCFString*;

enum CFComparisonResult : int {
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1,
};
using CFStringCompareFlags = unsigned;
// Compare characters after folding their case (all of Unicode, not only ASCII).
inline constexpr CFStringCompareFlags kCFCompareCaseInsensitive = 1;

// A new string holding a wide text; the caller releases it. Null gives null, and
// so does a failed allocation. Values that are not Unicode scalar values become U+FFFD.
TQHOST_API CFStringRef CreateCFStringFromUTF32(const wchar_t* text);
// A new string holding UTF-8 text as it is; the caller releases it. Null when
// the allocation fails.
TQHOST_API CFStringRef TqCFStringCreateWithUtf8(std::string_view text);
// Takes one more reference on a created string and returns it; null and
// borrowed strings are returned unchanged.
TQHOST_API CFStringRef CFRetain(CFStringRef string);
// Gives back one reference; the string goes with its last one. Null and
// borrowed strings are ignored.
TQHOST_API void CFRelease(CFStringRef string);

// Replaces out with the string's text (malformed UTF-8 becomes U+FFFD, one per
// bad byte); false (out unchanged) for a null string or a failed allocation.
TQHOST_API bool CFString2CString(CFStringRef string, CStdStr& out);
// The string's UTF-8 bytes; empty for null.
TQHOST_API std::string_view TqCFStringGetUtf8(CFStringRef string);
// The number of characters; 0 for null.
TQHOST_API int CFStringGetLength(CFStringRef string);
// Compares two strings, with case or (kCFCompareCaseInsensitive) without; a
// null string compares like an empty one.
TQHOST_API CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags);

// A string that lives on the stack for the length of one lookup: a name to
// look for, made and given back without touching the heap when it is short.
// A long text that cannot be held (the allocation fails) gives a null string.
class TQHOST_API TqCFTempString {
public:
  explicit TqCFTempString(const wchar_t* text) noexcept;
  explicit TqCFTempString(std::string_view utf8) noexcept;
  TqCFTempString(const TqCFTempString&) = delete;
  TqCFTempString& operator=(const TqCFTempString&) = delete;
  ~TqCFTempString();

  // The string; null when it was made from a null text.
  CFStringRef ref() const noexcept { return string_; }

private:
  void assign(std::string_view utf8) noexcept;

  static constexpr std::size_t kInline = 96;
  alignas(TqCFString) char inline_[sizeof(TqCFString) + kInline];
  char* heap_ = nullptr;
  TqCFString* string_ = nullptr;
};
