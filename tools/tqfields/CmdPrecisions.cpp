// tqfields precisions: the precision formats that suit a data type with its
// current format string, and why there are none when there are none.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/formats/PrecisionFormats.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/database/FormatParser.h>
#include "Command.h"
#include "FormatTool.h"
#include "Json.h"
#include "Text.h"

namespace {

using namespace TqTool;

// Why TqFdUiGetPrecisions finds nothing for the data type and format string.
std::string whyNone(const TqDataType& type, const CStdStr& formatString) {
  // Goes through the possible causes in order, from the data type to the precision list, and
  // returns at the first that applies. Each step relies on the ones before it: the format type can
  // be used only once the record is known to exist and to name one.
  const CTqFdUiDataType* record = TqFdUiGetDataType(type);
  if (!record) return "the catalog has no data type for " + dataTypeText(type);
  std::string dataType = "data type " + utf8(TqFdUiGetDisplayName(type)) + " (" + dataTypeText(record->dataType) + ")";
  if (record->formatType.IsEmpty()) return dataType + " has no format type";
  int kind = 0;
  int number = 0;
  // One failure here can have three causes, which the block below separates: the format type is
  // not numeric, the format string does not parse, or it parses but has no units mode. kind and
  // number are used only after success.
  if (!GetDoubleFormat(record->formatType, formatString, kind, number)) {
    // Tries a fixed format string in place of the user's, so the answer depends on the format type
    // alone. If even this one is refused, the user's string is not to blame.
    if (!TqFdUiIsPrecisionSupported(record->formatType, L"%lu2"))
      return dataType + ": its format type " + utf8(record->formatType) + " is not a numeric format type";
    // Parsed only for the status; the elements are not looked at. They are deleted before the
    // status is tested, so both returns below leave nothing behind.
    TqArray<TQFD_FORMAT*> elements;
    const int parsed = tqdbParseFormat(formatString, elements);
    tqdbDeleteArray(elements);
    if (parsed != TqFdFormatStatus::kOk)
      return "format string '" + utf8(formatString) + "' does not parse: " + utf8(tqdbFormatStatusText(parsed));
    return "format string '" + utf8(formatString) + "' has no units mode";
  }
  // From here on the format string has a units mode, so what is left is whether that mode selects
  // a precision list and whether the catalog has it.
  CStdStr precisionType = GetPrecisionFormatType(record->formatType, formatString);
  // Any kind other than angular is called linear in the messages.
  const char* what = kind == TqFdFormatKind::kAngularUnits ? "angular" : "linear";
  if (precisionType.IsEmpty())
    return std::string(what) + " units mode " + std::to_string(number) + " of '" + utf8(formatString) +
           "' has no precision format type";
  // The last cause left: the units mode names a precision format type, yet the query gave no
  // formats.
  return "precision format type " + utf8(precisionType) + " (" + what + " units mode " + std::to_string(number) +
         ") is not in the catalog";
}

// Asks the library for the precision formats of a data type and format string, and then looks up
// the names that go with them. Unlike an empty list of ordinary formats, an empty result is a
// failure here: standard output stays empty, with --json too, and whyNone gives the reason on
// standard error.
class PrecisionsCommand final : public Command {
public:
  PrecisionsCommand()
      : Command({
            .name = "precisions",
            .synopsis = "[--json] VALUETYPE[:UNITTYPE] FORMAT",
            .summary = "the precision formats for a data type and its format string",
            .description = "Loads the catalog of the base folder as the host does and prints the precision formats "
                           "that the library offers for a data type whose value has the format string FORMAT: the "
                           "format type of the precision list that the units mode of FORMAT selects, and its "
                           "formats. When there are none, standard error says why.",
            .examples = {"tqfields precisions Double:Distance %lu4", "tqfields precisions --json Double:Angle %au4"},
            .exitStatuses = {{kExitOk, "precision formats were found"},
                             {kExitFailure, "there are none (standard error says why), or the catalog did not load"},
                             {kExitUsage, kWordOrFileTrouble}},
            .json = "{\"dataType\": {\"valueType\": N, \"unitType\": N, \"text\": \"Double/Distance\"}, "
                    "\"formatType\": NAME, \"formatString\": FORMAT, \"precisionFormatType\": NAME, "
                    "\"precisions\": [{\"displayName\": TEXT, \"formatString\": TEXT}...]}; nothing is printed "
                    "when there are none.",
            .rank = 80,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the precision formats as JSON");
    // This argument and FORMAT are both required, so CLI11 refuses a command line without them and
    // run does not test for it.
    app.add_option("VALUETYPE[:UNITTYPE]", dataType_, dataTypeArgumentHelp())->required()->type_name("DATATYPE");
    app.add_option("FORMAT", format_, "a format string in the host's format syntax, such as %lu4")
        ->required()
        ->type_name("FORMAT");
  }

  int run(const GlobalOptions& options) override {
    TqDataType type;
    std::string error;
    // Done before the catalog is loaded, so a wrong data type word costs no load and gives a usage
    // error, not a failure.
    if (!parseDataType(dataType_, type, error)) return usageError(error);
    CatalogSession session(options);
    if (!session.ready()) return session.status();

    const CStdStr formatString(wide(format_));
    FormatInfoList precisions;
    const int count = TqFdUiGetPrecisions(type, formatString, precisions.records);
    // whyNone asks the catalog again, so it has to be called while the session is alive, as it is
    // here.
    if (count == 0) {
      std::fprintf(stderr, "tqfields precisions: no precision formats: %s\n", whyNone(type, formatString).c_str());
      return kExitFailure;
    }
    // Not tested for null: a data type without a record has no precision formats, and that case
    // has returned above. The record may be a generic one, so its dataType can differ from the
    // type asked for.
    const CTqFdUiDataType* record = TqFdUiGetDataType(type);
    // The query above fills in only the formats, so the name of their format type is worked out
    // again from the same two inputs.
    const CStdStr precisionType = GetPrecisionFormatType(record->formatType, formatString);
    if (json_) {
      Json list = Json::array();
      for (const TQFDUI_FORMAT_INFO* info : precisions.records)
        list.push_back({{"displayName", jsonString(info->displayName.view())},
                        {"formatString", jsonString(info->formatString.view())}});
      // dataType describes the record found, while formatString is the argument just as it was
      // typed.
      printJson({{"dataType", dataTypeJson(record->dataType)},
                 {"formatType", jsonString(record->formatType.view())},
                 {"formatString", format_},
                 {"precisionFormatType", jsonString(precisionType.view())},
                 {"precisions", std::move(list)}});
      return kExitOk;
    }
    // The display name is asked for with the type given on the command line, but the pair in
    // brackets is the record's, so a generic record shows up here.
    std::printf("Data type %s (%s), format type %s, format %s: precision format type %s, %d format%s\n",
                utf8(TqFdUiGetDisplayName(type)).c_str(), dataTypeText(record->dataType).c_str(),
                utf8(record->formatType).c_str(), utf8(formatString).c_str(), utf8(precisionType).c_str(), count,
                count == 1 ? "" : "s");
    for (const TQFDUI_FORMAT_INFO* info : precisions.records)
      std::printf("  %-36s %s\n", utf8(info->displayName).c_str(), utf8(info->formatString).c_str());
    return kExitOk;
  }

private:
  bool json_ = false;
  std::string dataType_;
  std::string format_;
};

const Registration<PrecisionsCommand> registration;

}  // namespace
