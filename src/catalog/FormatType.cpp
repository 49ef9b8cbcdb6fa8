// CTqFdUiFieldFormatType: a named family of formats.
#include <tqfdui/catalog/FormatType.h>

#include <utility>

#include "catalog/RecordReader.h"

// Keeps a name, help text and formats, and loads into a temporary whose contents are swapped in
// once the read returns.
CTqFdUiFieldFormatType::CTqFdUiFieldFormatType() = default;

CTqFdUiFieldFormatType::~CTqFdUiFieldFormatType() { DeleteFormats(); }

bool CTqFdUiFieldFormatType::DeleteFormats() {
  formats.clear();
  return true;
}

bool CTqFdUiFieldFormatType::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    CTqFdUiFieldFormatType loaded;
    // The temporary's format list starts empty, so loaded formats replace the old ones instead of
    // joining them.
    loaded.name = name;
    loaded.helpText = helpText;
    TqCatalogRead::read(reader, loaded, node);
    std::swap(name, loaded.name);  // swaps cannot fail
    std::swap(helpText, loaded.helpText);
    formats.swap(loaded.formats);
  });
}
