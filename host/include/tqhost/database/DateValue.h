// TqValue: the drawing database's date value and its formatting with a date picture.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>
#include <ctime>

#include <tqhost/base/HostExport.h>
#include <tqhost/base/TqString.h>

// Date pictures
// -------------
// A picture is read from left to right; at each place the longest of these
// patterns that matches is taken (so "ddddd" is "dddd" then "d", and "yyy" is
// "yy" then a literal "y"):
//
//   d     day of the month, 1-31          dd    day, two digits 01-31
//   ddd   weekday, short: Mon             dddd  weekday, in full: Monday
//   M     month, 1-12                     MM    month, two digits 01-12
//   MMM   month, short: Jan               MMMM  month, in full: January
//   yy    year, last two digits: 26       yyyy  year, at least four digits: 2026
//   h     hour on the 12-hour clock 1-12  hh    the same, two digits 01-12
//   H     hour on the 24-hour clock 0-23  HH    the same, two digits 00-23
//   m     minutes 0-59                    mm    minutes, two digits 00-59
//   s     seconds 0-59                    ss    seconds, two digits 00-59
//   tt    AM or PM                        t     A or P
//
// Text between single quotes is copied as it stands, and "''" stands for one
// quote, inside or outside quotes (at 14:05 "h 'o''clock'" gives "2 o'clock").
// Every other character is copied as it stands, letters included. Names are in
// English. A year before 1 is written with a minus sign ("-0044").
//
// Examples for Saturday 7 March 2026, 14:05:09:
//   "M/d/yyyy"                  3/7/2026
//   "dddd, MMMM dd, yyyy"       Saturday, March 07, 2026
//   "yyyy-MM-dd'T'HH:mm:ss"     2026-03-07T14:05:09
//   "h:mm tt"                   2:05 PM

// A date value of the drawing database, made from a broken-down local time.
class TQHOST_API TqValue {
public:
  // A value without a date; format fails on it.
  TqValue() = default;
  // The date and time of `time` (tm_year counts from 1900, tm_mon from 0). The
  // weekday comes from the date itself; tm_wday, tm_yday and tm_isdst are not read.
  explicit TqValue(const std::tm& time);

  // True when the value holds a date whose fields all lie in range: a month of
  // 0-11, a day that exists in that month, hours 0-23, minutes 0-59, seconds 0-60.
  bool isValidDate() const noexcept;

  // Writes the value in `picture` to `out` and returns true. Returns false, and
  // leaves `out` as it was, for a null or empty picture, a quote left open, or a
  // value that is not a valid date.
  bool format(const wchar_t* picture, TqString& out) const;

private:
  bool hasDate_ = false;
  std::int64_t year_ = 0;  // the calendar year (tm_year + 1900)
  int month_ = 0;          // 1-12 once valid
  int day_ = 0;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
};

// The local time now, broken down, as the drawing database's date fields show
// it: the time that the testing face set (setClock); else, when the environment
// variable TQHOST_CLOCK names one ("2026-03-14", "2026-03-14 09:30" or
// "2026-03-14T09:30:15", read once), that fixed time, which lets tests of host
// programs see one "today"; else the system's clock.
TQHOST_API std::tm tqdbCurrentLocalTime();
