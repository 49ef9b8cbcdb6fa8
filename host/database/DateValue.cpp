// TqValue: the drawing database's date value.
#include <tqhost/database/DateValue.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "database/DatabaseState.h"

namespace {

constexpr const wchar_t* kMonthNames[12] = {L"January",   L"February", L"March",    L"April",
                                            L"May",       L"June",     L"July",     L"August",
                                            L"September", L"October",  L"November", L"December"};
constexpr const wchar_t* kWeekdayNames[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                             L"Thursday", L"Friday", L"Saturday"};

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table unchecked.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, which puts the leap day at the very end: January and February
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are moved by 399 to round down: year -1
  // falls in era -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April is 1 and
  // gives 31.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1970-01-01 the year is 1969, the era 4 and the day of the era 135080; 4 * 146097 + 135080
  // is 719468, so the result is 0.
  return era * 146097 + dayOfEra - 719468;
}

// 0 for Sunday to 6 for Saturday; 1970-01-01 was a Thursday.
int weekdayOf(std::int64_t year, int month, int day) {
  std::int64_t days = daysFromCivil(year, month, day);
  // The remainder of a negative count is negative, hence the added 7: 1969-12-31 is day -1 and
  // gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

void appendNumber(std::wstring& out, std::int64_t value, int minDigits) {
  bool negative = value < 0;
  // The digits written by hand, last first: a formatted write costs more than the whole date.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Twenty digits are enough for the largest 64-bit magnitude.
  wchar_t digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out += L'-';
  // The minus sign does not count towards minDigits: -5 with 2 digits becomes -05.
  for (int k = n; k < minDigits; ++k) out += L'0';
  while (n > 0) out += digits[--n];
}

// How many times `c` repeats from `at`, counting at most `most`.
int runLength(std::wstring_view text, std::size_t at, wchar_t c, int most) {
  int count = 0;
  while (at + static_cast<std::size_t>(count) < text.size() && text[at + static_cast<std::size_t>(count)] == c &&
         count < most)
    ++count;
  return count;
}

}  // namespace

// Refuses nothing: fields out of range are kept as they are, and isValidDate turns them down
// before anything is formatted.
TqValue::TqValue(const std::tm& time)
    : hasDate_(true),
      year_(std::int64_t{time.tm_year} + 1900),
      month_(time.tm_mon >= 0 && time.tm_mon <= 11 ? time.tm_mon + 1 : 0),  // 0: never formatted
      day_(time.tm_mday),
      hour_(time.tm_hour),
      minute_(time.tm_min),
      second_(time.tm_sec) {}

bool TqValue::isValidDate() const noexcept {
  if (!hasDate_) return false;
  // Has to come before the day check, because daysInMonth indexes its table with the month.
  if (month_ < 1 || month_ > 12) return false;
  if (day_ < 1 || day_ > daysInMonth(year_, month_)) return false;
  if (hour_ < 0 || hour_ > 23 || minute_ < 0 || minute_ > 59) return false;
  // 60 is let through for a leap second, which std::tm allows.
  return second_ >= 0 && second_ <= 60;
}

// The text is built on the side and out is assigned only at the end, so a false return leaves out
// as it was.
bool TqValue::format(const wchar_t* picture, TqString& out) const {
  if (!picture || !*picture || !isValidDate()) return false;
  const std::wstring_view text(picture);
  std::wstring result;
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (c == L'\'') {
      // Tested before the quote switches the mode, so a doubled quote is one literal quote inside
      // and outside quoted text: 'o''clock' gives o'clock.
      if (i + 1 < text.size() && text[i + 1] == L'\'') {
        result += L'\'';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
      continue;
    }
    if (quoted) {
      result += c;
      ++i;
      continue;
    }
    int run = 0;
    switch (c) {
      case L'd':
        // A run longer than 4 starts a new pattern: for Saturday 14 March 2026, ddddd gives the
        // weekday name and then the day, Saturday14.
        run = runLength(text, i, c, 4);
        if (run == 4)
          result += kWeekdayNames[weekdayOf(year_, month_, day_)];
        else if (run == 3)
          result.append(kWeekdayNames[weekdayOf(year_, month_, day_)], 3);
        else
          appendNumber(result, day_, run);
        break;
      case L'M':
        run = runLength(text, i, c, 4);
        if (run == 4)
          result += kMonthNames[month_ - 1];
        else if (run == 3)
          result.append(kMonthNames[month_ - 1], 3);
        else
          appendNumber(result, month_, run);
        break;
      case L'y':
        run = runLength(text, i, c, 4);
        if (run == 4) {
          appendNumber(result, year_, 4);
        } else if (run >= 2) {
          // Three letters count as yy followed by a lone y, so yyy in 2026 gives 26y.
          run = 2;
          appendNumber(result, (year_ < 0 ? -year_ : year_) % 100, 2);  // the last two digits written
        } else {
          result += c;  // a lone y is no pattern
        }
        break;
      case L'h':
        run = runLength(text, i, c, 2);
        // On the twelve-hour clock both 0 and 12 show as 12, and 13 shows as 1.
        appendNumber(result, hour_ % 12 == 0 ? 12 : hour_ % 12, run);
        break;
      case L'H':
        run = runLength(text, i, c, 2);
        appendNumber(result, hour_, run);
        break;
      case L'm':
        run = runLength(text, i, c, 2);
        appendNumber(result, minute_, run);
        break;
      case L's':
        run = runLength(text, i, c, 2);
        appendNumber(result, second_, run);
        break;
      case L't':
        run = runLength(text, i, c, 2);
        result += hour_ < 12 ? (run == 2 ? L"AM" : L"A") : (run == 2 ? L"PM" : L"P");
        break;
      default:
        run = 1;
        result += c;
        break;
    }
    // run is the number of picture characters used up. It is at least 1 in each case, since
    // runLength starts on the letter itself, so the loop always advances.
    i += static_cast<std::size_t>(run);
  }
  // A quote left open makes the whole picture invalid, even though text has been gathered by then.
  if (quoted) return false;
  out = TqString(result);
  return true;
}

std::tm tqdbCurrentLocalTime() { return TqHost::currentLocalTime(); }
