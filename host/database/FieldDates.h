// Date pictures of the field evaluator. Private to the host library.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace TqHost {

// Writes the broken-down local time in the date picture (d dd ddd dddd, M MM MMM
// MMMM, yy yyyy, h hh H HH, m mm, s ss, t tt; text in single quotes is literal and
// '' is one quote; every other character is literal). False, with out emptied, for
// an empty picture or an unterminated quote. The host's date value formats the
// same pictures; this is the evaluator's own copy of that rule.
bool formatDatePicture(const std::tm& when, std::wstring_view picture, std::wstring& out);

}  // namespace TqHost
