// The locale of the host programs: letter case and the order of names follow
// the user's language, as they do in a desktop host.
#pragma once

#include <string>

namespace TqTool {

// Sets the character classes and the collation of the process (the C library's
// and the C++ global locale) from the environment (LC_ALL, LC_CTYPE,
// LC_COLLATE, LANG); where the environment names only the classic locale, or
// one that the system does not have, a UTF-8 one (C.UTF-8) takes its place, so
// that "CAFÉ" and "café" are the same name. Numbers, dates and the system's
// messages stay as the classic locale writes them, so that the program reads
// and prints them alike for every user. Returns the locale's name.
std::string useEnvironmentLocale();

// Whether a locale name is the classic locale's ("C", "POSIX").
bool isClassicLocaleName(const std::string& name);
// Whether the locale of that name collates by code point, as the classic one
// does (the classic locale, C.UTF-8).
bool isCodePointCollation(const std::string& name);

}  // namespace TqTool
