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
// with a terminating null byte.
CFStringRef createString(std::string_view utf8) {
  if (utf8.size() > UINT32_MAX - 1) return nullptr;
  void* block = ::operator new(sizeof(TqCFString) + utf8.size() + 1);
  auto* string = new (block) TqCFString;
  char* bytes = reinterpret_cast<char*>(string + 1);
  if (!utf8.empty()) std::memcpy(bytes, utf8.data(), utf8.size());
  bytes[utf8.size()] = '\0';
  string->data = bytes;
  string->size = static_cast<std::uint32_t>(utf8.size());
  string->refs = 1;
  ++TqHost::state().counters.liveCFObjects;
  return string;
}

}  // namespace

CFStringRef CreateCFStringFromUTF32(const wchar_t* text) {
  if (!text) return nullptr;
  return createString(TqUt::toUtf8(text));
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
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // Most catalog texts are ASCII: widened as they are, without decoding.
  out = CStdStr(ascii ? std::wstring(bytes.begin(), bytes.end()) : TqUt::fromUtf8(bytes));
  return true;
}

std::string_view TqCFStringGetUtf8(CFStringRef string) {
  if (!string || !string->data) return {};
  return std::string_view(string->data, string->size);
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

TqCFTempString::TqCFTempString(const wchar_t* text) {
  if (!text) {
    isNull_ = true;
    assign({});
    return;
  }
  // Short ASCII names, the usual case, are copied without a conversion.
  std::size_t n = 0;
  while (n < kInline && text[n] && text[n] < 0x80) ++n;
  if (!text[n] && n < kInline) {
    for (std::size_t i = 0; i < n; ++i) inline_[i] = static_cast<char>(text[i]);
    inline_[n] = '\0';
    string_.data = inline_;
    string_.size = static_cast<std::uint32_t>(n);
    return;
  }
  assign(TqUt::toUtf8(text));
}

TqCFTempString::TqCFTempString(std::string_view utf8) { assign(utf8); }

TqCFTempString::~TqCFTempString() { delete[] heap_; }

void TqCFTempString::assign(std::string_view utf8) {
  std::size_t size = utf8.size() > UINT32_MAX - 1 ? UINT32_MAX - 1 : utf8.size();
  char* target = inline_;
  if (size >= kInline) {
    heap_ = new char[size + 1];
    target = heap_;
  }
  if (size) std::memcpy(target, utf8.data(), size);
  target[size] = '\0';
  string_.data = target;
  string_.size = static_cast<std::uint32_t>(size);
}
