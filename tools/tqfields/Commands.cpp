// The table of the command-line program's commands.
#include "Commands.h"

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"info", "", "load the library as the host does and say what it found", runInfo},
  };
  return table;
}
