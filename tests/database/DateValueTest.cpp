// Tests of the host's date value: every picture pattern on fixed times, quoting,
// the clock's edges, names, years, and the values and pictures that fail.
#include <tqhost/database/DateValue.h>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include <tqhost/base/StringUtil.h>

namespace {

// A broken-down local time with the weekday field deliberately left wrong: the
// value must work the weekday out from the date.
std::tm makeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm time{};
  // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
  // Nothing is range-checked here: 31 April goes in unchanged, which the out-of-range cases below
  // depend on.
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  // 3 stands for Wednesday, so the field disagrees with the dates used here except 31 December
  // 1969. A day of the year of 200 is equally unrelated to the date passed in.
  time.tm_wday = 3;
  time.tm_yday = 200;
  time.tm_isdst = -1;
  return time;
}

// Saturday 7 March 2026, 14:05:09.
const std::tm kSaturdayAfternoon = makeTime(2026, 3, 7, 14, 5, 9);

struct PictureCase {
  const wchar_t* picture;
  const wchar_t* expected;
};

// Turns a refused picture into the text "<failed>", so a table of cases can list a failure beside
// ordinary results, as the lone quote does in the quoting test.
std::wstring formatted(const std::tm& time, const wchar_t* picture) {
  TqString out;
  if (!TqValue(time).format(picture, out)) return L"<failed>";
  return out.str();
}

// Checks with EXPECT rather than ASSERT, so one wrong picture does not hide the rest, and the
// trace names the picture that failed. The comparison is by content, because formatted returns a
// std::wstring.
void expectPictures(const std::tm& time, std::initializer_list<PictureCase> cases) {
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.picture));
    EXPECT_EQ(formatted(time, c.picture), c.expected);
  }
}

TEST(DateValuePicture, EachPatternOnAFixedTime) {
  // The hour 14 separates h from hh (2 and 02) but gives the same text for H and HH. Those two are
  // told apart by the hours 0 and 1 in the clock test.
  expectPictures(kSaturdayAfternoon,
                 {
                     {L"d", L"7"},   {L"dd", L"07"},   {L"ddd", L"Sat"},    {L"dddd", L"Saturday"}, {L"M", L"3"},
                     {L"MM", L"03"}, {L"MMM", L"Mar"}, {L"MMMM", L"March"}, {L"yy", L"26"},         {L"yyyy", L"2026"},
                     {L"h", L"2"},   {L"hh", L"02"},   {L"H", L"14"},       {L"HH", L"14"},         {L"m", L"5"},
                     {L"mm", L"05"}, {L"s", L"9"},     {L"ss", L"09"},      {L"tt", L"PM"},         {L"t", L"P"},
                 });
}

TEST(DateValuePicture, WholePictures) {
  // Case decides the meaning: in "d.M.yy H:mm" the M gives the month 3, while mm gives the minutes
  // 05.
  expectPictures(kSaturdayAfternoon, {
                                         {L"M/d/yyyy", L"3/7/2026"},
                                         {L"MM/dd/yy", L"03/07/26"},
                                         {L"dddd, MMMM dd, yyyy", L"Saturday, March 07, 2026"},
                                         {L"ddd d MMM yyyy", L"Sat 7 Mar 2026"},
                                         {L"yyyy-MM-dd'T'HH:mm:ss", L"2026-03-07T14:05:09"},
                                         {L"h:mm tt", L"2:05 PM"},
                                         {L"hh:mm:ss t", L"02:05:09 P"},
                                         {L"d.M.yy H:mm", L"7.3.26 14:05"},
                                     });
}

TEST(DateValuePicture, LongerRunsTakeTheLongestPatternFirst) {
  // A run is cut from the left into the longest patterns that fit, and the remainder is read
  // again. "ddddd" is dddd plus d, hence "Saturday" and "7"; "yyyyyy" is yyyy plus yy, hence
  // "2026" and "26". A single y is no pattern, so "yyy" is yy followed by a literal y.
  expectPictures(kSaturdayAfternoon, {
                                         {L"ddddd", L"Saturday7"},
                                         {L"dddddd", L"Saturday07"},
                                         {L"MMMMM", L"March3"},
                                         {L"y", L"y"},
                                         {L"yyy", L"26y"},
                                         {L"yyyyy", L"2026y"},
                                         {L"yyyyyy", L"202626"},
                                         {L"hhh", L"022"},
                                         {L"HHH", L"1414"},
                                         {L"mmm", L"055"},
                                         {L"sss", L"099"},
                                         {L"ttt", L"PMP"},
                                     });
}

TEST(DateValuePicture, OtherCharactersAndQuotedTextAreLiteral) {
  // A doubled quote means one apostrophe both inside and outside quoted text. Outside, the pair is
  // read first and opens nothing, so in "''d''" the d is still a pattern and the result is '7'
  // with its apostrophes. In "Date" only the t is a pattern, which gives P for the afternoon.
  expectPictures(kSaturdayAfternoon, {
                                         {L"'Today is' dddd", L"Today is Saturday"},
                                         {L"h 'o''clock'", L"2 o'clock"},
                                         {L"''", L"'"},
                                         {L"''''", L"''"},
                                         {L"'d'", L"d"},
                                         {L"'dddd MMMM yyyy'", L"dddd MMMM yyyy"},
                                         {L"''d''", L"'7'"},
                                         {L"'a''b'", L"a'b"},
                                         {L"'", L"<failed>"},
                                         {L"[W] -#/\\ k", L"[W] -#/\\ k"},
                                         // Unquoted pattern letters stay patterns, inside words too.
                                         {L"Date", L"DaPe"},
                                         {L"\u00e9t\u00e9", L"\u00e9P\u00e9"},
                                         {L"D Y S T", L"D Y S T"},
                                     });
}

TEST(DateValuePicture, TheTwelveHourClockAroundMidnightAndNoon) {
  struct ClockCase {
    int hour;
    const wchar_t* expected;  // "h hh H HH tt t"
  };
  // The twelve-hour clock has no 0: the hours 0 and 12 both show 12, and only the AM or PM marker
  // tells them apart. From 13 on, 12 is subtracted, so 13 gives 1 and 23 gives 11.
  const ClockCase cases[] = {
      {0, L"12 12 0 00 AM A"},   {1, L"1 01 1 01 AM A"},   {11, L"11 11 11 11 AM A"},
      {12, L"12 12 12 12 PM P"}, {13, L"1 01 13 13 PM P"}, {23, L"11 11 23 23 PM P"},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.hour);
    EXPECT_EQ(formatted(makeTime(2026, 3, 7, c.hour, 0, 0), L"h hh H HH tt t"), c.expected);
  }
}

TEST(DateValueNames, WeekdaysComeFromTheDate) {
  struct WeekdayCase {
    int year, month, day;
    const wchar_t* expected;  // "ddd dddd"
  };
  // The dates follow the Gregorian rules extended backwards, under which 1 January of year 1 is a
  // Monday. 1900 has no 29 February and 2000 has one. Before 1970 a day count from that year is
  // negative, and C++ gives negative remainders for it, so a weekday index could fall below zero
  // there.
  const WeekdayCase cases[] = {
      {2026, 3, 7, L"Sat Saturday"},
      {2026, 1, 1, L"Thu Thursday"},
      {2024, 2, 29, L"Thu Thursday"},
      {2000, 2, 29, L"Tue Tuesday"},
      {1900, 3, 1, L"Thu Thursday"},
      {1970, 1, 1, L"Thu Thursday"},
      {1969, 12, 31, L"Wed Wednesday"},
      {2026, 12, 31, L"Thu Thursday"},
      {1, 1, 1, L"Mon Monday"},
      {2026, 6, 15, L"Mon Monday"},
      {2026, 3, 8, L"Sun Sunday"},
      {2026, 3, 6, L"Fri Friday"},
      // Before 1970, every weekday once.
      {1969, 12, 26, L"Fri Friday"},
      {1969, 12, 27, L"Sat Saturday"},
      {1969, 12, 28, L"Sun Sunday"},
      {1969, 12, 29, L"Mon Monday"},
      {1969, 12, 30, L"Tue Tuesday"},
      {1600, 2, 29, L"Tue Tuesday"},
      {1583, 10, 15, L"Sat Saturday"},
  };
  for (const WeekdayCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    EXPECT_EQ(formatted(makeTime(c.year, c.month, c.day), L"ddd dddd"), c.expected);
  }
}

TEST(DateValueNames, EveryMonth) {
  // Index 0 is January, hence the month - 1 below. May reads the same in its short and long form,
  // so that row cannot tell MMM from MMMM.
  const wchar_t* const months[] = {L"1 01 Jan January",  L"2 02 Feb February",  L"3 03 Mar March",
                                   L"4 04 Apr April",    L"5 05 May May",       L"6 06 Jun June",
                                   L"7 07 Jul July",     L"8 08 Aug August",    L"9 09 Sep September",
                                   L"10 10 Oct October", L"11 11 Nov November", L"12 12 Dec December"};
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    EXPECT_EQ(formatted(makeTime(2026, month, 1), L"M MM MMM MMMM"), months[month - 1]);
  }
}

TEST(DateValueYears, ShortAndLongYears) {
  struct YearCase {
    int year;
    const wchar_t* expected;  // "yy yyyy"
  };
  // yy is the last two digits without the sign, and yyyy pads to at least four digits with the
  // sign in front: -44 gives "44" and "-0044". A longer year is not cut, so 12345 stays whole
  // under yyyy.
  const YearCase cases[] = {
      {2026, L"26 2026"}, {2000, L"00 2000"}, {1999, L"99 1999"},   {5, L"05 0005"},
      {0, L"00 0000"},    {-44, L"44 -0044"}, {12345, L"45 12345"},
  };
  for (const YearCase& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(formatted(makeTime(c.year, 1, 1), L"yy yyyy"), c.expected);
  }
  std::tm farFuture = makeTime(2026, 1, 1);
  // Set directly because makeTime takes the year as an int, and INT_MAX + 1900 does not fit into
  // one.
  farFuture.tm_year = INT_MAX;  // 2147485547: the year does not overflow
  EXPECT_EQ(formatted(farFuture, L"yyyy"), L"2147485547");
}

TEST(DateValueFailure, BadPicturesFailAndLeaveTheOutputAlone) {
  // Apart from null and the empty picture, each of these leaves a quote open. In "'''" the first
  // two quotes make an apostrophe and the third opens a text that never ends.
  const wchar_t* const pictures[] = {nullptr, L"", L"'", L"'abc", L"dddd 'at", L"abc'", L"'''"};
  for (const wchar_t* picture : pictures) {
    SCOPED_TRACE(picture ? TqUt::toUtf8(picture) : std::string("(null)"));
    // The text put in beforehand reveals a partial write: in "dddd 'at" the weekday comes before
    // the open quote and must not reach the output.
    TqString out(L"kept");
    EXPECT_FALSE(TqValue(kSaturdayAfternoon).format(picture, out));
    EXPECT_EQ(out.str(), L"kept");
  }
}

TEST(DateValueFailure, FieldsOutOfRangeFail) {
  struct RangeCase {
    const char* what;
    std::tm time;
  };
  // Each call changes its own copy of the constant, so a case differs from a valid time in just
  // one field. The lambdas passed in capture nothing, which lets them convert to the plain
  // function pointer.
  auto with = [](void (*change)(std::tm&)) {
    std::tm time = kSaturdayAfternoon;
    change(time);
    return time;
  };
  // The values lie just outside what is accepted: months 0 to 11, days from 1 to the length of the
  // month, hours to 23, minutes to 59 and seconds to 60. 1900 is divisible by 100 but not by 400,
  // so it is no leap year.
  const RangeCase cases[] = {
      {"month 12", with([](std::tm& t) { t.tm_mon = 12; })},
      {"month -1", with([](std::tm& t) { t.tm_mon = -1; })},
      {"month INT_MAX", with([](std::tm& t) { t.tm_mon = INT_MAX; })},
      {"day 0", with([](std::tm& t) { t.tm_mday = 0; })},
      {"day 32", with([](std::tm& t) { t.tm_mday = 32; })},
      {"31 April", makeTime(2026, 4, 31)},
      {"29 February 2026", makeTime(2026, 2, 29)},
      {"29 February 1900", makeTime(1900, 2, 29)},
      {"hour 24", with([](std::tm& t) { t.tm_hour = 24; })},
      {"hour -1", with([](std::tm& t) { t.tm_hour = -1; })},
      {"minute 60", with([](std::tm& t) { t.tm_min = 60; })},
      {"second 61", with([](std::tm& t) { t.tm_sec = 61; })},
      {"second -1", with([](std::tm& t) { t.tm_sec = -1; })},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TqValue value(c.time);
    // Building the value from a bad time does not itself report anything; isValidDate and format
    // must both refuse it.
    EXPECT_FALSE(value.isValidDate());
    TqString out(L"kept");
    EXPECT_FALSE(value.format(L"M/d/yyyy H:mm:ss", out));
    EXPECT_EQ(out.str(), L"kept");
  }
}

TEST(DateValueFailure, EdgesThatAreStillDates) {
  // 2024 is a leap year as a multiple of 4, and 2000 as a multiple of 400 despite being a century.
  expectPictures(makeTime(2024, 2, 29), {{L"d MMMM yyyy", L"29 February 2024"}});
  expectPictures(makeTime(2000, 2, 29), {{L"d MMMM yyyy", L"29 February 2000"}});
  expectPictures(makeTime(2026, 12, 31, 23, 59, 60), {{L"HH:mm:ss", L"23:59:60"}});  // a leap second
  expectPictures(makeTime(2026, 1, 31), {{L"d/M", L"31/1"}});
}

TEST(DateValueFailure, AValueWithoutADateFails) {
  // A default-constructed value holds no date, so even a correct picture must fail and leave the
  // output untouched.
  TqValue empty;
  EXPECT_FALSE(empty.isValidDate());
  TqString out(L"kept");
  EXPECT_FALSE(empty.format(L"M/d/yyyy", out));
  EXPECT_EQ(out.str(), L"kept");
}

TEST(DateValueFailure, FormattingReplacesTheOutput) {
  TqString out(L"old text");
  // ASSERT stops here on failure, since a failed format keeps the old text and the next check
  // would then mislead. Appending instead of replacing would give "old text7".
  ASSERT_TRUE(TqValue(kSaturdayAfternoon).format(L"d", out));
  EXPECT_EQ(out.str(), L"7");
}

}  // namespace
