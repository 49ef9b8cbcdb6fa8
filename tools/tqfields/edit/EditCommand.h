// tqfields edit: a terminal editor for the code of one field.
#pragma once

#include <string>
#include <vector>

namespace TqEdit {

// Opens the editor on a field of a new text object of the working drawing,
// with the code given (the first of args; empty when none), the catalog of the base folder loaded.
// On quit prints the field's code on standard output. 0 after a quit; 1 when the
// library or the field could not be made, or the terminal went away; 2 for bad
// arguments or without a terminal to draw on (nothing is done then).
int runEditor(const std::string& baseFolder, const std::vector<std::string>& args);

}  // namespace TqEdit
