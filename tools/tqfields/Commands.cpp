// The table of the command-line program's commands.
#include "Commands.h"

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"info", "", "load the library as the host does and say what it found", runInfo},
      {"show", "", "load the catalog of the base folder as a host does and print it", runShow},
      {"dump", "--json FILE", "print every record of a catalog file as JSON", runDump},
      {"lint", "FILE", "report what the loader would refuse or silently pass over", runLint},
      {"stats", "FILE", "count the records of a catalog file and time its load", runStats},
      {"code", "CODE...", "split field codes into text and sub-fields and write them back", runCode},
  };
  return table;
}
