// tqfields dump --json FILE: every record of a catalog file as the catalog loads it, as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogInput.h"
#include "CatalogTool.h"
#include "Command.h"
#include "Json.h"

namespace {

using namespace TqTool;

// Loading comes first because GetText() is read from the same object afterwards. It works on the
// record's own text, hence the non-const reference.
Json resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return jsonString(text.GetText().view());
}

// Each list goes out a record at a time: the records of a large catalog are
// never held as JSON all together.
void writeFields(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList("fields");
  // A field's position in this list is the index that the categories give for their members.
  // Skipping or reordering fields here would make those indexes point at the wrong records.
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* f = catalog.GetFieldAt(i);
    // Only the display name and the field code are resolved; the other texts go out as the record
    // holds them. fieldCategories is such a plain text, while actual membership is written with
    // the categories.
    out.element({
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
}

// The index of each member in the list of fields. The fields' places are
// sorted by address, made only when a category has members.
class FieldPlaces {
public:
  // Keeps a reference and does no work yet; the catalog has to outlive this object.
  explicit FieldPlaces(CTqFdUiFieldCatalog& catalog) : catalog_(catalog) {}
  // The index of the field, or -1 when it is none of the catalog's.
  int indexOf(const CTqFdUiField* field) {
    // Built at the first lookup and kept. Fields added to the catalog later would not be found.
    // With no fields the table stays empty and each lookup gives -1.
    if (places_.empty() && catalog_.GetFieldCount() > 0) {
      places_.reserve(static_cast<std::size_t>(catalog_.GetFieldCount()));
      for (int i = 0; i < catalog_.GetFieldCount(); ++i) places_.emplace_back(catalog_.GetFieldAt(i), i);
      // Pairs compare by address first and by index second, which is the order the binary search
      // below depends on.
      std::sort(places_.begin(), places_.end());
    }
    // Zero is the lowest index, so the search cannot land past the entry for this address. With
    // entries (0x10, 2), (0x20, 0) and (0x30, 1), looking for 0x10 lands on the first and gives 2.
    // Looking for 0x28 lands on 0x30, whose address differs, and gives -1.
    auto it = std::lower_bound(places_.begin(), places_.end(), std::make_pair(field, 0));
    return it != places_.end() && it->first == field ? it->second : -1;
  }

private:
  CTqFdUiFieldCatalog& catalog_;
  std::vector<std::pair<const CTqFdUiField*, int>> places_;
};

void writeCategories(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  // Shared by all the categories, so that the fields are sorted once and not once a category.
  FieldPlaces places(catalog);
  out.beginList("categories");
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    Json members = Json::array();
    for (CTqFdUiField* member : c->fields) {
      const int index = places.indexOf(member);
      // A member that is not in the catalog's list of fields is left out, so this array can be
      // shorter than the category's own list. The order of the rest is kept.
      if (index >= 0) members.push_back(index);
    }
    out.element({
        {"catId", c->catId},
        {"name", jsonString(c->name.view())},
        {"displayName", resolved(c->displayName)},
        {"visible", c->visible},
        {"members", std::move(members)},
    });
  }
}

void writeDataTypes(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList("dataTypes");
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* d = catalog.GetDataTypeAt(i);
    // The nested dataType is flattened into two members, and both go out as plain numbers, not as
    // words.
    out.element({
        {"name", jsonString(d->name.view())},
        {"displayName", resolved(d->displayName)},
        {"valueType", d->dataType.valueType},
        {"unitType", d->dataType.unitType},
        {"formatType", jsonString(d->formatType.view())},
        {"format", jsonString(d->format.view())},
    });
  }
}

void writeUnits(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList("units");
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* u = catalog.GetUnitAt(i);
    // Both texts of a unit are taken with str() and are not passed through resolved(), unlike the
    // display names in the other lists.
    out.element({
        {"name", jsonString(u->name.str())},
        {"displayName", jsonString(u->displayName.str())},
        {"position", u->position},
        {"unitType", u->unitType},
        {"unitFormat", u->unitFormat},
        {"conversionFactor", u->conversionFactor},  // null when not finite: JSON has no infinities
    });
  }
}

void writeFormatTypes(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList("formatTypes");
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    // Starts as an array, so that a type without formats still gives an empty list. The formats of
    // one type are gathered in memory before its record goes out.
    Json formats = Json::array();
    for (const auto& format : t->formats)
      formats.push_back({
          {"displayName", resolved(format->displayName)},
          {"formatString", resolved(format->formatString)},
          {"version", jsonString(format->version.view())},
      });
    out.element({
        {"name", jsonString(t->name.view())},
        {"helpText", resolved(t->helpText)},
        {"formats", std::move(formats)},
    });
  }
}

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
                           "load is explained on standard error, with the library's own message. '-' reads the "
                           "catalog from standard input (a pipe too), named <stdin> in the document.",
            .examples = {"tqfields dump --json Support/TqFields.fdc", "generate-catalog | tqfields dump --json -"},
            .exitStatuses = {{kExitOk, "the file loaded and was printed"},
                             {kExitFailure, "the file did not load"},
                             {kExitUsage, kUsageOrFileTrouble}},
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
    // The parser accepts a command line without this flag; run() is what refuses it.
    app.add_flag("--json", json_, "print the records as JSON (the only format, required)");
    app.add_option("FILE", file_, "the catalog file; - reads standard input")->required()->type_name("FILE");
  }

  int run(const GlobalOptions&) override {
    // Tested before the host or the catalog is made, so a refusal loads nothing and leaves
    // standard output empty.
    if (!json_) {
      std::fprintf(stderr, "tqfields dump: the output format is JSON, and --json says so: tqfields dump --json %s\n",
                   file_.c_str());
      return kExitUsage;
    }
    // Declared before the host application, which takes its presenter. Locals are destroyed in
    // reverse order, so the catalog goes first, then the application, and the messages last.
    HeldMessages messages;  // the library's, on standard error after the cause of a failure
    TqHostApplication app(messages.presenter());
    CTqFdUiFieldCatalog catalog;
    std::string shownName;
    // Any status but zero ends the command here, before the writer exists, so a file that does not
    // load leaves no half-written document.
    if (int status = loadCatalogArgument(file_, catalog, shownName)) return status;
    messages.release();
    JsonObjectWriter out(stdout);
    // A catalog without a path of its own is shown under the name that loading gave it, such as
    // <stdin>.
    out.member("path", catalog.GetPath().IsEmpty() ? Json(shownName) : jsonString(catalog.GetPath().view()));
    // These calls fix the order of the lists in the document. The catalog must not change between
    // the first two, since the categories refer to fields by position.
    writeFields(out, catalog);
    writeCategories(out, catalog);
    writeDataTypes(out, catalog);
    writeUnits(out, catalog);
    writeFormatTypes(out, catalog);
    return kExitOk;
  }

private:
  bool json_ = false;
  std::string file_;
};

// Nothing else in the program can name the class, which is local to this file; the command is
// reached through this object.
const Registration<DumpCommand> registration;

}  // namespace
