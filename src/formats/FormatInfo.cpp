// Format info.
#include <tqfdui/formats/FormatInfo.h>

#include <memory>

#include <tqhost/base/TqString.h>
#include <tqhost/database/DateValue.h>
#include <tqhost/database/FormatParser.h>
#include <tqhost/runtime/HostMemory.h>
#include "formats/ParsedFormat.h"

namespace {

// The format type whose entries are date pictures.
constexpr const wchar_t* kDateFormatType = L"Date";
// The one format string that takes the square-feet suffix, and what it becomes.
constexpr const wchar_t* kSquareFeetBase = L"%lu2";
constexpr const wchar_t* kSquareFeetFormat = L"%lu2%ct4%qf1 SQ. FT.";
// The text that stands for the system's own separator.
constexpr const wchar_t* kSystemSeparator = L"System";

bool isDateFormatType(const CStdStr& name) { return name.CollateNoCase(kDateFormatType) == 0; }

// A text in host memory, given back to the host when it goes.
struct HostBufferRelease {
  void operator()(wchar_t* buffer) const noexcept { tqutDelBuffer(buffer); }
};
using HostBuffer = std::unique_ptr<wchar_t, HostBufferRelease>;

// Today's date and time in a date picture, as the host formats it; empty when
// the host cannot format the picture.
CStdStr todayIn(const CStdStr& picture) {
  CStdStr result;
  const TqValue now(tqdbCurrentLocalTime());
  TqString formatted;
  if (!now.format(picture, formatted)) return result;
  HostBuffer copy(tqutNewString(formatted.kwszPtr()));
  if (copy) result = CStdStr(std::wstring_view(copy.get()));
  return result;
}

}  // namespace

void GetFormatInfo(TQFDUI_FORMAT* entry, CStdStr formatTypeName, CStdStr suffix, CStdStr& displayName,
                   CStdStr& formatString, CStdStr& version) {
  if (!entry) return;
  displayName.Empty();
  formatString.Empty();
  version.Empty();
  entry->displayName.LoadFromResource(nullptr);
  displayName = entry->displayName.GetText();
  entry->formatString.LoadFromResource(nullptr);
  formatString = entry->formatString.GetText();
  version = entry->version;
  if (isDateFormatType(formatTypeName)) return;
  // The square-feet suffix turns the decimal format into the square-feet one and
  // means nothing on any other format string.
  CStdStr squareFeet(kSquareFeetBase);
  squareFeet += suffix;
  if (!suffix.IsEmpty() && formatString.CompareNoCase(kSquareFeetBase) != 0 &&
      squareFeet.CompareNoCase(kSquareFeetFormat) == 0)
    return;
  formatString += suffix;
}

CStdStr GetFormatDisplayName(const TQFDUI_FORMAT* entry, CStdStr formatTypeName) {
  if (!entry) return CStdStr();
  // A copy is resolved, so the caller's entry stays as it was.
  TqUtResString displayName = entry->displayName;
  displayName.LoadFromResource(nullptr);
  if (!isDateFormatType(formatTypeName)) return displayName.GetText();
  return todayIn(displayName.GetText());
}

CStdStr ExtractSeparator(const CStdStr& formatString) {
  CStdStr result;
  ParsedFormat parsed(formatString);
  if (parsed.length() != 1) return result;
  const TQFD_FORMAT& element = parsed.at(0);
  if (element.number == 0) {
    if (!element.texts.isEmpty()) result = element.texts[0].kwszPtr();
  } else if (element.number == 1) {
    result = kSystemSeparator;
  } else {
    result = CStdStr(static_cast<wchar_t>(element.number));
  }
  return result;
}
