// Unit types: the exported unit list, and the unit type of a numeric value found
// from the unit text of its format string.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/base/TqDataType.h>

// The catalog's unit list: one TqUnit per catalog unit, in catalog order, built
// on the first call after each catalog load and returned unchanged while it holds
// an entry (so a catalog without units rebuilds its empty list at every call).
// The list and its entries belong to the catalog and go when the catalog deletes
// its units (reset, reload, unload); callers neither change nor delete them, nor
// keep them across a reload. Never null.
TQFD_C_API const TqArray<TqUnit*>* TqFdUiGetUnits();

// The unit type bits of the first catalog unit whose name equals the text with
// its surrounding blanks removed, case ignored (each character lowered in the
// classic locale); the names are compared as stored. 0 for a null text or when no
// unit has that name.
TQFD_API int FindUnitType(const wchar_t* unitText);

// The unit type of a numeric value: the data type's own unit type when the
// format string is null, or when the value type is not Double (2) or the unit
// type is not 0. Otherwise the unit that the format string's first prefix and
// suffix element names: FindUnitType of its one non-empty text (prefix or
// suffix); 0 when both or neither are set, when no such element exists, or when
// the format string does not parse.
TQFD_API int TqFdUiFindUnitType(const TqDataType& dataType, const wchar_t* formatString);
