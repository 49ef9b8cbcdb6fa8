// The locale of the host programs.
#include "ProgramLocale.h"

#include <clocale>
#include <locale>
#include <stdexcept>

namespace TqTool {

namespace {

// The locale the environment names for one category, or a UTF-8 one when it
// names only the classic locale; the classic one when the system has neither.
std::string localeFor(int category) {
  const char* named = std::setlocale(category, "");
  if (named && !isClassicLocaleName(named)) return named;
  for (const char* utf8 : {"C.UTF-8", "C.utf8"})
    if (const char* found = std::setlocale(category, utf8)) return found;
  return std::setlocale(category, "C");
}

std::locale named(const std::string& name) {
  try {
    return std::locale(name.c_str());
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

}  // namespace

bool isClassicLocaleName(const std::string& name) { return name == "C" || name == "POSIX"; }

bool isCodePointCollation(const std::string& name) {
  return isClassicLocaleName(name) || name == "C.UTF-8" || name == "C.utf8";
}

std::string useEnvironmentLocale() {
  const std::string ctype = localeFor(LC_CTYPE);
  const std::string collate = localeFor(LC_COLLATE);
  std::locale chosen(std::locale::classic(), named(ctype), std::locale::ctype);
  // C.UTF-8 sorts by code point, as the classic collation does, whose keys
  // are the texts themselves: the catalog's lookups then make no keys.
  if (!isCodePointCollation(collate)) chosen = std::locale(chosen, named(collate), std::locale::collate);
  // The C++ global locale, and through its name the C library's again.
  std::locale::global(chosen);
  std::setlocale(LC_CTYPE, ctype.c_str());
  std::setlocale(LC_COLLATE, collate.c_str());
  return ctype;
}

}  // namespace TqTool
