// tqfields stats FILE: how much a catalog file holds and how long it takes to load.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogInput.h"
#include "Command.h"
#include "Json.h"

namespace {

using namespace TqTool;

// Loads one catalog file into a catalog local to run(), counts what it holds and prints the counts
// with the load time, as text lines or as one JSON object. Parsing fills json_ and file_ through
// the bindings made in declare(), so declare() and the parse must come before run(). In run(),
// loadCatalogArgument fills the catalog, the name to show and the elapsed time together, and a
// non-zero status from it ends the command before anything is counted.
class StatsCommand final : public Command {
public:
  StatsCommand()
      : Command({
            .name = "stats",
            .synopsis = "[--json] FILE",
            .summary = "count the records of a catalog file and time its load",
            .description = "Loads a catalog file into a catalog of its own, as the library loads one, and prints "
                           "how many records of each kind it holds and how long the load took. '-' reads the catalog "
                           "from standard input (a pipe too); the load time leaves out the reading of the stream.",
            .examples = {"tqfields stats Support/TqFields.fdc", "tqfields stats --json Support/TqFields.fdc",
                         "gunzip -c big.fdc.gz | tqfields stats -"},
            .exitStatuses = {{kExitOk, "the file loaded"},
                             {kExitFailure, "the file did not load"},
                             {kExitUsage, kUsageOrFileTrouble}},
            .json = "{\"path\": FILE (<stdin> for standard input), \"fields\": N, \"categories\": N, "
                    "\"categoryMemberships\": N, "
                    "\"dataTypes\": N, \"units\": N, \"formatTypes\": N, \"formats\": N, \"loadTimeMs\": "
                    "milliseconds}",
            .rank = 50,
        }) {}

  void declare(CLI::App& app) override {
    // CLI11 keeps references to json_ and file_ and writes them while it parses, so the command
    // object must stay alive and in place until then.
    app.add_flag("--json", json_, "print the counts as JSON");
    app.add_option("FILE", file_, "the catalog file; - reads standard input")->required()->type_name("FILE");
  }

  int run(const GlobalOptions&) override {
    HeldMessages messages;  // the library's, on standard error after the cause of a failure
    // The app is given the presenter of messages, so it is declared second: locals are destroyed
    // in reverse order, and messages outlives it.
    TqHostApplication app(messages.presenter());
    CTqFdUiFieldCatalog catalog;
    std::string shownName;
    std::chrono::steady_clock::duration elapsed{};
    if (int status = loadCatalogArgument(file_, catalog, shownName, &elapsed)) return status;
    // After a good load there is no cause to be said first, so the held messages are let go before
    // the counts are printed.
    messages.release();

    int memberships = 0;
    // Counts places in categories, not distinct fields: two categories of 3 and 2 fields give 5
    // even when they share one, so this total can exceed the field count.
    for (int i = 0; i < catalog.GetCategoryCount(); ++i) memberships += catalog.GetCategoryAt(i)->fields.GetSize();
    int formats = 0;
    for (int i = 0; i < catalog.GetFormatTypeCount(); ++i)
      formats += static_cast<int>(catalog.GetFormatTypeAt(i)->formats.size());
    // A floating-point duration keeps the part below a millisecond: 1,234,567 ns becomes 1.234567,
    // which the text output rounds to 1.235 and the JSON gets unrounded.
    const double milliseconds = std::chrono::duration<double, std::milli>(elapsed).count();
    if (json_) {
      printJson({
          {"path", shownName},
          {"fields", catalog.GetFieldCount()},
          {"categories", catalog.GetCategoryCount()},
          {"categoryMemberships", memberships},
          {"dataTypes", catalog.GetDataTypeCount()},
          {"units", catalog.GetUnitCount()},
          {"formatTypes", catalog.GetFormatTypeCount()},
          {"formats", formats},
          {"loadTimeMs", milliseconds},
      });
      return kExitOk;
    }
    std::printf("fields: %d\n", catalog.GetFieldCount());
    std::printf("categories: %d\n", catalog.GetCategoryCount());
    std::printf("category memberships: %d\n", memberships);
    std::printf("data types: %d\n", catalog.GetDataTypeCount());
    std::printf("units: %d\n", catalog.GetUnitCount());
    std::printf("format types: %d\n", catalog.GetFormatTypeCount());
    std::printf("formats: %d\n", formats);
    std::printf("load time: %.3f ms\n", milliseconds);
    return kExitOk;
  }

private:
  bool json_ = false;
  std::string file_;
};

// Nothing refers to this object; its constructor is its whole use. Without it the file still
// compiles, but the registry never gets the command.
const Registration<StatsCommand> registration;

}  // namespace
