// tqfields show: the bundled (or named) catalog as a host loads it, for a person to read.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include "CatalogTool.h"
#include "Command.h"
#include "FormatTool.h"
#include "Json.h"

namespace {

using namespace TqTool;

// Loads the text into the object it is given, so it needs a reference that is not const. That is
// why the print functions here take the catalog as non-const although they only show it.
std::string resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return utf8(text.GetText());
}

// Category ids are unsigned, so the value that stands for "no id" would print as a large number;
// it becomes -1 instead. An id of 7 gives "7".
std::string categoryId(std::uint32_t id) { return id == kTqNoCategoryId ? std::string("-1") : std::to_string(id); }

// Makes two passes: the first goes category by category, the second goes over all fields to find
// those that the first did not show. A field listed in two categories is printed under both.
void printCategories(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nCategories\n");
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog.GetCategoryAt(i);
    std::printf("  %s  (name %s, id %s, %d field%s)\n", resolved(category->displayName).c_str(),
                utf8(category->name).c_str(), categoryId(category->catId).c_str(), category->fields.GetSize(),
                category->fields.GetSize() == 1 ? "" : "s");
    for (CTqFdUiField* field : category->fields)
      std::printf("    %6u  %-22s %-28s %s\n", field->fieldId, utf8(field->name).c_str(),
                  resolved(field->displayName).c_str(), utf8(field->evalId).c_str());
  }
  // Fields that no category lists would otherwise not be seen.
  bool header = false;
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    // Needed only because GetCategory fills it; the loop uses just the number returned, where 0
    // means that no category lists the field.
    CTypedPtrArray<CTqFdUiFieldCategory*> categories;
    if (catalog.GetCategory(field, categories) > 0) continue;
    // Printed at the first such field, so the heading is left out when each field has a category.
    if (!header) std::printf("  (in no category)\n");
    header = true;
    std::printf("    %6u  %-22s %-28s %s\n", field->fieldId, utf8(field->name).c_str(),
                resolved(field->displayName).c_str(), utf8(field->evalId).c_str());
  }
}

// Used for fields inside a category and for those in none, so both lists have elements of the same
// form.
Json fieldJson(CTqFdUiField* field) {
  return {
      {"fieldId", field->fieldId},
      {"name", jsonString(field->name.view())},
      {"displayName", Json(resolved(field->displayName))},
      {"evalId", jsonString(field->evalId.view())},
  };
}

// The catalog as the text shows it, as one JSON document.
void printJsonCatalog(const std::string& path, CTqFdUiFieldCatalog& catalog) {
  // Writes the document piece by piece, so only one element at a time is held as Json. The order
  // of the calls is the order of the members in the output. No call ends a list: the next
  // beginList follows directly, and the last list ends with the writer when the function returns.
  JsonObjectWriter out(stdout);
  out.member("path", path);
  out.beginList("categories");
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog.GetCategoryAt(i);
    Json fields = Json::array();
    for (CTqFdUiField* field : category->fields) fields.push_back(fieldJson(field));
    out.element({
        {"catId", category->catId == kTqNoCategoryId ? Json(-1) : Json(category->catId)},
        {"name", jsonString(category->name.view())},
        {"displayName", resolved(category->displayName)},
        {"fields", std::move(fields)},
    });
  }
  out.beginList("uncategorized");
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    // A new array for each field, so no result is carried over from the field before.
    CTypedPtrArray<CTqFdUiFieldCategory*> categories;
    if (catalog.GetCategory(field, categories) == 0) out.element(fieldJson(field));
  }
  out.beginList("dataTypes");
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* dataType = catalog.GetDataTypeAt(i);
    // An empty name is not looked up. The pointer is null both for no format type and for a name
    // that the catalog lacks; the output separates them, with formatType null in the first case
    // and the name with formatTypeFound false in the second.
    CTqFdUiFieldFormatType* formatType =
        dataType->formatType.IsEmpty() ? nullptr : catalog.GetFormatType(dataType->formatType);
    // Stays an empty array when there is no format type to read, so the member is present for each
    // data type.
    Json formats = Json::array();
    if (formatType)
      for (const auto& format : formatType->formats)
        formats.push_back(
            {{"displayName", resolved(format->displayName)}, {"formatString", resolved(format->formatString)}});
    out.element({
        {"displayName", resolved(dataType->displayName)},
        {"dataType", dataTypeJson(dataType->dataType)},
        {"formatType", dataType->formatType.IsEmpty() ? Json(nullptr) : jsonString(dataType->formatType.view())},
        {"formatTypeFound", formatType != nullptr},
        {"formats", std::move(formats)},
    });
  }
  out.beginList("units");
  for (int i = 0; i < catalog.GetUnitCount(); ++i) out.element(unitJson(*catalog.GetUnitAt(i)));
}

void printDataTypes(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nData types\n");
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* dataType = catalog.GetDataTypeAt(i);
    // The unit type is added only when it is not 0: a value type word "Double" with the unit type
    // word "Distance" gives "Double/Distance", and without a unit type just "Double".
    std::string pair = valueTypeWord(dataType->dataType.valueType);
    if (dataType->dataType.unitType)
      pair.append("/").append(bitWords(kTqUnitTypeWords, dataType->dataType.unitType, ""));
    // Leaves the line open; each of the three cases below finishes it with its own text and line
    // break.
    std::printf("  %-18s %-20s", resolved(dataType->displayName).c_str(), pair.c_str());
    CTqFdUiFieldFormatType* formatType = catalog.GetFormatType(dataType->formatType);
    // Tested before the pointer, since an empty name would otherwise be reported as a format type
    // that is not in the catalog.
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
      // Compared after both texts are resolved, so a format whose shown text is its own format
      // string takes one column and is not printed twice.
      if (shown == code)
        std::printf("      %s\n", shown.c_str());
      else
        std::printf("      %-34s %s\n", shown.c_str(), code.c_str());
    }
  }
}

void printUnits(CTqFdUiFieldCatalog& catalog) {
  std::printf("\nUnits\n");
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* unit = catalog.GetUnitAt(i);
    // The factor has 15 significant digits, as many as a double holds for any decimal number, so
    // 0.0254 prints as 0.0254 without rounding noise. The display name of a unit is converted
    // directly, without the resolving that categories, fields and data types need.
    std::printf("  %-9s %-15s %-11s factor %-18.15g %s\n", utf8(unit->name).c_str(), utf8(unit->displayName).c_str(),
                bitWords(kTqUnitTypeWords, unit->unitType, "Unitless").c_str(), unit->conversionFactor,
                bitWords(kTqUnitFormatWords, unit->unitFormat, "Formatless").c_str());
  }
}

// Loads the catalog through a CatalogSession and prints it in one of two forms that cover the same
// four parts: categories, fields in no category, data types and units. The text form adds a line
// of totals at the top. Both go through the catalog by index, so the output follows the catalog's
// own order.
class ShowCommand final : public Command {
public:
  ShowCommand()
      : Command({
            .name = "show",
            .synopsis = "[--json]",
            .summary = "load the catalog of the base folder as a host does and print it",
            .description = "Loads the library as the host does, names the base folder to it "
                           "(TqFdUiInititialize) and prints the catalog it loaded from Support/TqFields.fdc below "
                           "that folder: its categories with their fields, the fields in no category, the data types "
                           "with their formats, and the units. The library's own messages (a catalog that is missing "
                           "or cannot be read) appear on standard error.",
            .examples = {"tqfields show", "tqfields show --base /opt/cad", "tqfields show --json"},
            .exitStatuses = {{kExitOk, "the catalog loaded and was printed"},
                             {kExitFailure, "the library or the catalog did not load"},
                             {kExitUsage, kUsageOrFileTrouble}},
            .json = "{\"path\": FILE, \"categories\": [{\"catId\", \"name\", \"displayName\", \"fields\": "
                    "[FIELD...]}...], \"uncategorized\": [FIELD...], \"dataTypes\": [{\"displayName\", "
                    "\"dataType\": {\"valueType\", \"unitType\", \"text\"}, \"formatType\": NAME or null, "
                    "\"formatTypeFound\": true or false, \"formats\": [{\"displayName\", \"formatString\"}...]}"
                    "...], \"units\": [{\"name\", \"displayName\", \"unitType\", \"unitTypeWords\", "
                    "\"position\", \"conversionFactor\", \"unitFormat\", \"unitFormatWords\"}...]}, where a FIELD is "
                    "{\"fieldId\", \"name\", \"displayName\", \"evalId\"}; texts resolved as the text output "
                    "shows them.",
            .rank = 20,
        }) {}

  void declare(CLI::App& app) override { app.add_flag("--json", json_, "print the catalog as JSON"); }

  int run(const GlobalOptions& options) override {
    CatalogSession session(options);
    // The session decides the status, so a library that did not load and a catalog that could not
    // be read can end differently. The catalog is asked for only after this test.
    if (!session.ready()) return session.status();
    CTqFdUiFieldCatalog& catalog = session.catalog();
    if (json_) {
      printJsonCatalog(session.path(), catalog);
      return kExitOk;
    }
    int memberships = 0;
    // Counts places in categories, not fields: categories of 3 and 2 fields that share one give 5
    // memberships for 4 fields. Fields in no category add nothing, so the sum can be above or
    // below the field count.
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

private:
  bool json_ = false;
};

const Registration<ShowCommand> registration;

}  // namespace
