// CTqFdUiFieldCategory: a named group of catalog fields.
#include <tqfdui/catalog/FieldCategory.h>

#include <tqhost/base/StringUtil.h>
#include "catalog/RecordReader.h"

// Keeps a category's id, texts and visibility beside a list of field pointers that it searches.
// Assigning and loading replace the id, texts and visibility but leave the list alone, so a
// category read again keeps its fields. Searches by identifiers share one matcher, while those by
// pointer or name walk the list in order.
CTqFdUiFieldCategory::CTqFdUiFieldCategory() = default;

CTqFdUiFieldCategory::CTqFdUiFieldCategory(unsigned id, const CTqFdUiFieldCategory& other)
    : CObject(other), catId(id), name(other.name), displayName(other.displayName), visible(other.visible) {}

CTqFdUiFieldCategory::~CTqFdUiFieldCategory() = default;

CTqFdUiFieldCategory& CTqFdUiFieldCategory::operator=(const CTqFdUiFieldCategory& other) {
  if (this == &other) return *this;
  catId = other.catId;
  name = other.name;
  displayName = other.displayName;
  visible = other.visible;
  return *this;
}

bool CTqFdUiFieldCategory::Set(unsigned id, const wchar_t* newName, const wchar_t* newDisplayName, int newVisible) {
  catId = id;
  // A null text keeps the present one, while the id and visibility are replaced regardless.
  if (newName) name = newName;
  if (newDisplayName) displayName.SetText(newDisplayName);
  visible = newVisible;
  return true;
}

bool CTqFdUiFieldCategory::Load(TqXmlNode* node) {
  return TqCatalogRead::loadGuarded(node, [&](TqCatalogRead::Reader& reader) {
    // The read works on a copy, so if it throws, this category keeps its old values.
    CTqFdUiFieldCategory loaded(catId, *this);  // the member list stays here
    TqCatalogRead::read(reader, loaded, node);
    *this = loaded;  // copies of texts cannot fail
  });
}

// Compares addresses, so an equal copy of a listed field gives -1.
int CTqFdUiFieldCategory::GetFieldIndex(const CTqFdUiField* field) const {
  for (int i = 0; i < fields.GetSize(); ++i)
    if (fields[i] == field) return i;
  return -1;
}

bool CTqFdUiFieldCategory::HasField(const CStdContainer<CStdStr>& identifiers) const {
  return GetFieldsWithMatchingEvaluatorIds(&identifiers, fields, nullptr, 1) != 0;
}

int CTqFdUiFieldCategory::GetField(const CStdContainer<CStdStr>& identifiers, CTypedPtrArray<CTqFdUiField*>* result,
                                   signed char testOnly) const {
  return GetFieldsWithMatchingEvaluatorIds(&identifiers, fields, result, testOnly);
}

int CTqFdUiFieldCategory::GetField(const CStdContainer<CStdStr>& identifiers,
                                   CTypedPtrArray<CTqFdUiField*>& result) const {
  return GetFieldsWithMatchingEvaluatorIds(&identifiers, fields, &result, 0);
}

CTqFdUiField* CTqFdUiFieldCategory::GetField(const wchar_t* fieldName) const {
  if (!fieldName) return nullptr;
  // Null entries are passed over; of names differing only in case, the first listed wins.
  for (CTqFdUiField* field : fields)
    if (field && field->name.CollateNoCase(fieldName) == 0) return field;
  return nullptr;
}
