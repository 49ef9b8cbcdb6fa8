// tqfields lint FILE...: what a catalog author needs to know before shipping a
// catalog file: everything the loader would refuse or silently pass over, one
// finding a line, as compilers print them.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CatalogInput.h"
#include "CatalogLinter.h"
#include "Command.h"
#include "Json.h"
#include "LintSource.h"

namespace {

using namespace TqTool;

// FILE:LINE:COL: severity: message, or FILE: severity: message without a place.
void printFinding(const std::string& file, const Finding& finding) {
  std::string line = file;
  if (finding.at.line > 0) line += ":" + std::to_string(finding.at.line) + ":" + std::to_string(finding.at.column);
  line += std::string(": ") + severityWord(finding.severity) + ": " + finding.message + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

Json findingJson(const std::string& file, const Finding& finding) {
  // The same test as in printFinding: a line above 0 means the finding has a place. Without one,
  // line and column are both null, so a reader of the JSON does not mistake 0 for a position.
  const bool placed = finding.at.line > 0;
  return {
      {"path", file},
      {"line", placed ? Json(finding.at.line) : Json(nullptr)},
      {"column", placed ? Json(finding.at.column) : Json(nullptr)},
      {"severity", severityWord(finding.severity)},
      {"message", finding.message},
  };
}

// Takes the files in the order given, opening, parsing and linting each before going to the next,
// and passes each finding on through report as it arises. A file that cannot be opened does not
// stop the run; it is remembered and decides the exit status at the end. The findings of all files
// share one JSON list.
class LintCommand final : public Command {
public:
  LintCommand()
      : Command({
            .name = "lint",
            .synopsis = "[--json] FILE...",
            .summary = "report what the loader would refuse or silently pass over",
            .description =
                "Reads each catalog file as the loader reads it and reports, in file order, everything the loader "
                "would refuse or silently pass over: a file that does not parse (with what the parser saw), "
                "attribute and element names it does not read (with the nearest known name when one is close), "
                "numbers it reads as something else than they say (fieldId=\"12x\" loads as 12, visible=\"maybe\" "
                "as 0), conversion factors that are not plain finite decimal numbers, unknown data type, unit type "
                "and unit format words, text it does not read, resource ids it does not take, names of categories "
                "and format types that do not exist, format strings that do not parse or whose precision list is "
                "missing, and duplicates that lookups never find (at the later place, naming the first).\n\n"
                "Each finding is a line FILE:LINE:COL: SEVERITY: MESSAGE, as compilers print them; the column "
                "counts characters. 'error' means the catalog does not load; 'warning' means it loads but "
                "loses or misreads what the file says. '-' reads a catalog from standard input (a pipe too), "
                "named <stdin> in the findings.\n\n"
                "A file that cannot be read at all (missing, unreadable, a folder) is no finding: it is said on "
                "standard error, the other files are still linted, and the exit status is 2.",
            .examples = {"tqfields lint Support/TqFields.fdc", "tqfields lint --json a.fdc b.fdc",
                         "generate-catalog | tqfields lint -"},
            .exitStatuses = {{kExitOk, "no findings in any file"},
                             {kExitFailure, "findings"},
                             {kExitUsage, kUsageOrFileTrouble}},
            .json = "{\"findings\": [{\"path\": FILE, \"line\": N, \"column\": N, \"severity\": \"error\" or "
                    "\"warning\", \"message\": TEXT}...]}: every finding of every file, in the order of the files "
                    "and, within a file, in file order; line and column are null for a finding about the file "
                    "as a whole.",
            .rank = 40,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the findings as one JSON document");
    app.add_option("FILE", files_, "catalog files; - reads standard input")->required()->type_name("FILE");
  }

  int run(const GlobalOptions&) override {
    std::optional<JsonObjectWriter> writer;
    // Opened once, before the first file, so that all findings go into one list. Without --json
    // the optional stays empty, which is how report knows to print text.
    if (json_) writer.emplace(stdout).beginList("findings");
    int findings = 0;
    bool unreadable = false;
    bool stdinRead = false;
    for (const std::string& file : files_) {
      const bool fromStdin = file == "-";
      // A second "-" would read nothing and be linted as an empty catalog. It counts as unreadable
      // instead, and the remaining files are still linted.
      if (fromStdin && stdinRead) {
        // Standard input was read to its end by the first '-'.
        std::fprintf(stderr, "tqfields: %s: standard input is named twice; it is read once\n", kStdinName);
        unreadable = true;
        continue;
      }
      // Set before the input is opened, so a second "-" is refused even when the first could not
      // be read. Once true, it stays true for the rest of the files.
      stdinRead = stdinRead || fromStdin;
      CatalogInput input;
      if (!openCatalogInput(file, input)) {
        unreadable = true;
        continue;
      }
      // A copy, so that the lambda below has the name whatever parseCatalogInput does with input.
      const std::string shown = input.shownName;
      std::unique_ptr<ParsedCatalog> catalog = parseCatalogInput(input);
      // Findings reach the output during this call, not after it. The returned number is added to
      // the total, and the exit status depends only on whether that total is 0.
      findings += lintCatalog(*catalog, [&](const Finding& finding) { report(writer, shown, finding); });
    }
    // Destroys the writer, and so finishes the JSON document, once the last file is done; no other
    // call here ends the list. Without --json it does nothing.
    writer.reset();
    // Comes before the findings: three findings in one file and a second file that is missing give
    // kExitUsage, though the findings were printed.
    if (unreadable) return kExitUsage;
    return findings == 0 ? kExitOk : kExitFailure;
  }

private:
  // The state of the optional chooses the output form, so run needs no branch of its own for each
  // finding.
  static void report(std::optional<JsonObjectWriter>& writer, const std::string& file, const Finding& finding) {
    if (writer)
      writer->element(findingJson(file, finding));
    else
      printFinding(file, finding);
  }

  bool json_ = false;
  std::vector<std::string> files_;
};

const Registration<LintCommand> registration;

}  // namespace
