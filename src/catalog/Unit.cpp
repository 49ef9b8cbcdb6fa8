// CTqFdUiUnit: a unit of measure of the catalog.
#include <tqfdui/catalog/Unit.h>

#include "catalog/RecordReader.h"

// Loads a unit by way of a copy, so that a failed read leaves the unit as it was.
CTqFdUiUnit::CTqFdUiUnit() = default;

CTqFdUiUnit::~CTqFdUiUnit() = default;

CTqFdUiUnit& CTqFdUiUnit::operator=(const CTqFdUiUnit& other) = default;

bool CTqFdUiUnit::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    // Copied from this unit, not made new, so an absent conversion factor or display name keeps
    // its present value.
    CTqFdUiUnit loaded(*this);
    TqCatalogRead::read(reader, loaded, node);
    name.str().swap(loaded.name.str());  // swaps cannot fail
    displayName.str().swap(loaded.displayName.str());
    position = loaded.position;
    unitType = loaded.unitType;
    unitFormat = loaded.unitFormat;
    conversionFactor = loaded.conversionFactor;
  });
}
