// CTqFdUiField: one kind of field of the catalog.
#include <tqfdui/catalog/Field.h>

#include <tqhost/base/StringUtil.h>
#include "catalog/RecordReader.h"

// Copies and loads one field record, and matches a list of such records against evaluator
// identifiers. Load fills a separate copy and assigns it at the end; the matching is left to
// TqCatalogMatch::matchFields.
CTqFdUiField::CTqFdUiField() = default;

// The copy is made first and fieldId replaced after it, so evalId still comes from the other
// record.
CTqFdUiField::CTqFdUiField(unsigned id, const CTqFdUiField& other) : CTqFdUiField(other) { fieldId = id; }

CTqFdUiField::~CTqFdUiField() = default;

CTqFdUiField& CTqFdUiField::operator=(const CTqFdUiField& other) {
  if (this == &other) return *this;
  fieldId = other.fieldId;
  evalId = other.evalId;
  name = other.name;
  fieldType = other.fieldType;
  displayName = other.displayName;
  fieldCode = other.fieldCode;
  fieldFormatType = other.fieldFormatType;
  fieldFormat = other.fieldFormat;
  fieldCategories = other.fieldCategories;
  optionDialogClass = other.optionDialogClass;
  evalOption = other.evalOption;
  visible = other.visible;
  return *this;
}

bool CTqFdUiField::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    // A copy of the present values, so an exception while reading cannot leave this record half
    // changed.
    CTqFdUiField loaded(*this);
    TqCatalogRead::read(reader, loaded, node);
    *this = loaded;  // copies of texts cannot fail
  });
}

int GetFieldsWithMatchingEvaluatorIds(const CStdContainer<CStdStr>* identifiers,
                                      const CTypedPtrArray<CTqFdUiField*>& fields,
                                      CTypedPtrArray<CTqFdUiField*>* result, signed char testOnly) {
  // The array already holds plain pointers, so the accessor hands each element on as it is.
  return TqCatalogMatch::matchFields(
      identifiers, fields.begin(), fields.end(), [](CTqFdUiField* field) { return field; }, result, testOnly);
}
