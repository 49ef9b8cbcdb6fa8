// Date pictures of the field evaluator.
#include "database/FieldDates.h"

#include <algorithm>
#include <string>

namespace {

// Turns a broken-down time into text by walking a picture from left to right. At each position the
// quote rules come first, then elementLength decides how many repeated letters form one element,
// and appendElement writes it through the number and name helpers. Letters that form no element
// are copied as they stand. The name tables are indexed by tm_wday and tm_mon, so their order must
// stay Sunday first and January first.
constexpr const wchar_t* kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};
constexpr const wchar_t* kMonthNames[] = {L"January", L"February", L"March",     L"April",
                                          L"May",     L"June",     L"July",      L"August",
                                          L"September", L"October", L"November", L"December"};

void appendNumber(std::wstring& out, int value, int width) {
  std::wstring digits = std::to_wstring(value < 0 ? -value : value);
  if (value < 0) out += L'-';
  // The width counts digits without the sign: 5 at width 2 gives 05, and -5 gives -05.
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), L'0');
  out += digits;
}

void appendName(std::wstring& out, const wchar_t* name, bool abbreviated) {
  std::wstring_view text(name);
  out += abbreviated ? text.substr(0, 3) : text;
}

// The longest picture element that `letter` forms with `run` repetitions: its
// length, or 0 when the letter stands for itself.
int elementLength(wchar_t letter, int run) {
  switch (letter) {
    case L'd':
    case L'M': return std::min(run, 4);
    // Three letters use only two, and the third is read again alone as literal text: yyy for 2024
    // gives 24y.
    case L'y': return run >= 4 ? 4 : run >= 2 ? 2 : 0;
    case L'h':
    case L'H':
    case L'm':
    case L's':
    case L't': return std::min(run, 2);
    default: return 0;
  }
}

void appendElement(std::wstring& out, const std::tm& when, wchar_t letter, int length) {
  // Hours 0 and 12 both show as 12, and 15 shows as 3.
  int hour12 = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
  // Adding 7 after the first remainder folds negative values into the table's range: -1 becomes 6.
  int weekday = ((when.tm_wday % 7) + 7) % 7;
  int month = ((when.tm_mon % 12) + 12) % 12;
  switch (letter) {
    case L'd':
      if (length <= 2) {
        appendNumber(out, when.tm_mday, length);
      } else {
        appendName(out, kDayNames[weekday], length == 3);
      }
      return;
    case L'M':
      if (length <= 2) {
        appendNumber(out, month + 1, length);
      } else {
        appendName(out, kMonthNames[month], length == 3);
      }
      return;
    case L'y': {
      int year = when.tm_year + 1900;
      appendNumber(out, length == 2 ? ((year % 100) + 100) % 100 : year, length);
      return;
    }
    case L'h': appendNumber(out, hour12, length); return;
    case L'H': appendNumber(out, when.tm_hour, length); return;
    case L'm': appendNumber(out, when.tm_min, length); return;
    case L's': appendNumber(out, when.tm_sec, length); return;
    case L't':
      out += when.tm_hour < 12 ? L'A' : L'P';
      if (length == 2) out += L'M';
      return;
    default: return;
  }
}

}  // namespace

namespace TqHost {

bool formatDatePicture(const std::tm& when, std::wstring_view picture, std::wstring& out) {
  out.clear();
  if (picture.empty()) return false;
  std::size_t i = 0;
  while (i < picture.size()) {
    wchar_t c = picture[i];
    if (c == L'\'') {
      // Two quotes in a row outside quoted text are one quote, not an empty quoted text, so this
      // test must precede the opening of a quote.
      if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
        out += L'\'';
        i += 2;
        continue;
      }
      ++i;
      bool closed = false;
      while (i < picture.size()) {
        if (picture[i] != L'\'') {
          out += picture[i++];
          continue;
        }
        // A doubled quote inside quoted text does not end it: 'o''clock' gives o'clock.
        if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
          out += L'\'';
          i += 2;
          continue;
        }
        ++i;
        closed = true;
        break;
      }
      if (!closed) {
        out.clear();
        return false;
      }
      continue;
    }
    int run = 1;
    while (i + static_cast<std::size_t>(run) < picture.size() && picture[i + static_cast<std::size_t>(run)] == c) ++run;
    int length = elementLength(c, run);
    // Copies one character only; the rest of the run is measured again on the next pass.
    if (length == 0) {
      out += c;
      ++i;
      continue;
    }
    appendElement(out, when, c, length);
    // Skips the element, not the whole run: ddddd gives the day name and then the day number.
    i += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace TqHost
