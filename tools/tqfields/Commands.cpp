// The table of the command-line program's commands.
#include "Commands.h"

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"info", "", "load the library as the host does and say what it found", runInfo},
      {"code", "CODE...", "split field codes into text and sub-fields and write them back", runCode},
  };
  return table;
}
