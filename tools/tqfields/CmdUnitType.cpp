// tqfields unit-type: the unit type that the library finds for a numeric value
// from its data type and the unit text of its format string.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include <tqfdui/formats/UnitTypes.h>
#include "CatalogTool.h"
#include "Command.h"
#include "FormatTool.h"
#include "Json.h"

namespace {

using namespace TqTool;

// Turns a data type argument and an optional format string into one unit type number and prints it
// with its words. The argument is parsed first, then a CatalogSession loads the catalog, and only
// a ready session goes on to TqFdUiFindUnitType. The number found serves twice, as the printed
// result and as the source of the exit status.
class UnitTypeCommand final : public Command {
public:
  UnitTypeCommand()
      : Command({
            .name = "unit-type",
            .synopsis = "[--json] VALUETYPE[:UNITTYPE] [FORMAT]",
            .summary = "the unit type found from a format string's unit text",
            .description = "Loads the catalog of the base folder as the host does and prints the unit type that "
                           "the library finds for a value of the data type shown with the format string FORMAT: the "
                           "data type's own unit type when it has one, else the type of the catalog unit that the "
                           "format string's unit text names. Without FORMAT the library is asked as by a caller "
                           "that has no format string. The line gives the number and its words; 0 Unitless means "
                           "that neither the data type nor a unit text gives the value a unit type, and the exit "
                           "status is then 1, so that a script can tell.",
            .examples = {"tqfields unit-type Double '%lu2%ct4%qf1 SQ. FT.'", "tqfields unit-type --json Long:Area"},
            .exitStatuses = {{kExitOk, "a unit type was found"},
                             {kExitFailure,
                              "none was found: the unit type is 0 (Unitless, still printed), or the "
                              "catalog did not load"},
                             {kExitUsage, kWordOrFileTrouble}},
            .json = "{\"dataType\": {\"valueType\": N, \"unitType\": N, \"text\": \"Double\"}, \"format\": FORMAT "
                    "or null, \"unitType\": N, \"unitTypeWords\": \"Area\" (\"Unitless\" for 0)}",
            .rank = 100,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the unit type as JSON");
    app.add_option("VALUETYPE[:UNITTYPE]", dataType_, dataTypeArgumentHelp())->required()->type_name("DATATYPE");
    // The option pointer is kept so that run() can ask whether FORMAT was given. The CLI::App owns
    // the option, so it must still exist when run() is called.
    format_ = app.add_option("FORMAT", formatText_, "a format string in the host's format syntax")->type_name("FORMAT");
  }

  int run(const GlobalOptions& options) override {
    TqDataType type;
    std::string error;
    // Parsing before the session starts means that a mistyped word ends with status 2 and its
    // message without a catalog being loaded.
    if (!parseDataType(dataType_, type, error)) return usageError(error);
    // The session stays in scope to the end of run(), so that the query below works with the
    // library and catalog it loaded.
    CatalogSession session(options);
    if (!session.ready()) return session.status();

    // The occurrence count is tested, not the text: formatText_ is empty both when FORMAT is left
    // out and when it is given as an empty argument, and the two lead to different calls.
    const bool hasFormat = format_->count() > 0;
    const std::wstring format = hasFormat ? wide(formatText_) : std::wstring();
    // A null pointer tells the library that there is no format string. The named string format
    // holds the characters for the length of the call.
    const int unitType = TqFdUiFindUnitType(type, hasFormat ? format.c_str() : nullptr);
    const std::string words = bitWords(kTqUnitTypeWords, unitType, "Unitless");
    if (json_)
      printJson({{"dataType", dataTypeJson(type)},
                 {"format", hasFormat ? Json(formatText_) : Json(nullptr)},
                 {"unitType", unitType},
                 {"unitTypeWords", words}});
    else
      std::printf("%d %s\n", unitType, words.c_str());
    // This comes after the printing, so a result of 0 still gives its line or JSON object before
    // the command returns 1.
    return unitType != 0 ? kExitOk : kExitFailure;
  }

private:
  bool json_ = false;
  std::string dataType_;
  CLI::Option* format_ = nullptr;
  std::string formatText_;
};

const Registration<UnitTypeCommand> registration;

}  // namespace
