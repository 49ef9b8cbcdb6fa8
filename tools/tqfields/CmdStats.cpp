// tqfields stats FILE: how much a catalog file holds and how long it takes to load.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogTool.h"
#include "Command.h"
#include "Json.h"

namespace {

using namespace TqTool;

class StatsCommand final : public Command {
public:
  StatsCommand()
      : Command({
            .name = "stats",
            .synopsis = "[--json] FILE",
            .summary = "count the records of a catalog file and time its load",
            .description = "Loads a catalog file into a catalog of its own, as the library loads one, and prints "
                           "how many records of each kind it holds and how long the load took.",
            .examples = {"tqfields stats Support/TqFields.fdc", "tqfields stats --json Support/TqFields.fdc"},
            .exitStatuses = {{kExitOk, "the file loaded"},
                             {kExitFailure, "the file did not load"},
                             {kExitUsage, "a usage error"}},
            .json = "{\"file\": FILE, \"fields\": N, \"categories\": N, \"categoryMemberships\": N, "
                    "\"dataTypes\": N, \"units\": N, \"formatTypes\": N, \"formats\": N, \"loadTimeMs\": "
                    "milliseconds}",
            .rank = 50,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the counts as JSON");
    app.add_option("FILE", file_, "the catalog file")->required()->type_name("FILE");
  }

  int run(const GlobalOptions&) override {
    TqHostApplication app;  // the library's messages appear on standard error
    CTqFdUiFieldCatalog catalog;
    std::wstring path = wide(file_);
    auto start = std::chrono::steady_clock::now();
    bool loaded = catalog.Load(path.c_str());
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (!loaded) return explainLoadFailure(file_, catalog);

    int memberships = 0;
    for (int i = 0; i < catalog.GetCategoryCount(); ++i) memberships += catalog.GetCategoryAt(i)->fields.GetSize();
    int formats = 0;
    for (int i = 0; i < catalog.GetFormatTypeCount(); ++i)
      formats += static_cast<int>(catalog.GetFormatTypeAt(i)->formats.size());
    const double milliseconds = std::chrono::duration<double, std::milli>(elapsed).count();
    if (json_) {
      printJson({
          {"file", file_},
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

const Registration<StatsCommand> registration;

}  // namespace
