// What lint needs to read texts as the loader reads them and to say what they
// mean: delimited lists cut as the host's splitter cuts them, numbers read
// strictly, and the nearest known name to a misspelt one.
#pragma once

#include <cstdint>
#include <locale>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TqTool {

// Calls piece() for each piece of `text` as the host's delimited-string splitter
// cuts it when each character of `delimiters` separates, pieces are trimmed
// (the global locale's space class) and empty ones dropped, and, with
// `unquote`, a piece wholly inside double quotes loses them. The pieces are
// views into `text`: nothing is copied, however long the list.
template <class F>
void forEachPiece(std::wstring_view text, std::wstring_view delimiters, bool unquote, F&& piece) {
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(std::locale());
  auto emit = [&](std::wstring_view part) {
    std::size_t first = 0;
    std::size_t last = part.size();
    while (last > 0 && ctype.is(std::ctype_base::space, part[last - 1])) --last;
    while (first < last && ctype.is(std::ctype_base::space, part[first])) ++first;
    part = part.substr(first, last - first);
    if (unquote && part.size() >= 2 && part.front() == L'"' && part.back() == L'"')
      part = part.substr(1, part.size() - 2);
    if (!part.empty()) piece(part);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (delimiters.find(text[i]) == std::wstring_view::npos) continue;
    emit(text.substr(start, i - start));
    start = i + 1;
  }
  emit(text.substr(start));
}

// The candidate nearest to `name` when it is near enough to be what was meant:
// letter case ignored, then at most one edit (a letter added, dropped, changed
// or two swapped) for a name of up to 4 letters, two up to 8, three beyond.
// Nothing for a name longer than 64 bytes.
std::optional<std::string> nearestName(std::string_view name, const std::vector<std::string>& candidates);
// Equal but for the case of ASCII letters.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// An integer as its text says it: blanks around it, an optional sign and
// decimal digits, nothing else.
struct DecimalInteger {
  bool plain = false;  // the text is such a number
  bool negative = false;
  bool fits64 = false;  // the magnitude fits 64 bits
  std::uint64_t magnitude = 0;
};
DecimalInteger readDecimalInteger(std::wstring_view text);

// A number as its text says it: blanks around it, an optional sign, decimal
// digits with an optional fraction and an optional exponent; no hexadecimal,
// no infinity, no NaN.
struct DecimalNumber {
  bool plain = false;
  bool overflow = false;   // too large for a double
  bool underflow = false;  // not zero, but too small for a double: it reads as 0
  double value = 0.0;
};
DecimalNumber readDecimalNumber(std::wstring_view text);

// The text without blanks around it, in UTF-8.
std::string trimmedUtf8(std::wstring_view text);

}  // namespace TqTool
