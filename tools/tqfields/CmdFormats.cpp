// tqfields formats: the formats that a caller offers for a data type or a format
// type, each with the text the list shows and its format string.
#include <cstdio>
#include <memory>
#include <string>

#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/formats/FormatInfo.h>
#include "Commands.h"
#include "FormatTool.h"

namespace {

using TqTool::utf8;

constexpr const char* kUsage = "usage: tqfields formats VALUETYPE[:UNITTYPE] | --format-type NAME\n";

// The caller's records, deleted with the list as a caller deletes them.
struct FormatList {
  FormatList() = default;
  FormatList(const FormatList&) = delete;
  FormatList& operator=(const FormatList&) = delete;
  ~FormatList() {
    for (TQFDUI_FORMAT_INFO* info : records) delete info;
  }
  CTypedPtrArray<TQFDUI_FORMAT_INFO*> records;
};

// What the list shows for a record: its display name, or for dates today's date
// in that picture, as a caller that holds only the record asks for it.
std::string shownName(const TQFDUI_FORMAT_INFO& info, const CStdStr& formatTypeName) {
  TQFDUI_FORMAT entry;
  entry.displayName.SetText(info.displayName);
  entry.formatString.SetText(info.formatString);
  entry.version = info.version;
  return utf8(GetFormatDisplayName(&entry, formatTypeName));
}

int printFormats(const CStdStr& formatTypeName, const FormatList& list) {
  if (list.records.IsEmpty()) {
    std::printf("  (no formats)\n");
    return 0;
  }
  for (const TQFDUI_FORMAT_INFO* info : list.records) {
    const std::string shown = shownName(*info, formatTypeName);
    const std::string code = utf8(info->formatString);
    std::printf("  %-36s %s", shown.c_str(), code.empty() ? "(empty)" : code.c_str());
    if (!info->version.IsEmpty()) std::printf("  (version %s)", utf8(info->version).c_str());
    std::printf("\n");
  }
  return 0;
}

int formatsOfFormatType(const std::string& name) {
  CStdStr formatTypeName(TqTool::wide(name));
  const CTqFdUiFieldFormatType* formatType = TqFdUiGetFieldCatalog()->GetFormatType(formatTypeName);
  if (!formatType) {
    std::fprintf(stderr, "tqfields formats: the catalog has no format type '%s'\n", name.c_str());
    return 1;
  }
  FormatList list;
  TqFdUiGetFormats(formatTypeName, list.records);
  std::printf("Format type %s: %d format%s\n", utf8(formatType->name).c_str(), list.records.GetSize(),
              list.records.GetSize() == 1 ? "" : "s");
  return printFormats(formatTypeName, list);
}

int formatsOfDataType(const TqDataType& type) {
  const CTqFdUiDataType* record = TqFdUiGetDataType(type);
  if (!record) {
    std::fprintf(stderr, "tqfields formats: the catalog has no data type for %s\n", TqTool::dataTypeText(type).c_str());
    return 1;
  }
  std::string found = "Data type " + utf8(TqFdUiGetDisplayName(type)) + " (" + TqTool::dataTypeText(record->dataType);
  if (!(record->dataType == type)) found += ", for " + TqTool::dataTypeText(type);
  found += ")";
  if (record->formatType.IsEmpty()) {
    std::printf("%s: no format type, no formats\n", found.c_str());
    return 0;
  }
  if (TqFdUiGetFieldCatalog()->GetFormatType(record->formatType) == nullptr) {
    std::printf("%s: format type %s, which the catalog does not define: no formats\n", found.c_str(),
                utf8(record->formatType).c_str());
    return 0;
  }
  FormatList list;
  TqFdUiGetFormats(type, list.records);
  std::printf("%s: format type %s, %d format%s\n", found.c_str(), utf8(record->formatType).c_str(),
              list.records.GetSize(), list.records.GetSize() == 1 ? "" : "s");
  return printFormats(record->formatType, list);
}

}  // namespace

int runFormats(const CommandLine& line) {
  const bool byName = !line.args.empty() && line.args[0] == "--format-type";
  if (byName ? line.args.size() != 2 : line.args.size() != 1) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  TqDataType type;
  std::string error;
  if (!byName && !TqTool::parseDataType(line.args[0], type, error)) {
    std::fprintf(stderr, "tqfields formats: %s\n", error.c_str());
    return 2;
  }
  TqTool::CatalogSession session(line);
  if (!session.ready()) return session.status();
  return byName ? formatsOfFormatType(line.args[1]) : formatsOfDataType(type);
}
