// tqfields precisions: the precision formats that suit a data type with its
// current format string, and why there are none when there are none.
#include <cstdio>
#include <string>

#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/formats/PrecisionFormats.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/database/FormatParser.h>
#include "Commands.h"
#include "FormatTool.h"

namespace {

using TqTool::utf8;

// Why TqFdUiGetPrecisions finds nothing for the data type and format string.
std::string whyNone(const TqDataType& type, const CStdStr& formatString) {
  const CTqFdUiDataType* record = TqFdUiGetDataType(type);
  if (!record) return "the catalog has no data type for " + TqTool::dataTypeText(type);
  std::string dataType =
      "data type " + utf8(TqFdUiGetDisplayName(type)) + " (" + TqTool::dataTypeText(record->dataType) + ")";
  if (record->formatType.IsEmpty()) return dataType + " has no format type";
  int kind = 0;
  int number = 0;
  if (!GetDoubleFormat(record->formatType, formatString, kind, number)) {
    if (!TqFdUiIsPrecisionSupported(record->formatType, L"%lu2"))
      return dataType + ": its format type " + utf8(record->formatType) + " is not a numeric format type";
    TqArray<TQFD_FORMAT*> elements;
    const int parsed = tqdbParseFormat(formatString, elements);
    tqdbDeleteArray(elements);
    if (parsed != TqFdFormatStatus::kOk)
      return "format string '" + utf8(formatString) + "' does not parse: " + utf8(tqdbFormatStatusText(parsed));
    return "format string '" + utf8(formatString) + "' has no units mode";
  }
  CStdStr precisionType = GetPrecisionFormatType(record->formatType, formatString);
  const char* what = kind == TqFdFormatKind::kAngularUnits ? "angular" : "linear";
  if (precisionType.IsEmpty())
    return std::string(what) + " units mode " + std::to_string(number) + " of '" + utf8(formatString) +
           "' has no precision format type";
  return "precision format type " + utf8(precisionType) + " (" + what + " units mode " + std::to_string(number) +
         ") is not in the catalog";
}

}  // namespace

int runPrecisions(const CommandLine& line) {
  if (line.args.size() != 2) {
    std::fprintf(stderr, "usage: tqfields precisions VALUETYPE[:UNITTYPE] FORMAT\n");
    return 2;
  }
  TqDataType type;
  std::string error;
  if (!TqTool::parseDataType(line.args[0], type, error)) {
    std::fprintf(stderr, "tqfields precisions: %s\n", error.c_str());
    return 2;
  }
  TqTool::CatalogSession session(line);
  if (!session.ready()) return session.status();

  const CStdStr formatString(TqTool::wide(line.args[1]));
  CTypedPtrArray<TQFDUI_FORMAT_INFO*> precisions;
  const int count = TqFdUiGetPrecisions(type, formatString, precisions);
  int status = 0;
  if (count == 0) {
    std::fprintf(stderr, "tqfields precisions: no precision formats: %s\n", whyNone(type, formatString).c_str());
    status = 1;
  } else {
    const CTqFdUiDataType* record = TqFdUiGetDataType(type);
    std::printf("Data type %s (%s), format type %s, format %s: precision format type %s, %d format%s\n",
                utf8(TqFdUiGetDisplayName(type)).c_str(), TqTool::dataTypeText(record->dataType).c_str(),
                utf8(record->formatType).c_str(), utf8(formatString).c_str(),
                utf8(GetPrecisionFormatType(record->formatType, formatString)).c_str(), count, count == 1 ? "" : "s");
    for (const TQFDUI_FORMAT_INFO* info : precisions)
      std::printf("  %-36s %s\n", utf8(info->displayName).c_str(), utf8(info->formatString).c_str());
  }
  for (TQFDUI_FORMAT_INFO* info : precisions) delete info;
  return status;
}
