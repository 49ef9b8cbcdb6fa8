// What the fuzz targets share: a failed property stops the run with a message,
// and fuzzed bytes become wide text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <tqhost/base/StringUtil.h>

namespace TqFuzz {

// What a target read from the input, shown when a property fails.
inline std::string& inputTrace() {
  static std::string trace;
  return trace;
}

// Stops the run (libFuzzer keeps the input as a crash) when a property fails.
inline void require(bool condition, const char* property) {
  if (condition) return;
  if (!inputTrace().empty()) std::fprintf(stderr, "input: %s\n", inputTrace().c_str());
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

// Stops the run when two texts differ, showing both.
inline void requireEqual(const std::wstring& actual, const std::wstring& expected, const char* property) {
  if (actual == expected) return;
  std::fprintf(stderr, "actual:   \"%s\"\nexpected: \"%s\"\n", TqUt::toUtf8(actual).c_str(),
               TqUt::toUtf8(expected).c_str());
  require(false, property);
}

// Each byte one character, except the bytes 0xF0 to 0xFF, which stand for wide
// characters that the code treats apart: so short inputs reach every one.
inline std::wstring widen(std::string_view bytes) {
  static constexpr wchar_t kWide[16] = {
      L'\xFDD0',  // the database's reference tag
      L'\xFFFD',  // the replacement character
      L'\x0660',  // ARABIC-INDIC DIGIT ZERO, a digit to iswdigit
      L'\x0669',  // ARABIC-INDIC DIGIT NINE
      L'\x06F5',  // EXTENDED ARABIC-INDIC DIGIT FIVE
      L'\xFF11',  // FULLWIDTH DIGIT ONE
      L'\x00A0',  // NO-BREAK SPACE
      L'\x3000',  // IDEOGRAPHIC SPACE
      L'\x2028',  // LINE SEPARATOR
      L'\x00C9',  // LATIN CAPITAL LETTER E WITH ACUTE, which folds
      L'\x0130',  // LATIN CAPITAL LETTER I WITH DOT ABOVE, which lowers to two characters in full folding
      L'\x00DF',  // LATIN SMALL LETTER SHARP S
      L'\xD800',  // a lone surrogate, no Unicode scalar value
      L'\x10FFFF',
      static_cast<wchar_t>(0x110000),  // past Unicode
      static_cast<wchar_t>(-1),
  };
  std::wstring out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) out += b >= 0xF0 ? kWide[b - 0xF0] : static_cast<wchar_t>(b);
  return out;
}

}  // namespace TqFuzz
