// Data type and format queries: the catalog's data types and the formats of a
// data type or format type, copied into records that belong to the caller.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/catalog/DataType.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/TqDataType.h>

// One entry of the data type list. Made with new by the query; the caller deletes it.
struct TQFDUI_DATATYPE_INFO {
  CStdStr displayName;  // the data type's display text, resolved
  TqDataType dataType;  // the pair that identifies the data type in the catalog
};

// One entry of a format list. Made with new by the query; the caller deletes it.
struct TQFDUI_FORMAT_INFO {
  CStdStr displayName;   // the format's display text, resolved
  CStdStr formatString;  // the format string, resolved
  CStdStr version;       // the format's version attribute, possibly empty
};

// The queries read the catalog that the field manager owns at each call and keep
// nothing. A list query appends one new record per entry after those already in
// the caller's array (never clearing or shortening it); each record is then the
// caller's to delete.

// Appends one record per catalog data type, in catalog order, and returns the
// array's size afterwards (the size as passed in for an empty catalog).
TQFD_API int TqFdUiGetDataTypes(CTypedPtrArray<TQFDUI_DATATYPE_INFO*>& dataTypes);

// The formats of the data type's format type (the data type found as
// TqFdUiGetDataType finds it): the array's size afterwards, or 0, with nothing
// appended, when no data type is found or its format type name is empty or
// names no format type.
TQFD_API int TqFdUiGetFormats(const TqDataType& dataType, CTypedPtrArray<TQFDUI_FORMAT_INFO*>& formats);

// Appends one record per format entry of the format type with that name (case
// ignored), in catalog order, and returns the array's size afterwards, so a
// format type without formats gives the size as passed in. 0, with nothing
// appended, when no format type has that name, whatever the array holds.
TQFD_API int TqFdUiGetFormats(const CStdStr& formatTypeName, CTypedPtrArray<TQFDUI_FORMAT_INFO*>& formats);

// The catalog's data type for the pair: the one whose value type and unit type
// both match, else the last with that value type and unit type 0; null when
// there is none. Owned by the catalog, valid until it is reloaded or reset.
TQFD_API CTqFdUiDataType* TqFdUiGetDataType(const TqDataType& dataType);

// The format type name of the pair's data type; empty when the value type is 0
// (without looking anything up) or no data type is found.
TQFD_API CStdStr TqFdUiGetFormatType(const TqDataType& dataType);

// The resolved display text of the pair's data type; empty when none is found.
TQFD_API CStdStr TqFdUiGetDisplayName(const TqDataType& dataType);
