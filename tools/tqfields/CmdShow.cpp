// tqfields show: the bundled (or named) catalog as a host loads it, for a person to read.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include "CatalogTool.h"
#include "Command.h"
#include "FormatTool.h"

namespace {

using namespace TqTool;

// Prints a loaded catalog as plain text: a line of totals, then the categories with their fields,
// the data types with their formats, and the units. run() opens a session, returns its status if
// it is not ready, and otherwise hands the same catalog to the three print functions in turn.
// Display names go through resolved(), which has a text load itself from its resource before it is
// read. That call needs a text it may change, which is why the catalog is passed around as
// non-const.
std::string resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return utf8(text.GetText());
}

// The marker for "no category id" is shown as -1 instead of as a large unsigned number; other ids
// are printed in decimal.
std::string categoryId(std::uint32_t id) { return id == kTqNoCategoryId ? std::string("-1") : std::to_string(id); }

// Works in two passes: first category by category, where a field listed in two categories is
// printed twice, then over all fields to pick out those that no category holds.
void printCategories(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nCategories\n");
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog.GetCategoryAt(i);
    std::printf("  %s  (name %s, id %s, %d field%s)\n", resolved(category->displayName).c_str(),
                utf8(category->name).c_str(), categoryId(category->catId).c_str(), category->fields.GetSize(),
                category->fields.GetSize() == 1 ? "" : "s");
    // The columns are the same as in the line for fields without a category below; change both
    // together to keep them aligned.
    for (CTqFdUiField* field : category->fields)
      std::printf("    %6u  %-22s %-28s %s\n", field->fieldId, utf8(field->name).c_str(),
                  resolved(field->displayName).c_str(), utf8(field->evalId).c_str());
  }
  // Fields that no category lists would otherwise not be seen.
  bool header = false;
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    // A fresh array for each field, so nothing carries over from the one before. Only the returned
    // number is used, not the categories collected.
    CTypedPtrArray<CTqFdUiFieldCategory*> categories;
    if (catalog.GetCategory(field, categories) > 0) continue;
    // The heading waits for the first such field, so it does not appear when every field has a
    // category.
    if (!header) std::printf("  (in no category)\n");
    header = true;
    std::printf("    %6u  %-22s %-28s %s\n", field->fieldId, utf8(field->name).c_str(),
                resolved(field->displayName).c_str(), utf8(field->evalId).c_str());
  }
}

// Each data type starts a line that ends in one of three ways: no format type, a format type that
// the catalog lacks, or the name of the format type followed by its formats.
void printDataTypes(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nData types\n");
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* dataType = catalog.GetDataTypeAt(i);
    // The unit words are added only for a non-zero unit type, so a plain value type reads "Double"
    // and one with a unit reads "Double/Distance".
    std::string pair = valueTypeWord(dataType->dataType.valueType);
    if (dataType->dataType.unitType)
      pair.append("/").append(bitWords(kTqUnitTypeWords, dataType->dataType.unitType, ""));
    // There is no line break here: each of the branches below finishes the line, and a new branch
    // must do so too.
    std::printf("  %-18s %-20s", resolved(dataType->displayName).c_str(), pair.c_str());
    CTqFdUiFieldFormatType* formatType = catalog.GetFormatType(dataType->formatType);
    // An empty name is tested before the lookup result, so that a data type without a format type
    // is not reported as one whose format type is missing.
    if (dataType->formatType.IsEmpty()) {
      std::printf("no format type\n");
      continue;
    }
    if (!formatType) {
      std::printf("format type %s (not in the catalog)\n", utf8(dataType->formatType).c_str());
      continue;
    }
    std::printf("format type %s\n", utf8(formatType->name).c_str());
    for (const auto& format : formatType->formats) {
      std::string shown = resolved(format->displayName);
      std::string code = resolved(format->formatString);
      // When the display name and the format string are the same text, it is printed once instead
      // of in both columns.
      if (shown == code)
        std::printf("      %s\n", shown.c_str());
      else
        std::printf("      %-34s %s\n", shown.c_str(), code.c_str());
    }
  }
}

// Factors are printed with up to 15 significant digits in a column of 18. A factor of 1/12 prints
// as 0.0833333333333333, which fills the column exactly.
void printUnits(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nUnits\n");
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* unit = catalog.GetUnitAt(i);
    std::printf("  %-9s %-15s %-11s factor %-18.15g %s\n", utf8(unit->name).c_str(), utf8(unit->displayName).c_str(),
                bitWords(kTqUnitTypeWords, unit->unitType, "Unitless").c_str(), unit->conversionFactor,
                bitWords(kTqUnitFormatWords, unit->unitFormat, "Formatless").c_str());
  }
}

class ShowCommand final : public Command {
public:
  // The synopsis and the JSON shape are empty because the command takes no arguments and has no
  // --json form. Rank 20 lists it ahead of the other commands with a higher rank, such as stats
  // (50).
  ShowCommand()
      : Command({
            .name = "show",
            .synopsis = "",
            .summary = "load the catalog of the base folder as a host does and print it",
            .description = "Loads the library as the host does, names the base folder to it "
                           "(TqFdUiInititialize) and prints the catalog it loaded from Support/TqFields.fdc below "
                           "that folder: its categories with their fields, the fields in no category, the data types "
                           "with their formats, and the units. The library's own messages (a catalog that is missing "
                           "or cannot be read) appear on standard error.",
            .examples = {"tqfields show", "tqfields show --base /opt/cad"},
            .exitStatuses = {{kExitOk, "the catalog loaded and was printed"},
                             {kExitFailure, "the library or the catalog did not load"},
                             {kExitUsage, "a usage error"}},
            .json = "",
            .rank = 20,
        }) {}

  // Nothing to declare, but the base class has this as a pure virtual, so the class could not be
  // instantiated without it.
  void declare(CLI::App&) override {}

  int run(const GlobalOptions& options) override {
    CatalogSession session(options);
    // The catalog is fetched only after this test; a session that is not ready supplies the exit
    // status instead.
    if (!session.ready()) return session.status();
    CTqFdUiFieldCatalog& catalog = session.catalog();
    // Memberships count a field once for each category that lists it, so the sum can differ from
    // the number of fields. With one field in two categories, one in a single category and one in
    // none, there are 3 fields and 2 + 1 + 0 = 3 memberships.
    int memberships = 0;
    for (int i = 0; i < catalog.GetCategoryCount(); ++i) memberships += catalog.GetCategoryAt(i)->fields.GetSize();
    std::printf("Field catalog %s\n", session.path().c_str());
    std::printf("%d fields in %d categories (%d memberships), %d data types, %d units, %d format types\n",
                catalog.GetFieldCount(), catalog.GetCategoryCount(), memberships, catalog.GetDataTypeCount(),
                catalog.GetUnitCount(), catalog.GetFormatTypeCount());
    printCategories(catalog);
    printDataTypes(catalog);
    printUnits(catalog);
    return kExitOk;
  }
};

const Registration<ShowCommand> registration;

}  // namespace
