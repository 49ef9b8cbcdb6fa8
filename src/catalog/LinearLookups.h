// The catalog's lookups as plain walks over its lists in file order: the
// reference that the indexed lookups answer like, and what the catalog falls
// back on when an index cannot be built. Internal to the library (and its
// tests and benchmarks).
#pragma once

#include <algorithm>
#include <string_view>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/StringUtil.h>

namespace TqCatalogLinear {

// Delimiters and splitter option of a field's category names: each "," and ";"
// separates; pieces are trimmed, unquoted, and empty ones dropped.
inline constexpr const wchar_t* kCategoryDelimiters = L",;";
inline constexpr int kCategorySplit = 15;

// The first field with that fieldId, or null.
inline CTqFdUiField* fieldById(const CTqFdUiFieldCatalog& catalog, unsigned fieldId) {
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    if (field && field->fieldId == fieldId) return field;
  }
  return nullptr;
}

// The first field whose name (byName) or code text equals `text` by the
// case-insensitive collation, or null. The walk resolves the code of every
// field it passes, and the resolution stays in the record.
inline CTqFdUiField* fieldByText(const CTqFdUiFieldCatalog& catalog, const wchar_t* text, bool byName) {
  for (int i = 0; i < catalog.GetFieldCount(); ++i) {
    CTqFdUiField* field = catalog.GetFieldAt(i);
    if (!field) continue;
    const CStdStr* value = &field->name;
    if (!byName) {
      field->fieldCode.LoadFromResource(nullptr);
      value = &field->fieldCode.GetText();
    }
    if (value->CollateNoCase(text) == 0) return field;
  }
  return nullptr;
}

// The first category with that catId, or null.
inline CTqFdUiFieldCategory* categoryById(const CTqFdUiFieldCatalog& catalog, unsigned catId) {
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog.GetCategoryAt(i);
    if (category && category->catId == catId) return category;
  }
  return nullptr;
}

// The first category whose name equals `name` by the case-insensitive
// collation, or null.
inline CTqFdUiFieldCategory* categoryByName(const CTqFdUiFieldCatalog& catalog, const wchar_t* name) {
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* category = catalog.GetCategoryAt(i);
    if (category && category->name.CollateNoCase(name) == 0) return category;
  }
  return nullptr;
}

// Appends the category of each name of the field's FieldCategories, as the
// host's splitter cuts them, and returns how many were appended.
inline int categoriesOfField(const CTqFdUiFieldCatalog& catalog, const CTqFdUiField& field,
                             CTypedPtrArray<CTqFdUiFieldCategory*>& result) {
  CStdContainer<CStdStr> names;
  TqUt::ParseDelimitedString(field.fieldCategories, kCategoryDelimiters, names, kCategorySplit);
  int count = 0;
  for (const CStdStr& name : names) {
    CTqFdUiFieldCategory* category = categoryByName(catalog, name);
    if (!category) continue;
    result.Add(category);
    ++count;
  }
  return count;
}

// The category that stands for a field among the categories found for it (a
// category named more than once counting once): its one category; of several,
// the first whose catId is not 4294967295, else (firstOfAll) the first of all,
// or null. Shared by the indexed lookups and the walks.
inline CTqFdUiFieldCategory* chooseCategory(const CTypedPtrArray<CTqFdUiFieldCategory*>& found, bool firstOfAll) {
  if (found.GetSize() == 0) return nullptr;
  CTqFdUiFieldCategory* first = found[0];
  if (std::all_of(found.begin(), found.end(), [&](const CTqFdUiFieldCategory* c) { return c == first; })) return first;
  for (CTqFdUiFieldCategory* category : found)
    if (category->catId != kTqNoCategoryId) return category;
  return firstOfAll ? first : nullptr;
}

// The category of the first field with that fieldId (chooseCategory without
// the first of all); null for the id 4294967295 or an unknown field.
inline CTqFdUiFieldCategory* categoryOfField(const CTqFdUiFieldCatalog& catalog, unsigned fieldId) {
  if (fieldId == kTqNoCategoryId) return nullptr;
  CTqFdUiField* field = fieldById(catalog, fieldId);
  if (!field) return nullptr;
  CTypedPtrArray<CTqFdUiFieldCategory*> found;
  categoriesOfField(catalog, *field, found);
  return chooseCategory(found, false);
}

// The first data type with both values of the pair; else the last one of the
// same value type whose unit type is 0; else null.
inline CTqFdUiDataType* dataType(const CTqFdUiFieldCatalog& catalog, const TqDataType& type) {
  CTqFdUiDataType* generic = nullptr;
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) {
    CTqFdUiDataType* record = catalog.GetDataTypeAt(i);
    if (!record || record->dataType.valueType != type.valueType) continue;
    if (record->dataType.unitType == type.unitType) return record;
    if (record->dataType.unitType == 0) generic = record;
  }
  return generic;
}

// The first unit whose name, as stored, equals `name` with each character
// lowered in the classic locale, or null.
inline CTqFdUiUnit* unitByName(const CTqFdUiFieldCatalog& catalog, const wchar_t* name) {
  for (int i = 0; i < catalog.GetUnitCount(); ++i) {
    CTqFdUiUnit* unit = catalog.GetUnitAt(i);
    if (unit && CStdStr(unit->name.str()).CompareNoCase(name) == 0) return unit;
  }
  return nullptr;
}

}  // namespace TqCatalogLinear
