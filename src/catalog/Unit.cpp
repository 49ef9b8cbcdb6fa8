// CTqFdUiUnit: a unit of measure of the catalog.
#include <tqfdui/catalog/Unit.h>

#include "catalog/RecordReader.h"

CTqFdUiUnit::CTqFdUiUnit() = default;

CTqFdUiUnit::~CTqFdUiUnit() = default;

CTqFdUiUnit& CTqFdUiUnit::operator=(const CTqFdUiUnit& other) {
  if (this == &other) return *this;
  name = other.name;
  displayName = other.displayName;
  position = other.position;
  unitType = other.unitType;
  unitFormat = other.unitFormat;
  conversionFactor = other.conversionFactor;
  return *this;
}

bool CTqFdUiUnit::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    // Starting from a copy of this unit, not a blank one, keeps its conversionFactor and
    // displayName when the element gives none; read() sets the other four members in every case.
    CTqFdUiUnit loaded(*this);
    TqCatalogRead::read(reader, loaded, node);
    name.str().swap(loaded.name.str());  // swaps cannot fail
    displayName.str().swap(loaded.displayName.str());
    // Plain numbers follow the swaps, so nothing after read() can stop halfway and leave a mixed
    // unit.
    position = loaded.position;
    unitType = loaded.unitType;
    unitFormat = loaded.unitFormat;
    conversionFactor = loaded.conversionFactor;
  });
}
