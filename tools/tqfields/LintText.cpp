// What lint needs to read texts as the loader reads them.
#include "LintText.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

#include "Text.h"

namespace TqTool {

namespace {

// Compares names and reads numbers for lint by walking the characters directly: letter case is
// folded for A to Z and digits are 0 to 9, while blanks follow iswspace. nearestName measures each
// candidate with editDistance and keeps the closest within a limit set by the candidate's length.
// The number readers set plain only once the whole trimmed text is accepted, so check plain before
// using the other members.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits from one text to the other, a swap of neighbours counting as one.
std::size_t editDistance(std::string_view a, std::string_view b) {
  const std::size_t n = b.size();
  // Three rows of the table suffice: before is row i - 2, previous row i - 1 and current row i.
  std::vector<std::size_t> before(n + 1), previous(n + 1), current(n + 1);
  for (std::size_t j = 0; j <= n; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const std::size_t cost = lowered(a[i - 1]) == lowered(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // For "naem" against "name", at i = 4 and j = 4 the swap costs before[2] + 1 = 1, where two
      // changed letters would cost 2.
      if (i > 1 && j > 1 && lowered(a[i - 1]) == lowered(b[j - 2]) && lowered(a[i - 2]) == lowered(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // After both swaps the finished row is in previous, and the oldest row is reused as current.
    before.swap(previous);
    previous.swap(current);
  }
  return previous[n];
}

bool isBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

std::wstring_view trimmed(std::wstring_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowered(a[i]) != lowered(b[i])) return false;
  return true;
}

std::optional<std::string> nearestName(std::string_view name, const std::vector<std::string>& candidates) {
  if (name.empty() || name.size() > 64) return std::nullopt;
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (const std::string& candidate : candidates) {
    const std::size_t allowed = candidate.size() <= 4 ? 1 : candidate.size() <= 8 ? 2 : 3;
    const std::size_t distance = editDistance(name, candidate);
    // The second test refuses a match that replaces the whole candidate: "y" is one edit from "x",
    // within the limit, yet shares nothing with it.
    if (distance > allowed || distance >= candidate.size()) continue;
    // On a tie the earlier candidate stays.
    if (!best || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

DecimalInteger readDecimalInteger(std::wstring_view text) {
  DecimalInteger number;
  std::wstring_view core = trimmed(text);
  if (!core.empty() && (core.front() == L'+' || core.front() == L'-')) {
    number.negative = core.front() == L'-';
    core.remove_prefix(1);
  }
  if (core.empty()) return number;
  number.fits64 = true;
  for (wchar_t c : core) {
    if (!isDigit(c)) return number;
    const auto digit = static_cast<std::uint64_t>(c - L'0');
    // Tests before multiplying, so nothing wraps: 1844674407370955161 may take a final 5 but not a
    // 6. After an overflow the loop goes on, because a later non-digit must still leave plain
    // false.
    if (number.magnitude > (UINT64_MAX - digit) / 10) number.fits64 = false;
    if (number.fits64) number.magnitude = number.magnitude * 10 + digit;
  }
  number.plain = true;
  return number;
}

DecimalNumber readDecimalNumber(std::wstring_view text) {
  DecimalNumber number;
  std::wstring_view core = trimmed(text);
  std::string narrow;
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t first = i;
    while (i < core.size() && isDigit(core[i])) narrow += static_cast<char>(core[i++]);
    return i - first;
  };
  if (i < core.size() && (core[i] == L'+' || core[i] == L'-')) narrow += static_cast<char>(core[i++]);
  std::size_t mantissa = digits();
  // Looked up before the exponent is appended, so "0e5" counts as zero while "1e-400" is reported
  // as underflow.
  bool nonZero = narrow.find_first_of("123456789") != std::string::npos;
  if (i < core.size() && core[i] == L'.') {
    narrow += '.';
    ++i;
    const std::size_t before = narrow.size();
    mantissa += digits();
    nonZero = nonZero || narrow.find_first_of("123456789", before) != std::string::npos;
  }
  if (mantissa == 0) return number;
  if (i < core.size() && (core[i] == L'e' || core[i] == L'E')) {
    narrow += 'e';
    ++i;
    if (i < core.size() && (core[i] == L'+' || core[i] == L'-')) narrow += static_cast<char>(core[i++]);
    if (digits() == 0) return number;
  }
  if (i != core.size()) return number;
  number.plain = true;
  // The "C" locale keeps '.' the decimal point whatever locale the process has set; it is created
  // once and reused.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  number.value = strtod_l(narrow.c_str(), nullptr, classic);
  number.overflow = std::isinf(number.value);
  number.underflow = number.value == 0.0 && nonZero;
  return number;
}

std::string trimmedUtf8(std::wstring_view text) { return utf8(trimmed(text)); }

}  // namespace TqTool
