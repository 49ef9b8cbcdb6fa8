// tqfields formats: the formats that a caller offers for a data type or a format
// type, each with the text the list shows and its format string.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/formats/FormatInfo.h>
#include <tqfdui/manager/FieldManager.h>
#include "CatalogTool.h"
#include "Command.h"
#include "FormatTool.h"
#include "Json.h"

namespace {

using namespace TqTool;

// What the list shows for a record: its display name, or for dates today's date
// in that picture, as a caller that holds only the record asks for it.
std::string shownName(const TQFDUI_FORMAT_INFO& info, const CStdStr& formatTypeName) {
  // GetFormatDisplayName takes a list entry, not a catalog record, so the record's three texts are
  // copied into a temporary one. The format type name goes along because the shown text can depend
  // on it, as it does for dates. The result is a string of its own and outlives the entry.
  TQFDUI_FORMAT entry;
  entry.displayName.SetText(info.displayName);
  entry.formatString.SetText(info.formatString);
  entry.version = info.version;
  return utf8(GetFormatDisplayName(&entry, formatTypeName));
}

void printFormats(const CStdStr& formatTypeName, const FormatInfoList& list) {
  // Keeps the heading that the caller has printed from standing alone when the list is empty.
  if (list.records.IsEmpty()) {
    std::printf("  (no formats)\n");
    return;
  }
  for (const TQFDUI_FORMAT_INFO* info : list.records) {
    const std::string name = shownName(*info, formatTypeName);
    const std::string code = utf8(info->formatString);
    // The width counts bytes and cuts nothing: a name of over 36 bytes pushes the code to the
    // right, and a name with non-ASCII letters is padded less than it looks. An empty format
    // string is shown as "(empty)", so that the column is never blank.
    std::printf("  %-36s %s", name.c_str(), code.empty() ? "(empty)" : code.c_str());
    if (!info->version.IsEmpty()) std::printf("  (version %s)", utf8(info->version).c_str());
    std::printf("\n");
  }
}

// Keeps the order of the list and gives each record both the shown text and the stored display
// name, because the two can differ. Unlike the text output, it includes the version even when that
// is empty, so all elements have the same members.
Json formatsJson(const CStdStr& formatTypeName, const FormatInfoList& list) {
  Json formats = Json::array();
  for (const TQFDUI_FORMAT_INFO* info : list.records)
    formats.push_back({
        {"shown", shownName(*info, formatTypeName)},
        {"displayName", jsonString(info->displayName.view())},
        {"formatString", jsonString(info->formatString.view())},
        {"version", jsonString(info->version.view())},
    });
  return formats;
}

// Answers one of two questions, chosen in run by whether --format-type was given: the formats of a
// named format type, or those of a data type by way of its record. Both paths fill a
// FormatInfoList and end in formatsJson or printFormats, so the formats look the same either way.
// An empty list still counts as success; only a name or data type that the catalog lacks is a
// failure.
class FormatsCommand final : public Command {
public:
  FormatsCommand()
      : Command({
            .name = "formats",
            .synopsis = "[--json] VALUETYPE[:UNITTYPE] | --format-type NAME",
            .summary = "the formats a caller offers, as the list shows them",
            .description = "Loads the catalog of the base folder as the host does and prints the formats that the "
                           "library hands a caller for a data type (the data type's format type, found as the "
                           "library finds it: the exact data type, else the last generic one of its value type) "
                           "or for a format type named with --format-type: the text a list shows (for dates, "
                           "today's date in the picture) and the format string.",
            .examples = {"tqfields formats Double:Distance", "tqfields formats --format-type LUnits",
                         "tqfields formats --json Date"},
            .exitStatuses = {{kExitOk, "the data type or format type is in the catalog (its list may be empty)"},
                             {kExitFailure, "the catalog has no such data type or format type, or did not load"},
                             {kExitUsage, kWordOrFileTrouble}},
            .json = "{\"dataType\": {\"valueType\": N, \"unitType\": N, \"text\": \"Double/Distance\"}, "
                    "\"asked\": {the same for the data type asked for}, \"displayName\": TEXT, \"formatType\": NAME "
                    "(empty when the data type has none), \"formats\": [{\"shown\": TEXT, \"displayName\": TEXT, "
                    "\"formatString\": TEXT, \"version\": TEXT}...]}; with --format-type, {\"formatType\": NAME, "
                    "\"formats\": [...]}. A format type that the catalog does not define gives an empty list.",
            .rank = 70,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the formats as JSON");
    byName_ =
        app.add_option("--format-type", formatType_, "the name of a format type (case ignored)")->type_name("NAME");
    // The data type is not marked as required, since --format-type can take its place; run checks
    // that one of them is there. The excludes call needs byName_, so that option is added first.
    app.add_option("VALUETYPE[:UNITTYPE]", dataType_, dataTypeArgumentHelp())->type_name("DATATYPE")->excludes(byName_);
  }

  int run(const GlobalOptions& options) override {
    const bool byName = byName_->count() > 0;
    // Also catches a data type given as an empty string, which is treated like none.
    if (!byName && dataType_.empty()) return usageError("give a data type, or a format type with --format-type");
    TqDataType type;
    std::string error;
    // Parsed before the session is made, so a misspelt word is reported without loading the
    // library. With --format-type there is nothing to parse, and type is not used.
    if (!byName && !parseDataType(dataType_, type, error)) return usageError(error);
    // The session stays alive until run returns, so the catalog that both methods below reach
    // through global functions is there while they work.
    CatalogSession session(options);
    if (!session.ready()) return session.status();
    return byName ? formatsOfFormatType() : formatsOfDataType(type);
  }

private:
  int formatsOfFormatType() {
    CStdStr formatTypeName(wide(formatType_));
    // Looked up first, so that an unknown name gives an error and not the empty list of a known
    // format type without formats.
    const CTqFdUiFieldFormatType* formatType = TqFdUiGetFieldCatalog()->GetFormatType(formatTypeName);
    if (!formatType) {
      std::fprintf(stderr, "tqfields formats: the catalog has no format type '%s'\n", formatType_.c_str());
      return kExitFailure;
    }
    FormatInfoList list;
    TqFdUiGetFormats(formatTypeName, list.records);
    if (json_) {
      // The name comes from the catalog's record, so the output has the catalog's spelling even
      // when the user typed the name in another case.
      printJson({{"formatType", jsonString(formatType->name.view())}, {"formats", formatsJson(formatTypeName, list)}});
      return kExitOk;
    }
    std::printf("Format type %s: %d format%s\n", utf8(formatType->name).c_str(), list.records.GetSize(),
                list.records.GetSize() == 1 ? "" : "s");
    printFormats(formatTypeName, list);
    return kExitOk;
  }

  // The record found may be a generic one that stands in for the data type asked for, so
  // record->dataType can differ from type. The formats are fetched with the type asked for, and
  // the output names both types when they differ.
  int formatsOfDataType(const TqDataType& type) {
    const CTqFdUiDataType* record = TqFdUiGetDataType(type);
    if (!record) {
      std::fprintf(stderr, "tqfields formats: the catalog has no data type for %s\n", dataTypeText(type).c_str());
      return kExitFailure;
    }
    // False in two cases: the record names no format type, or it names one that the catalog does
    // not have. The list then stays empty, and the text output tells the two cases apart further
    // down.
    const bool defined = !record->formatType.IsEmpty() && TqFdUiGetFieldCatalog()->GetFormatType(record->formatType);
    FormatInfoList list;
    if (defined) TqFdUiGetFormats(type, list.records);
    // Comes before the special cases below, because JSON needs none: formats is an empty array in
    // both, and formatType is empty only when the record names no format type.
    if (json_) {
      printJson({{"dataType", dataTypeJson(record->dataType)},
                 {"asked", dataTypeJson(type)},
                 {"displayName", jsonString(TqFdUiGetDisplayName(type).view())},
                 {"formatType", jsonString(record->formatType.view())},
                 {"formats", formatsJson(record->formatType, list)}});
      return kExitOk;
    }
    std::string found = "Data type " + utf8(TqFdUiGetDisplayName(type)) + " (" + dataTypeText(record->dataType);
    // For an asked type T answered by a record for R, the heading reads "Data type NAME (R, for
    // T)"; when they are equal it is just "(R)".
    if (!(record->dataType == type)) found += ", for " + dataTypeText(type);
    found += ")";
    // Has to come before the test of defined, which is also false here; otherwise the message
    // would name an empty format type.
    if (record->formatType.IsEmpty()) {
      std::printf("%s: no format type, no formats\n", found.c_str());
      return kExitOk;
    }
    if (!defined) {
      std::printf("%s: format type %s, which the catalog does not define: no formats\n", found.c_str(),
                  utf8(record->formatType).c_str());
      return kExitOk;
    }
    std::printf("%s: format type %s, %d format%s\n", found.c_str(), utf8(record->formatType).c_str(),
                list.records.GetSize(), list.records.GetSize() == 1 ? "" : "s");
    printFormats(record->formatType, list);
    return kExitOk;
  }

  bool json_ = false;
  // Null until declare has run; run reads its count to choose between the two questions.
  CLI::Option* byName_ = nullptr;
  std::string formatType_;
  std::string dataType_;
};

const Registration<FormatsCommand> registration;

}  // namespace
