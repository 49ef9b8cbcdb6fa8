// tqfields units: the library's unit list, with each unit's types, formats and factor.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "FormatTool.h"
#include "formats/UnitTypes.h"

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
    std::printf("  %-9s %-16s %-12s %-8d %-18.15g %s\n", TqTool::utf8(unit->name).c_str(),
                TqTool::utf8(unit->displayName).c_str(),
                TqTool::bitWords(kTqUnitTypeWords, unit->unitType, "Unitless").c_str(), unit->position,
                unit->conversionFactor, TqTool::bitWords(kTqUnitFormatWords, unit->unitFormat, "Formatless").c_str());
  }
  return 0;
}
