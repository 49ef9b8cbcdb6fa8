// tqfields units: the library's unit list, with each unit's types, formats and factor.
#include <cstdio>
#include <cwctype>
#include <string>

#include <tqfdui/formats/UnitTypes.h>
#include "Commands.h"
#include "FormatTool.h"

namespace {

// A unit's name as the list shows it: quoted when blanks around it would otherwise go unseen.
std::string shownName(const TqString& name) {
  std::string text = TqTool::utf8(name);
  const bool blankAround = !name.isEmpty() && (std::iswspace(static_cast<wint_t>(name.str().front())) ||
                                               std::iswspace(static_cast<wint_t>(name.str().back())));
  return name.isEmpty() || blankAround ? "'" + text + "'" : text;
}

}  // namespace

int runUnits(const CommandLine& line) {
  if (!line.args.empty()) {
    std::fprintf(stderr, "usage: tqfields units\n");
    return 2;
  }
  TqTool::CatalogSession session(line);
  if (!session.ready()) return session.status();

  const TqArray<TqUnit*>& units = *TqFdUiGetUnits();
  std::printf("%d unit%s\n", units.length(), units.length() == 1 ? "" : "s");
  if (units.isEmpty()) return 0;
  std::printf("  %-9s %-16s %-12s %-8s %-18s %s\n", "name", "display name", "unit type", "position", "factor",
              "unit formats");
  for (const TqUnit* unit : units) {
    if (!unit) continue;
    std::printf("  %-9s %-16s %-12s %-8d %-18.15g %s\n", shownName(unit->name).c_str(),
                TqTool::utf8(unit->displayName).c_str(),
                TqTool::bitWords(kTqUnitTypeWords, unit->unitType, "Unitless").c_str(), unit->position,
                unit->conversionFactor, TqTool::bitWords(kTqUnitFormatWords, unit->unitFormat, "Formatless").c_str());
  }
  return 0;
}
