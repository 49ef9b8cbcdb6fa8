// tqfields units: the library's unit list, with each unit's types, formats and factor.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cwctype>
#include <string>

#include <tqfdui/formats/UnitTypes.h>
#include "CatalogTool.h"
#include "Command.h"
#include "FormatTool.h"
#include "Json.h"

namespace {

using namespace TqTool;

// A unit's name as the list shows it: quoted when blanks around it would otherwise go unseen.
std::string shownName(const TqString& name) {
  std::string text = utf8(name.str());
  // The emptiness test must come first, since front() and back() are undefined on an empty string.
  // Only the two ends are looked at, so a blank inside a name does not cause quoting.
  const bool blankAround = !name.isEmpty() && (std::iswspace(static_cast<wint_t>(name.str().front())) ||
                                               std::iswspace(static_cast<wint_t>(name.str().back())));
  // An empty name becomes '' so that its column does not look skipped; a name of FT with a blank
  // after it becomes 'FT ', while plain FT stays bare.
  return name.isEmpty() || blankAround ? "'" + text + "'" : text;
}

// Both outputs walk the same library list in the same order once the session is ready. The table
// passes names through shownName to make outer blanks visible; the JSON needs no such step, since
// its strings are quoted anyway.
class UnitsCommand final : public Command {
public:
  UnitsCommand()
      : Command({
            .name = "units",
            .synopsis = "[--json]",
            .summary = "the unit list with types, formats and factors",
            .description = "Loads the catalog of the base folder as the host does and prints the unit list that "
                           "the library hands its callers: each unit's name as format strings write it, its display "
                           "name, unit type, position, conversion factor and unit formats.",
            .examples = {"tqfields units", "tqfields units --json"},
            .exitStatuses = {{kExitOk, "the list was printed (it may be empty)"},
                             {kExitFailure, "the catalog did not load"},
                             {kExitUsage, kUsageOrFileTrouble}},
            .json = "{\"units\": [{\"name\": TEXT, \"displayName\": TEXT, \"unitType\": N, \"unitTypeWords\": "
                    "\"Distance\", \"position\": N, \"conversionFactor\": NUMBER (null when not finite), "
                    "\"unitFormat\": N, \"unitFormatWords\": \"Feet,Decimal\"}...]}",
            .rank = 90,
        }) {}

  void declare(CLI::App& app) override { app.add_flag("--json", json_, "print the unit list as JSON"); }

  int run(const GlobalOptions& options) override {
    CatalogSession session(options);
    if (!session.ready()) return session.status();

    // This binds to the library's list without copying it, so the session must outlive its use.
    // The command deletes neither the list nor its units.
    const TqArray<TqUnit*>& units = *TqFdUiGetUnits();
    if (json_) {
      // Starting from an explicit array makes a list without units print as an empty array, which
      // keeps the type of "units" the same for readers.
      Json list = Json::array();
      for (const TqUnit* unit : units) {
        // The list holds pointers, and a null one must be passed over before it is dereferenced;
        // the table loop does the same.
        if (!unit) continue;
        list.push_back(unitJson(*unit));
      }
      printJson({{"units", std::move(list)}});
      return kExitOk;
    }
    std::printf("%d unit%s\n", units.length(), units.length() == 1 ? "" : "s");
    // An empty list is a success: the line "0 units" stands alone, without column headings.
    if (units.isEmpty()) return kExitOk;
    std::printf("  %-9s %-16s %-12s %-8s %-18s %s\n", "name", "display name", "unit type", "position", "factor",
                "unit formats");
    for (const TqUnit* unit : units) {
      if (!unit) continue;
      // The column widths repeat those of the heading line, so change both together. A longer
      // value is not cut but pushes the rest of its row to the right. Fifteen significant digits
      // hide binary rounding noise: 0.1 + 0.2 would show as 0.3.
      std::printf("  %-9s %-16s %-12s %-8d %-18.15g %s\n", shownName(unit->name).c_str(),
                  utf8(unit->displayName.str()).c_str(), bitWords(kTqUnitTypeWords, unit->unitType, "Unitless").c_str(),
                  unit->position, unit->conversionFactor,
                  bitWords(kTqUnitFormatWords, unit->unitFormat, "Formatless").c_str());
    }
    return kExitOk;
  }

private:
  bool json_ = false;
};

const Registration<UnitsCommand> registration;

}  // namespace
