// Format info.
#include "formats/FormatInfo.h"

#include "database/FormatParser.h"
#include "formats/ParsedFormat.h"

namespace {

// The text that stands for the system's own separator.
constexpr const wchar_t* kSystemSeparator = L"System";

}  // namespace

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
