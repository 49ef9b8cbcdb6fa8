// Precision and numeric formats.
#include <tqfdui/formats/PrecisionFormats.h>

#include <tqhost/database/FormatParser.h>
#include <tqhost/runtime/SystemVariables.h>
#include "formats/ParsedFormat.h"

namespace {

// Format types whose format strings may carry a units element.
constexpr const wchar_t* kNumericFormatTypes[] = {L"LUnits", L"AUnits", L"Area", L"Point", L"Currency", L"Percentage"};

// Precision format types by linear units mode, 1 to 5.
constexpr const wchar_t* kLinearPrecisions[] = {L"LUPrecScientific", L"LUPrecDecimal", L"LUPrecEngineering",
                                                L"LUPrecArchitectural", L"LUPrecFractional"};
// Precision format types by angular units mode, 0 to 4; mode 0 shares the linear decimal list.
constexpr const wchar_t* kAngularPrecisions[] = {L"LUPrecDecimal", L"AUPrecDegrees", L"AUPrecGrads", L"AUPrecRadians",
                                                 L"AUPrecSurveyor"};

bool isNumericFormatType(const CStdStr& name) {
  for (const wchar_t* numeric : kNumericFormatTypes)
    if (name.CollateNoCase(numeric) == 0) return true;
  return false;
}

bool isUnitsKind(int kind) { return kind == TqFdFormatKind::kLinearUnits || kind == TqFdFormatKind::kAngularUnits; }

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// True when the text ends in an exponent after its full stop, as in "1.5E+10":
// a mantissa digit or full stop, 'e' or 'E', an optional sign, then digits.
bool endsInExponent(const CStdStr& text, int fullStop) {
  // In "1.5E+10" the full stop is at 1 and i runs from 6 back to the sign at 4, then steps to the
  // E at 3; the 5 before it makes the result true.
  int i = text.GetLength() - 1;
  while (i > fullStop && isDigit(text.GetAt(i))) --i;
  if (i == text.GetLength() - 1) return false;  // no digits at the end
  if (i > fullStop && (text.GetAt(i) == L'+' || text.GetAt(i) == L'-')) --i;
  // For "1.50" the digits run back to the full stop itself, so there is no exponent. Passing this
  // test also means that i - 1 is a valid index.
  if (i <= fullStop || (text.GetAt(i) != L'e' && text.GetAt(i) != L'E')) return false;
  wchar_t before = text.GetAt(i - 1);
  return isDigit(before) || before == L'.';
}

}  // namespace

// The first units element in the string decides, and later ones are not looked at. Both outputs
// are zeroed up front, so they are 0 whenever the result is false.
bool GetDoubleFormat(const CStdStr& formatTypeName, const CStdStr& formatString, int& kind, int& number) {
  kind = 0;
  number = 0;
  if (!isNumericFormatType(formatTypeName)) return false;
  if (formatString.IsEmpty()) return false;
  ParsedFormat parsed(formatString);
  for (const TQFD_FORMAT* element : parsed) {
    if (!isUnitsKind(element->kind)) continue;
    kind = element->kind;
    number = element->number;
    return true;
  }
  return false;
}

CStdStr GetPrecisionFormatType(const CStdStr& formatTypeName, const CStdStr& formatString) {
  CStdStr result;
  int kind = 0;
  int number = 0;
  if (!GetDoubleFormat(formatTypeName, formatString, kind, number)) return result;
  // Angular modes count from 0 and index their table directly, while linear modes count from 1 and
  // are shifted down: linear mode 2 reads entry 1, LUPrecDecimal, the same list as angular mode 0.
  // A number outside its table leaves the result empty.
  if (kind == TqFdFormatKind::kAngularUnits && number >= 0 && number <= 4)
    result = kAngularPrecisions[number];
  else if (kind == TqFdFormatKind::kLinearUnits && number >= 1 && number <= 5)
    result = kLinearPrecisions[number - 1];
  return result;
}

// Goes from data type to format type, from there with the format string to a precision type, and
// then lists that type's formats. The final call returns the size of the whole array, so entries
// the caller already had in it are counted too. The early returns of 0 leave the array untouched.
int TqFdUiGetPrecisions(const TqDataType& dataType, const CStdStr& formatString,
                        CTypedPtrArray<TQFDUI_FORMAT_INFO*>& precisions) {
  const CTqFdUiDataType* record = TqFdUiGetDataType(dataType);
  if (!record || record->formatType.IsEmpty()) return 0;
  CStdStr precisionType = GetPrecisionFormatType(record->formatType, formatString);
  if (precisionType.IsEmpty()) return 0;
  return TqFdUiGetFormats(precisionType, precisions);
}

// Tests for a units element of either kind without looking at its number, so true does not promise
// that GetPrecisionFormatType finds a list.
bool TqFdUiIsPrecisionSupported(const wchar_t* formatTypeName, const wchar_t* formatString) {
  if (!formatTypeName) return false;
  if (!isNumericFormatType(CStdStr(formatTypeName))) return false;
  ParsedFormat parsed(formatString ? formatString : L"");
  for (const TQFD_FORMAT* element : parsed)
    if (isUnitsKind(element->kind)) return true;
  return false;
}

bool StripTrailingZero(CStdStr& number) {
  int fullStop = number.Find(L'.');
  // Without a full stop the zeros are significant: "100" must stay "100".
  if (fullStop < 0) return true;
  // Trimming would otherwise eat into the exponent and turn "1.5E+10" into "1.5E+1".
  if (endsInExponent(number, fullStop)) return true;
  // Zeros go before the full stop, so "2.500" becomes "2.5" and "3.00" passes through "3." to "3".
  number.TrimRight(L'0');
  number.TrimRight(L'.');
  return true;
}

int GetLunits() {
  TqResBuf value;
  if (tqedGetVar(L"LUNITS", &value) != RTNORM) return 0;
  // The result buffer is a union, so the type is checked before the integer is read. The 0 given
  // on failure lies outside the linear modes 1 to 5 used above.
  if (value.restype != RTSHORT) return 0;
  return value.resval.rint;
}
