// The catalog linter: everything in a parsed catalog file that the loader
// would refuse or silently pass over, reported in file order.
#pragma once

#include <functional>
#include <string>

#include <tqhost/xml/XmlTree.h>
#include "LintSource.h"

namespace TqTool {

enum class Severity {
  Error,    // the catalog does not load
  Warning,  // it loads, but loses or misreads what the file says
};

const char* severityWord(Severity severity);

struct Finding {
  Position at;
  Severity severity = Severity::Warning;
  std::string message;
};

// Receives the findings one at a time, in file order.
using FindingSink = std::function<void(const Finding&)>;

// Lints one parsed catalog and hands each finding to the sink as soon as the
// walk reaches its place, so that a file with a great many findings needs no
// memory for them. The walk is linear in the size of the file: names are
// looked up in hash tables, and a text is converted once. Returns the number
// of findings.
int lintCatalog(ParsedCatalog& catalog, const FindingSink& sink);

}  // namespace TqTool
