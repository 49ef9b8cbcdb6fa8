// Precision and numeric formats: the units mode of a numeric format string, the
// precision format type that goes with it, trailing zeros and the linear units setting.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/TqDataType.h>

// Finds the first units element of a numeric format string: `kind` gets 0x400
// (linear) or 0x800 (angular) and `number` the units mode, and the result is
// true. Both outputs are 0 and the result is false when the format type name is
// none of "LUnits", "AUnits", "Area", "Point", "Currency" and "Percentage" (in any
// case), when the format string is empty or malformed, or when it has no units element.
TQFD_API bool GetDoubleFormat(const CStdStr& formatTypeName, const CStdStr& formatString, int& kind, int& number);

// The name of the catalog format type that lists the precision formats for the
// units mode of the format string: linear modes 1 to 5 give "LUPrecScientific",
// "LUPrecDecimal", "LUPrecEngineering", "LUPrecArchitectural", "LUPrecFractional";
// angular modes 0 to 4 give "LUPrecDecimal", "AUPrecDegrees", "AUPrecGrads",
// "AUPrecRadians", "AUPrecSurveyor". Empty when GetDoubleFormat finds nothing or
// the mode lies outside its table.
TQFD_API CStdStr GetPrecisionFormatType(const CStdStr& formatTypeName, const CStdStr& formatString);

// Appends the precision formats that suit the data type with its current format
// string: those of the precision format type that GetPrecisionFormatType gives
// for the data type's format type name and the format string, one new record
// each for the caller to delete, as TqFdUiGetFormats does. Returns the array's
// size afterwards, or 0 with nothing appended when the catalog has no data type
// for the pair, the data type has no format type, the format string has no units
// mode in the tables, or the catalog lacks that precision format type.
TQFD_API int TqFdUiGetPrecisions(const TqDataType& dataType, const CStdStr& formatString,
                                 CTypedPtrArray<TQFDUI_FORMAT_INFO*>& precisions);

// True when the format type name is one of the six numeric format types (in any
// case) and the format string has a linear or angular units element. False for a
// null name; a null format string counts as empty and gives false.
TQFD_API bool TqFdUiIsPrecisionSupported(const wchar_t* formatTypeName, const wchar_t* formatString);

// Removes the trailing zeros of the fraction, and then a full stop left at the
// end, from number text that has a full stop ("12.500" to "12.5", "12.000" to
// "12", ".000" to ""). Text without a full stop is left as it is, and so is text
// that ends in an exponent ("1.0E+10"), whose last zeros are not a fraction's.
// Always returns true.
TQFD_API bool StripTrailingZero(CStdStr& number);

// The host's "LUNITS" system variable, its 16-bit value widened with its sign;
// 0 when the host refuses the read.
TQFD_API int GetLunits();
