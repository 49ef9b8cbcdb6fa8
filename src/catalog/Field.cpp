// CTqFdUiField: one kind of field of the catalog.
#include <tqfdui/catalog/Field.h>

#include <tqhost/base/StringUtil.h>
#include "catalog/RecordReader.h"

// Copies, loads and matches catalog fields; the XML reading and the identifier matching are done
// by shared templates, which this code supplies with a record or a range.
CTqFdUiField::CTqFdUiField() = default;

// The whole field is copied first, then the id is replaced; the other members stay as in `other`.
CTqFdUiField::CTqFdUiField(unsigned id, const CTqFdUiField& other) : CTqFdUiField(other) { fieldId = id; }

CTqFdUiField::~CTqFdUiField() = default;

CTqFdUiField& CTqFdUiField::operator=(const CTqFdUiField& other) = default;

bool CTqFdUiField::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    // Reading goes into a copy, so an exception midway leaves this field unchanged.
    CTqFdUiField loaded(*this);
    TqCatalogRead::read(reader, loaded, node);
    *this = loaded;  // copies of texts cannot fail
  });
}

int GetFieldsWithMatchingEvaluatorIds(const CStdContainer<CStdStr>* identifiers,
                                      const CTypedPtrArray<CTqFdUiField*>& fields,
                                      CTypedPtrArray<CTqFdUiField*>* result, signed char testOnly) {
  return TqCatalogMatch::matchFields(
      identifiers, fields.begin(), fields.end(), [](CTqFdUiField* field) { return field; }, result, testOnly);
}
