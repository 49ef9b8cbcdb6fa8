// Fuzz target: the database's date values formatted with any picture, against
// a model of the picture syntax that its header documents (the longest
// pattern at each place, quotes, '' for a quote), on any broken-down time.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include <tqhost/database/DateValue.h>
#include "FuzzSupport.h"

namespace {

using TqFuzz::require;

// A date that has passed validDate, with the offsets of std::tm already removed: the year is the
// full year and the month counts from 1. The pattern writers rely on those ranges and check
// nothing themselves.
struct Date {
  // Wider than the int of tm_year, so that adding 1900 cannot overflow even when the fuzzer picks
  // the largest int.
  std::int64_t year;
  int month;  // 1-12
  int day, hour, minute, second;
};

// Indexed by month - 1. The MMM pattern cuts the first three letters, so September gives Sep.
constexpr const wchar_t* kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};
// Sunday comes first because std::chrono::weekday::c_encoding counts from 0 for Sunday.
constexpr const wchar_t* kWeekdays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};

// The calendar repeats every 400 years, so any year is checked against the
// standard library's calendar within its range.
std::int64_t inChronoRange(std::int64_t year) {
  // The remainder of a negative year is negative in C++, hence the second step: year -1 gives -1,
  // then 399, and is checked as 2399. The result lies in 2000 to 2399. Leap years survive the
  // mapping (1900 becomes 2300, also a common year), and so do weekdays, since 400 years are a
  // whole number of weeks.
  std::int64_t cycle = ((year % 400) + 400) % 400;
  return 2000 + cycle;
}

// Gives the date only when all fields lie in range; nothing is normalized, so 30 February is
// refused rather than turned into a day in March.
std::optional<Date> validDate(const std::tm& time) {
  if (time.tm_mon < 0 || time.tm_mon > 11) return std::nullopt;
  Date date{std::int64_t{time.tm_year} + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec};
  using namespace std::chrono;
  year_month_day ymd{year{static_cast<int>(inChronoRange(date.year))}, month{static_cast<unsigned>(date.month)},
                     day{static_cast<unsigned>(date.day < 1    ? 0
                                               : date.day > 31 ? 32
                                                               : date.day)}};
  if (date.day < 1 || !ymd.ok()) return std::nullopt;
  if (date.hour < 0 || date.hour > 23 || date.minute < 0 || date.minute > 59) return std::nullopt;
  // Second 60 is accepted, as std::tm allows it for a leap second.
  if (date.second < 0 || date.second > 60) return std::nullopt;
  return date;
}

const wchar_t* weekdayName(const Date& date) {
  using namespace std::chrono;
  // Needs a date from validDate, as sys_days gives an unspecified result for a month or day out of
  // range.
  year_month_day ymd{year{static_cast<int>(inChronoRange(date.year))}, month{static_cast<unsigned>(date.month)},
                     day{static_cast<unsigned>(date.day)}};
  return kWeekdays[std::chrono::weekday{sys_days{ymd}}.c_encoding()];
}

// Zeros pad the magnitude and the sign is not counted in the width: -5 with at least 4 digits
// gives -0005.
std::wstring digits(std::int64_t value, std::size_t least) {
  std::wstring magnitude = std::to_wstring(value < 0 ? -value : value);
  if (magnitude.size() < least) magnitude.insert(0, least - magnitude.size(), L'0');
  return (value < 0 ? L"-" : L"") + magnitude;
}

// The picture's patterns; at each place the longest that matches is taken.
struct Pattern {
  std::wstring_view text;
  std::wstring (*write)(const Date&);
};

// The order of the entries does not matter, since the model compares lengths. Case does: M is the
// month and m the minute, H the 24-hour clock and h the 12-hour one, where hours 0 and 12 both
// give 12.
const Pattern kPatterns[] = {
    {L"dddd", [](const Date& d) { return std::wstring(weekdayName(d)); }},
    {L"ddd", [](const Date& d) { return std::wstring(weekdayName(d)).substr(0, 3); }},
    {L"dd", [](const Date& d) { return digits(d.day, 2); }},
    {L"d", [](const Date& d) { return digits(d.day, 1); }},
    {L"MMMM", [](const Date& d) { return std::wstring(kMonths[d.month - 1]); }},
    {L"MMM", [](const Date& d) { return std::wstring(kMonths[d.month - 1]).substr(0, 3); }},
    {L"MM", [](const Date& d) { return digits(d.month, 2); }},
    {L"M", [](const Date& d) { return digits(d.month, 1); }},
    {L"yyyy", [](const Date& d) { return digits(d.year, 4); }},
    // The last two digits; a year before 1 gives those of its magnitude.
    {L"yy", [](const Date& d) { return digits((d.year < 0 ? -d.year : d.year) % 100, 2); }},
    {L"hh", [](const Date& d) { return digits(d.hour % 12 == 0 ? 12 : d.hour % 12, 2); }},
    {L"h", [](const Date& d) { return digits(d.hour % 12 == 0 ? 12 : d.hour % 12, 1); }},
    {L"HH", [](const Date& d) { return digits(d.hour, 2); }},
    {L"H", [](const Date& d) { return digits(d.hour, 1); }},
    {L"mm", [](const Date& d) { return digits(d.minute, 2); }},
    {L"m", [](const Date& d) { return digits(d.minute, 1); }},
    {L"ss", [](const Date& d) { return digits(d.second, 2); }},
    {L"s", [](const Date& d) { return digits(d.second, 1); }},
    {L"tt", [](const Date& d) { return std::wstring(d.hour < 12 ? L"AM" : L"PM"); }},
    {L"t", [](const Date& d) { return std::wstring(d.hour < 12 ? L"A" : L"P"); }},
};

// The model: the formatted text, or nothing where formatting fails (an empty
// picture, a quote left open).
std::optional<std::wstring> model(const Date& date, std::wstring_view picture) {
  if (picture.empty()) return std::nullopt;
  std::wstring out;
  bool quoted = false;
  for (std::size_t i = 0; i < picture.size();) {
    std::wstring_view rest = picture.substr(i);
    // Tested before the single quote and whether or not a quote is open, so 'it''s' gives it's,
    // and a pair never opens or closes quoted text.
    if (rest.starts_with(L"''")) {
      out += L'\'';
      i += 2;
      continue;
    }
    if (rest[0] == L'\'') {
      quoted = !quoted;
      ++i;
      continue;
    }
    const Pattern* longest = nullptr;
    if (!quoted)
      for (const Pattern& pattern : kPatterns)
        if (rest.starts_with(pattern.text) && (!longest || pattern.text.size() > longest->text.size()))
          longest = &pattern;
    // Reached for quoted text and for characters that start no pattern; both are copied one at a
    // time.
    if (!longest) {
      out += rest[0];
      ++i;
      continue;
    }
    out += longest->write(date);
    // Skips the whole pattern, so ddddd is read as dddd followed by d.
    i += longest->text.size();
  }
  // An open quote is known only at the end, and the text built so far is dropped.
  if (quoted) return std::nullopt;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::tm time{};
  // Mostly times near the valid ranges, sometimes anything at all.
  const bool wild = input.ConsumeIntegralInRange(0, 7) == 0;
  // The narrow ranges here and below reach just past the valid values at both ends, so that
  // refusals are tried as often as the edges that still pass.
  time.tm_year = wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-3000, 9000);
  time.tm_mon = wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-1, 12);
  time.tm_mday = wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(0, 32);
  time.tm_hour = wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-1, 24);
  time.tm_min = wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-1, 60);
  time.tm_sec = wild ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-1, 61);
  time.tm_wday = input.ConsumeIntegral<int>();  // never read: the weekday comes from the date
  // Must come after the other draws, because it takes all the bytes that are left.
  std::wstring picture = TqFuzz::widen(input.ConsumeRemainingBytesAsString());
  // format gets a null-terminated string, so the model must not see anything beyond the first null
  // either.
  picture = picture.substr(0, picture.find(L'\0'));

  const TqValue value(time);
  const std::optional<Date> date = validDate(time);
  require(value.isValidDate() == date.has_value(), "a date is valid exactly when its fields lie in range");

  // A recognizable starting text, so that a failed format that clears or partly fills the output
  // is noticed.
  const TqString before(L"\x1Funtouched");
  TqString out = before;
  const bool formatted = value.format(picture.c_str(), out);
  // Without a valid date no picture may succeed, whatever the model would say about it.
  std::optional<std::wstring> expected = date ? model(*date, picture) : std::nullopt;
  require(formatted == expected.has_value(), "formatting succeeds exactly where the model does");
  if (formatted)
    require(out.str() == *expected, "the picture writes what the model writes");
  else
    require(out == before, "a failed format leaves the output alone");

  TqString none = before;
  require(!TqValue().format(picture.c_str(), none) && none == before, "a value without a date never formats");
  require(!value.format(nullptr, none) && none == before, "a null picture never formats");
  return 0;
}
