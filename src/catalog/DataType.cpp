// CTqFdUiDataType: a data type of the catalog.
#include <tqfdui/catalog/DataType.h>

#include "catalog/RecordReader.h"

// Copies and loads one data type record; Load replaces the record's content only after a complete
// read.
CTqFdUiDataType::CTqFdUiDataType() = default;

CTqFdUiDataType::~CTqFdUiDataType() = default;

CTqFdUiDataType& CTqFdUiDataType::operator=(const CTqFdUiDataType& other) = default;

bool CTqFdUiDataType::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    // Starts from the present values, so whatever the read does not set is kept, and an exception
    // leaves this record unchanged.
    CTqFdUiDataType loaded(*this);
    TqCatalogRead::read(reader, loaded, node);
    *this = loaded;  // copies of texts cannot fail
  });
}
