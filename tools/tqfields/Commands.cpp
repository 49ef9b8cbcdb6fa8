// The table of the command-line program's commands.
#include "Commands.h"

#include "EditCommand.h"

// Holds the fixed table that ties each command's name, usage and summary to the function that runs
// it. The order of the rows is the order in which the commands are listed, and a new command needs
// a row here as well as its function.
const std::vector<Command>& commands() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Only the edit row gives the fifth member, help; in the others it stays null by its
  // default.
  static const std::vector<Command> table = {
      {"info", "", "load the library as the host does and say what it found", runInfo},
      {"show", "", "load the catalog of the base folder as a host does and print it", runShow},
      {"dump", "--json FILE", "print every record of a catalog file as JSON", runDump},
      {"lint", "FILE", "report what the loader would refuse or silently pass over", runLint},
      {"stats", "FILE", "count the records of a catalog file and time its load", runStats},
      {"code", "CODE...", "split field codes into text and sub-fields and write them back", runCode},
      {"formats", "VALUETYPE[:UNITTYPE] | --format-type NAME", "the formats a caller offers, as the list shows them",
       runFormats},
      {"precisions", "VALUETYPE[:UNITTYPE] FORMAT", "the precision formats for a data type and its format",
       runPrecisions},
      {"units", "", "the unit list with types, formats and factors", runUnits},
      {"unit-type", "VALUETYPE[:UNITTYPE] [FORMAT]", "the unit type found from a format string's unit text",
       runUnitType},
      {"edit", "[CODE]", "edit a field's code in the terminal, then print it", runEdit, TqEdit::editorHelp()},
  };
  return table;
}
