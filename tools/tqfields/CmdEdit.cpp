// tqfields edit: the terminal field editor (tools/tqfields/edit).
#include "Commands.h"
#include "EditCommand.h"

int runEdit(const CommandLine& line) { return TqEdit::runEditor(line.baseFolder, line.args); }
