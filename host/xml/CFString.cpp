// The platform's string object and the host's conversions.
#include <tqhost/xml/CFString.h>

#include <cstring>
#include <new>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/CaseFold.h>
#include "runtime/HostState.h"

namespace {

// A created string and its bytes live in one block: the header, then the text
// with a terminating null byte. Null when the block cannot be had.
CFStringRef createString(std::string_view utf8) noexcept {
  if (utf8.size() > UINT32_MAX - 1) return nullptr;
  void* block = ::operator new(sizeof(TqCFString) + utf8.size() + 1, std::nothrow);
  if (!block) return nullptr;
  auto* string = new (block) TqCFString;
  char* bytes = reinterpret_cast<char*>(string + 1);
  if (!utf8.empty()) std::memcpy(bytes, utf8.data(), utf8.size());
  bytes[utf8.size()] = '\0';
  string->size = static_cast<std::uint32_t>(utf8.size());
  string->refs = 1;
  ++TqHost::state().counters.liveCFObjects;
  return string;
}

}  // namespace

CFStringRef CreateCFStringFromUTF32(const wchar_t* text) {
  if (!text) return nullptr;
  try {
    return createString(TqUt::toUtf8(text));
  } catch (...) {
    return nullptr;  // the conversion's own allocation failed
  }
}

CFStringRef TqCFStringCreateWithUtf8(std::string_view text) { return createString(text); }

CFStringRef CFRetain(CFStringRef string) {
  if (string && string->refs > 0) ++string->refs;
  return string;
}

void CFRelease(CFStringRef string) {
  if (!string || string->refs <= 0) return;
  if (--string->refs > 0) return;
  string->~TqCFString();
  ::operator delete(const_cast<TqCFString*>(string));
  --TqHost::state().counters.liveCFObjects;
}

bool CFString2CString(CFStringRef string, CStdStr& out) {
  if (!string) return false;
  std::string_view bytes = TqCFStringGetUtf8(string);
  try {
    // Decoded straight into the string's own buffer; most catalog texts are
    // ASCII, widened byte by byte.
    CStdStr text;
    wchar_t* chars = text.GetBufferSetLength(static_cast<int>(bytes.size()));
    std::size_t i = 0;
    for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) chars[i] = bytes[i];
    std::size_t length = i == bytes.size() ? i : i + TqUt::decodeUtf8(bytes.substr(i), chars + i);
    text.ReleaseBuffer(static_cast<int>(length));
    out = std::move(text);
    return true;
  } catch (...) {
    return false;
  }
}

std::string_view TqCFStringGetUtf8(CFStringRef string) {
  if (!string) return {};
  return std::string_view(string->bytes(), string->size);
}

int CFStringGetLength(CFStringRef string) {
  int count = 0;
  for (char c : TqCFStringGetUtf8(string))
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags) {
  std::string_view x = TqCFStringGetUtf8(a);
  std::string_view y = TqCFStringGetUtf8(b);
  int result;
  if (x == y) {
    result = 0;  // the common case, also without regard to case
  } else if (flags & kCFCompareCaseInsensitive) {
    result = TqUt::compareFolded(x, y);
  } else {
    // Byte order of UTF-8 is the order of the characters.
    result = x.compare(y);
  }
  return result < 0 ? kCFCompareLessThan : result > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

TqCFTempString::TqCFTempString(const wchar_t* text) noexcept {
  if (!text) return;
  // Short ASCII names, the usual case, are copied without a conversion.
  std::size_t n = 0;
  while (n < kInline && text[n] && text[n] < 0x80) ++n;
  if (!text[n] && n < kInline) {
    auto* header = new (inline_) TqCFString;
    char* bytes = inline_ + sizeof(TqCFString);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(text[i]);
    bytes[n] = '\0';
    header->size = static_cast<std::uint32_t>(n);
    string_ = header;
    return;
  }
  try {
    assign(TqUt::toUtf8(text));
  } catch (...) {
    string_ = nullptr;  // the conversion's own allocation failed
  }
}

TqCFTempString::TqCFTempString(std::string_view utf8) noexcept { assign(utf8); }

TqCFTempString::~TqCFTempString() { ::operator delete(heap_); }

void TqCFTempString::assign(std::string_view utf8) noexcept {
  std::size_t size = utf8.size() > UINT32_MAX - 1 ? UINT32_MAX - 1 : utf8.size();
  char* target = inline_;
  if (size >= kInline) {
    heap_ = static_cast<char*>(::operator new(sizeof(TqCFString) + size + 1, std::nothrow));
    if (!heap_) return;
    target = heap_;
  }
  auto* header = new (target) TqCFString;
  char* bytes = target + sizeof(TqCFString);
  if (size) std::memcpy(bytes, utf8.data(), size);
  bytes[size] = '\0';
  header->size = static_cast<std::uint32_t>(size);
  string_ = header;
}
