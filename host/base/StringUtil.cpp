// String helpers of the host.
#include <tqhost/base/StringUtil.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <locale>

namespace TqUt {
namespace {

// Stands for whatever is not a Unicode scalar value, in both directions: decodeUtf8 writes it for
// malformed bytes, appendUtf8 for a surrogate or a value above 0x10FFFF.
constexpr wchar_t kReplacement = 0xFFFD;

bool isScalar(std::uint32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// The sign and digits of ms_wtoi, from the first character after the blanks:
// the value modulo 2^32.
template <class Char>
int readSignedDigits(const Char* p, const Char* end) {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t value = 0;
  while (p != end && *p >= '0' && *p <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');  // wraps modulo 2^64
    ++p;
  }
  // Negating in unsigned arithmetic is defined for every value, so input out of range wraps rather
  // than overflows: 4294967297 is 2^32 + 1 and comes back as 1.
  if (negative) value = ~value + 1;
  return static_cast<int>(static_cast<std::uint32_t>(value));
}

}  // namespace

// Writes at most one wide character per input byte and no terminating null, so out must have room
// for text.size() characters. Malformed input never stops the decoding; the return value is the
// number of characters written.
std::size_t decodeUtf8(std::string_view text, wchar_t* out) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out[written++] = static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t c = 0;
    std::uint32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
      // The smallest value that needs a sequence of this length. Anything below it is an overlong
      // form and is refused further down: C0 80 decodes to 0, which is less than 0x80.
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
      min = 0x10000;
    } else {
      out[written++] = kReplacement;
      ++i;
      continue;
    }
    // The last byte of the sequence is at i + extra and must lie inside the text: a three-byte
    // lead at 0 with n = 2 needs index 2 and is cut off.
    if (i + static_cast<std::size_t>(extra) >= n) {  // sequence cut off by the end
      out[written++] = kReplacement;
      ++i;
      continue;
    }
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cb = s[i + static_cast<std::size_t>(k)];
      if ((cb & 0xC0) != 0x80) {
        good = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    if (!good || c < min || !isScalar(c)) {
      // Only the lead byte is given up, and the bytes after it are read afresh, so a broken
      // sequence does not swallow good text: E2 41 42 gives one replacement, then A and B.
      out[written++] = kReplacement;
      ++i;
      continue;
    }
    out[written++] = static_cast<wchar_t>(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return written;
}

std::wstring fromUtf8(std::string_view text) {
  // One character per byte is the most that decodeUtf8 can write; the string is then cut to what
  // was written.
  std::wstring out(text.size(), L'\0');
  out.resize(decodeUtf8(text, out.data()));
  return out;
}

std::string toUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  // A wide character is a 32-bit code unit; a negative one is no scalar value.
  for (wchar_t wc : text) appendUtf8(out, static_cast<char32_t>(wc));  // NOLINT(bugprone-signed-char-misuse)
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  // Replacing first keeps the branches below to at most 21 bits, so the four-byte form is the
  // longest one needed.
  if (!isScalar(c)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Six bits go into each following byte and the rest into the lead: 0x20AC gives E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Adds the pieces to out without clearing it first, and returns how many this call added. A null
// or empty text adds none, yet a delimiter at the end is followed by an empty last piece: "a,b,"
// split at "," adds three unless kParseSkipEmpty is set.
int ParseDelimitedString(const wchar_t* text, const wchar_t* delimiters, CStdContainer<CStdStr>& out, int options) {
  if (!text || !*text) return 0;
  std::wstring_view all(text);
  std::wstring_view delims(delimiters ? delimiters : L"");
  const bool anyChar = (options & kParseAnyDelimiter) != 0;
  int added = 0;
  auto emit = [&](std::wstring_view piece) {
    CStdStr value(piece);
    // The order matters: trimming first brings the quotes to the ends, and blanks inside the
    // quotes survive. The test for empty comes last, so a quoted empty piece is skipped too.
    if (options & kParseTrim) value.Trim();
    if ((options & kParseUnquote) && value.GetLength() >= 2 && value.GetAt(0) == L'"' &&
        value.GetAt(value.GetLength() - 1) == L'"')
      value = value.Mid(1, value.GetLength() - 2);
    if ((options & kParseSkipEmpty) && value.IsEmpty()) return;
    out.Add(std::move(value));
    ++added;
  };
  // Looked for as a whole, an empty delimiter would be found at start with width 0 and the loop
  // below would never advance; the text is therefore one piece.
  if (delims.empty()) {
    emit(all);
    return added;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t at;
    std::size_t width;
    // With the delimiters ";," the text "a;,b" gives a, an empty piece and b when any character
    // splits, but just a and b when the whole string must match.
    if (anyChar) {
      at = all.find_first_of(delims, start);
      width = 1;
    } else {
      at = all.find(delims, start);
      width = delims.size();
    }
    if (at == std::wstring_view::npos) {
      emit(all.substr(start));
      break;
    }
    emit(all.substr(start, at - start));
    start = at + width;
  }
  return added;
}

int Utf8ToInt(std::string_view text) {
  if (text.empty()) return 0;
  auto first = static_cast<unsigned char>(text[0]);
  // An ASCII character other than a blank starts the number itself: the same
  // characters as in the wide text, read without converting.
  if (first < 0x80 && !std::iswspace(first)) return readSignedDigits(text.data(), text.data() + text.size());
  // A first byte of 0x80 or more may begin a wide blank, which iswspace can judge only as a whole
  // character, so the text is converted and ms_wtoi skips the blanks.
  std::wstring wide = fromUtf8(text);
  return ms_wtoi(wide.c_str());
}

// Returns the index of the first match, or -1 for none or a null text. Only option 1 ignores case;
// every other value uses the entry's own ==.
int FindInArray(const wchar_t* text, const CStdContainer<CStdStr>& list, int option) {
  if (!text) return -1;
  for (int i = 0; i < list.GetSize(); ++i) {
    const CStdStr& entry = list[i];
    if (option == 1 ? ms_wcsicmp(entry, text) == 0 : entry == text) return i;
  }
  return -1;
}

}  // namespace TqUt

// Null and text without digits give 0. The terminating null is not a blank, so the skip cannot run
// past the end.
int ms_wtoi(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = text;
  while (std::iswspace(static_cast<wint_t>(*p))) ++p;
  return TqUt::readSignedDigits(p, p + std::wcslen(p));
}

double ms_wtof(const wchar_t* text) {
  if (!text) return 0.0;
  const wchar_t* p = text;
  while (std::iswspace(static_cast<wint_t>(*p))) ++p;
  // Numbers are ASCII: take the run of characters that can belong to one.
  std::string narrow;
  // Letters pass because strtod also reads words such as inf and nan, and it stops by itself where
  // the number ends: "12mm" gives 12. The run is cut at 512 characters.
  for (const wchar_t* q = p; *q && narrow.size() < 512; ++q) {
    wchar_t c = *q;
    if ((c >= L'0' && c <= L'9') || c == L'.' || c == L'+' || c == L'-' || c == L'e' || c == L'E' ||
        (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
      narrow.push_back(static_cast<char>(c));
    else
      break;
  }
  // Made once and kept for the life of the process. The C locale fixes the point as the decimal
  // separator, whatever locale the process has set.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(narrow.c_str(), nullptr, classic);
}

int ms_wcsicmp(const wchar_t* a, const wchar_t* b) {
  // The classic locale makes the order independent of the process locale.
  const auto& ct = std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
  const wchar_t* x = a ? a : L"";
  const wchar_t* y = b ? b : L"";
  for (;; ++x, ++y) {
    wchar_t cx = ct.tolower(*x);
    wchar_t cy = ct.tolower(*y);
    // A string that ends first meets a null here: "Ab" against "abc" compares 0 with c and gives
    // -1.
    if (cx != cy) return cx < cy ? -1 : 1;
    if (!cx) return 0;
  }
}
