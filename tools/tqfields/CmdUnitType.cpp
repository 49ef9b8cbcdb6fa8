// tqfields unit-type: the unit type that the library finds for a numeric value
// from its data type and the unit text of its format string.
#include <cstdio>
#include <string>

#include <tqfdui/formats/UnitTypes.h>
#include "Commands.h"
#include "FormatTool.h"

int runUnitType(const CommandLine& line) {
  if (line.args.empty() || line.args.size() > 2) {
    std::fprintf(stderr, "usage: tqfields unit-type VALUETYPE[:UNITTYPE] [FORMAT]\n");
    return 2;
  }
  TqDataType type;
  std::string error;
  if (!TqTool::parseDataType(line.args[0], type, error)) {
    std::fprintf(stderr, "tqfields unit-type: %s\n", error.c_str());
    return 2;
  }
  TqTool::CatalogSession session(line);
  if (!session.ready()) return session.status();

  // Without FORMAT the library is asked as by a caller that has no format string.
  const bool hasFormat = line.args.size() == 2;
  const std::wstring format = hasFormat ? TqTool::wide(line.args[1]) : std::wstring();
  const int unitType = TqFdUiFindUnitType(type, hasFormat ? format.c_str() : nullptr);
  std::printf("%d %s\n", unitType, TqTool::bitWords(kTqUnitTypeWords, unitType, "Unitless").c_str());
  return 0;
}
