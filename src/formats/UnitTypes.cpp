// Unit types.
#include <tqfdui/formats/UnitTypes.h>

#include <memory>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/database/FormatParser.h>
#include "formats/ParsedFormat.h"

namespace {

// The value type Double, the only one whose unit type a format string can tell.
constexpr std::int32_t kDoubleValueType = 2;

// An empty list for the (never expected) case that there is no catalog, so that
// callers are never handed null.
TqArray<TqUnit*>& noUnits() {
  static TqArray<TqUnit*> empty(0, 8);
  return empty;
}

// Fills the empty unit list with a copy of every catalog unit. Out of memory on
// the way leaves the list empty again rather than short.
void buildUnitList(const CTqFdUiFieldCatalog& catalog, TqArray<TqUnit*>& list) {
  try {
    for (int i = 0; i < catalog.GetUnitCount(); ++i) {
      const CTqFdUiUnit* unit = catalog.GetUnitAt(i);
      if (!unit) continue;
      auto entry = std::make_unique<TqUnit>();
      entry->name = unit->name;
      entry->displayName = unit->displayName;
      entry->position = unit->position;
      entry->unitType = unit->unitType;
      entry->unitFormat = unit->unitFormat;
      entry->conversionFactor = unit->conversionFactor;
      list.append(entry.get());
      static_cast<void>(entry.release());  // the list's now
    }
  } catch (...) {
    for (TqUnit* entry : list) delete entry;
    list.setLogicalLength(0);
  }
}

}  // namespace

const TqArray<TqUnit*>* TqFdUiGetUnits() {
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  if (!catalog) return &noUnits();
  TqArray<TqUnit*>& list = catalog->GetUnitList();
  if (list.isEmpty()) buildUnitList(*catalog, list);
  return &list;
}

int FindUnitType(const wchar_t* unitText) {
  if (!unitText) return 0;
  const CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  if (!catalog) return 0;
  try {
    CStdStr text{std::wstring_view(unitText)};
    text.Trim();
    const CTqFdUiUnit* unit = catalog->GetUnit(text);
    return unit ? unit->unitType : 0;
  } catch (...) {
    return 0;  // out of memory while trimming: no unit found
  }
}

int TqFdUiFindUnitType(const TqDataType& dataType, const wchar_t* formatString) {
  if (!formatString) return dataType.unitType;
  if (dataType.valueType != kDoubleValueType || dataType.unitType != 0) return dataType.unitType;
  ParsedFormat parsed(formatString);
  for (const TQFD_FORMAT* element : parsed) {
    if (element->kind != TqFdFormatKind::kPrefixSuffix) continue;
    const wchar_t* prefix = element->texts.length() >= 1 ? element->texts[0].kwszPtr() : L"";
    const wchar_t* suffix = element->texts.length() >= 2 ? element->texts[1].kwszPtr() : L"";
    const bool hasPrefix = *prefix != L'\0';
    const bool hasSuffix = *suffix != L'\0';
    if (hasPrefix == hasSuffix) return 0;
    return FindUnitType(hasPrefix ? prefix : suffix);
  }
  return 0;
}
