// tqfields dump --json FILE: every record of a catalog file as the catalog loads it, as JSON.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <unordered_map>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogTool.h"
#include "Command.h"
#include "Json.h"

namespace {

using namespace TqTool;

// Loads one catalog file into a catalog object of its own and turns its records into a single JSON
// document. The command checks its flag, sets up the host application, loads the file, and then
// calls one function for each kind of record; each of them walks its records by index and returns
// an array in catalog order. Texts of type TqUtResString are loaded before they are read, which
// works on the record itself, so the catalog is passed by non-const reference. Categories name
// their fields by index into the fields array, so both must number the fields alike.
Json resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return jsonString(text.GetText().view());
}

// The position of a record in this array is its identity for the categories. Skipping or sorting
// records here would make the member indexes of categoriesOf point at the wrong fields.
Json fieldsOf(CTqFdUiFieldCatalog& catalog) {
  Json list = Json::array();
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* f = catalog.GetFieldAt(i);
    // Numeric members such as fieldType and evalOption are written as the record holds them, with
    // no lookup of a word for them.
    list.push_back({
        {"fieldId", f->fieldId},
        {"evalId", jsonString(f->evalId.view())},
        {"name", jsonString(f->name.view())},
        {"fieldType", f->fieldType},
        {"displayName", resolved(f->displayName)},
        {"fieldCode", resolved(f->fieldCode)},
        {"fieldFormatType", jsonString(f->fieldFormatType.view())},
        {"fieldFormat", jsonString(f->fieldFormat.view())},
        {"fieldCategories", jsonString(f->fieldCategories.view())},
        {"optionDialogClass", jsonString(f->optionDialogClass.view())},
        {"evalOption", f->evalOption},
        {"visible", f->visible},
    });
  }
  return list;
}

// Replaces each category's pointers to fields by indexes. A category that holds the first and the
// third field of the catalog gets "members": [0, 2], in the order of the category's own list.
Json categoriesOf(CTqFdUiFieldCatalog& catalog) {
  // Maps a field's address to its index once, so that each member costs one hash lookup and not a
  // search through all fields. It is valid only while the catalog keeps its fields unchanged.
  std::unordered_map<const CTqFdUiField*, int> indexOf;
  for (int i = 0; i < catalog.GetFieldCount(); ++i) indexOf.emplace(catalog.GetFieldAt(i), i);
  Json list = Json::array();
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    Json members = Json::array();
    for (CTqFdUiField* member : c->fields) {
      auto it = indexOf.find(member);
      // A member that is not among the catalog's fields has no index and is left out, so the list
      // can be shorter than the category's own.
      if (it != indexOf.end()) members.push_back(it->second);
    }
    list.push_back({
        {"catId", c->catId},
        {"name", jsonString(c->name.view())},
        {"displayName", resolved(c->displayName)},
        {"visible", c->visible},
        {"members", std::move(members)},
    });
  }
  return list;
}

// The data type's pair of numbers, valueType and unitType, is flattened into the record's object
// beside its names; the format type is given by name, whether or not formatTypes has an entry for
// it.
Json dataTypesOf(CTqFdUiFieldCatalog& catalog) {
  Json list = Json::array();
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* d = catalog.GetDataTypeAt(i);
    list.push_back({
        {"name", jsonString(d->name.view())},
        {"displayName", resolved(d->displayName)},
        {"valueType", d->dataType.valueType},
        {"unitType", d->dataType.unitType},
        {"formatType", jsonString(d->formatType.view())},
        {"format", jsonString(d->format.view())},
    });
  }
  return list;
}

// Unlike the other records, both texts of a unit are read directly, with no resource loading step.
Json unitsOf(CTqFdUiFieldCatalog& catalog) {
  Json list = Json::array();
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* u = catalog.GetUnitAt(i);
    list.push_back({
        {"name", jsonString(u->name.str())},
        {"displayName", jsonString(u->displayName.str())},
        {"position", u->position},
        {"unitType", u->unitType},
        {"unitFormat", u->unitFormat},
        {"conversionFactor", u->conversionFactor},  // null when not finite: JSON has no infinities
    });
  }
  return list;
}

// Nests the formats inside their format type, so a format has no index of its own. A type without
// formats still appears, with an empty array.
Json formatTypesOf(CTqFdUiFieldCatalog& catalog) {
  Json list = Json::array();
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    Json formats = Json::array();
    for (const auto& format : t->formats)
      formats.push_back({
          {"displayName", resolved(format->displayName)},
          {"formatString", resolved(format->formatString)},
          {"version", jsonString(format->version.view())},
      });
    list.push_back({
        {"name", jsonString(t->name.view())},
        {"helpText", resolved(t->helpText)},
        {"formats", std::move(formats)},
    });
  }
  return list;
}

// Holds only the two parsed arguments; the host application and the catalog live inside run, so
// nothing of a loaded file outlasts it.
class DumpCommand final : public Command {
public:
  DumpCommand()
      : Command({
            .name = "dump",
            .synopsis = "--json FILE",
            .summary = "print every record of a catalog file as JSON",
            .description = "Loads a catalog file into a catalog of its own, as the library loads one, and prints "
                           "every record with every member, texts resolved, as one JSON document. JSON is the only "
                           "format; --json says so, so that another format can come later. A file that does not "
                           "load is explained on standard error, with the library's own message.",
            .examples = {"tqfields dump --json Support/TqFields.fdc"},
            .exitStatuses = {{kExitOk, "the file loaded and was printed"},
                             {kExitFailure, "the file did not load"},
                             {kExitUsage, "a usage error, such as a missing --json"}},
            .json = "{\"path\": FILE, \"fields\": [{\"fieldId\", \"evalId\", \"name\", \"fieldType\", "
                    "\"displayName\", \"fieldCode\", \"fieldFormatType\", \"fieldFormat\", \"fieldCategories\", "
                    "\"optionDialogClass\", \"evalOption\", \"visible\"}...], \"categories\": [{\"catId\", "
                    "\"name\", \"displayName\", \"visible\", \"members\": [index into fields...]}...], "
                    "\"dataTypes\": [{\"name\", \"displayName\", \"valueType\", \"unitType\", \"formatType\", "
                    "\"format\"}...], \"units\": [{\"name\", \"displayName\", \"position\", \"unitType\", "
                    "\"unitFormat\", \"conversionFactor\"}...], \"formatTypes\": [{\"name\", \"helpText\", "
                    "\"formats\": [{\"displayName\", \"formatString\", \"version\"}...]}...]}\n\n"
                    "Numbers are JSON numbers (a conversion factor that is not finite is null), texts are "
                    "strings.",
            .rank = 30,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the records as JSON (the only format, required)");
    app.add_option("FILE", file_, "the catalog file")->required()->type_name("FILE");
  }

  int run(const GlobalOptions&) override {
    // The flag is not marked as required where it is declared, so this test is what enforces it.
    // It comes before any loading, and the message repeats the command with the flag added.
    if (!json_) {
      std::fprintf(stderr, "tqfields dump: the output format is JSON, and --json says so: tqfields dump --json %s\n",
                   file_.c_str());
      return kExitUsage;
    }
    // Made before the catalog and therefore destroyed after it, so it is there for the whole life
    // of the catalog, loading and resolving of texts included.
    TqHostApplication app;  // the library's messages appear on standard error
    CTqFdUiFieldCatalog catalog;
    std::wstring path = wide(file_);
    // The failed load itself gives only false; the helper parses the file again to find the cause
    // and returns the exit status.
    if (!catalog.Load(path.c_str())) return explainLoadFailure(file_);
    // The path printed is the one the catalog reports, not the argument as typed.
    Json document = {
        {"path", jsonString(catalog.GetPath().view())},
        {"fields", fieldsOf(catalog)},
        {"categories", categoriesOf(catalog)},
        {"dataTypes", dataTypesOf(catalog)},
        {"units", unitsOf(catalog)},
        {"formatTypes", formatTypesOf(catalog)},
    };
    printJson(document);
    return kExitOk;
  }

private:
  bool json_ = false;
  std::string file_;
};

// The class is local to this file and nothing else here names it, so this object is its only tie
// to the rest of the program.
const Registration<DumpCommand> registration;

}  // namespace
