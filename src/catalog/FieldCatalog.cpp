// CTqFdUiFieldCatalog: loading, categorisation and lookups.
#include <tqfdui/catalog/FieldCatalog.h>

#include <algorithm>
#include <locale>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/base/StringUtil.h>
#include "catalog/CategoryIndex.h"
#include "catalog/LinearLookups.h"
#include "catalog/LookupIndex.h"

namespace {

// Hashes category pointers; a type of this file, so that the set's code stays inside the library.
struct CategoryHash {
  std::size_t operator()(const CTqFdUiFieldCategory* category) const noexcept {
    return std::hash<const void*>()(category);
  }
};

// Reads every child of a list element that is named as the list's record, in
// document order, into new records appended to the list.
template <class List>
bool loadList(TqXmlNode* listElement, const wchar_t* recordName, List& list) {
  using Record = typename List::value_type::element_type;
  if (!listElement) return false;
  TqXmlNode* children = nullptr;
  GetChildNodes(listElement, children);
  const int count = GetChildCount(children);
  list.reserve(list.size() + static_cast<std::size_t>(count));
  const TqCFTempString wanted(recordName);
  for (int i = 0; i < count; ++i) {
    TqXmlNode* child = nullptr;
    if (!GetItemAtIndex(children, i, child) || !TqCatalogXml::IsElementNamed(child, wanted.ref())) continue;
    auto record = std::make_unique<Record>();
    if (record->Load(child)) list.push_back(std::move(record));
  }
  return true;
}

// Runs a lookup; an exception on the way (out of memory while keying the
// question) gives the answer of a failed lookup instead of leaving the library.
template <class Result, class Lookup>
Result answer(Result failed, Lookup&& lookup) noexcept {
  try {
    return lookup();
  } catch (...) {
    return failed;
  }
}

// Releases the root element of a parsed catalog file when loading ends.
struct RootGuard {
  TqXmlNode* root = nullptr;
  ~RootGuard() { ReleaseDOMDocument(root); }
};

}  // namespace

CTqFdUiFieldCatalog::CTqFdUiFieldCatalog() = default;

CTqFdUiFieldCatalog::~CTqFdUiFieldCatalog() { Reset(); }

// Loading --------------------------------------------------------------------

bool CTqFdUiFieldCatalog::Load(const wchar_t* file) {
  if (!file || !PathFileExists(file)) return false;
  try {
    RootGuard guard;
    if (!CreateDOMDocument(file, guard.root)) return false;
    // The new content is built apart and takes the place of the old one only
    // when it is complete, so a load that fails on the way (out of memory)
    // leaves the catalog as it was.
    CTqFdUiFieldCatalog fresh;
    fresh.Load(guard.root);
    fresh.path = file;
    fresh.Categorize();
    // Swaps cannot fail: the catalog takes the new content whole.
    std::swap(path, fresh.path);
    fields.swap(fresh.fields);
    categories.swap(fresh.categories);
    dataTypes.swap(fresh.dataTypes);
    units.swap(fresh.units);
    std::swap(unitList, fresh.unitList);
    formatTypes.swap(fresh.formatTypes);
    lookups_.swap(fresh.lookups_);
    return true;  // the old records go with `fresh`
  } catch (...) {
    return false;
  }
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* catalogElement) {
  if (!catalogElement) return false;
  TqXmlNode* torquel = GetChildTree(catalogElement, XMLTAG_TORQUEL);
  if (!torquel) return false;
  dropLookups();
  TqXmlNode* list = nullptr;
  if (GetChildNode(torquel, XMLTAG_FIELDS, &list)) Load(list, fields);
  if (GetChildNode(torquel, XMLTAG_CATEGORIES, &list)) Load(list, categories);
  if (GetChildNode(torquel, XMLTAG_DATATYPES, &list)) Load(list, dataTypes);
  if (GetChildNode(torquel, XMLTAG_UNITS, &list)) Load(list, units);
  if (GetChildNode(torquel, XMLTAG_FORMATTYPES, &list)) Load(list, formatTypes);
  return true;
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, FieldList& list) {
  return loadList(listElement, XMLTAG_FIELD, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, CategoryList& list) {
  return loadList(listElement, XMLTAG_CATEGORY, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, DataTypeList& list) {
  return loadList(listElement, XMLTAG_DATATYPE, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, UnitList& list) {
  return loadList(listElement, XMLTAG_UNIT, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, FormatTypeList& list) {
  return loadList(listElement, XMLTAG_FORMATTYPE, list);
}

bool CTqFdUiFieldCatalog::Reset() {
  DeleteFields();
  DeleteCategories();
  DeleteDataTypes();
  DeleteUnits();
  DeleteFormatTypes();
  return true;
}

bool CTqFdUiFieldCatalog::DeleteFields() {
  for (auto& category : categories)
    if (category) category->fields.RemoveAll();
  fields.clear();
  dropLookups();
  return true;
}

bool CTqFdUiFieldCatalog::DeleteCategories() {
  categories.clear();
  dropLookups();
  return true;
}

bool CTqFdUiFieldCatalog::DeleteDataTypes() {
  dataTypes.clear();
  dropLookups();
  return true;
}

bool CTqFdUiFieldCatalog::DeleteUnits() {
  units.clear();
  for (TqUnit* unit : unitList) delete unit;
  unitList.setLogicalLength(0);
  dropLookups();
  return true;
}

bool CTqFdUiFieldCatalog::DeleteFormatTypes() {
  formatTypes.clear();
  dropLookups();
  return true;
}

// Categorisation -------------------------------------------------------------

bool CTqFdUiFieldCatalog::Categorize() {
  for (auto& category : categories)
    if (category) category->fields.RemoveAll();
  TqCatalogIndex::CategoryIndex index(categories);
  const std::locale locale;
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
  std::vector<CTqFdUiFieldCategory*> found;
  std::unordered_set<CTqFdUiFieldCategory*, CategoryHash> seen;
  for (const auto& field : fields) {
    if (!field) continue;
    found.clear();
    TqCatalogIndex::forEachCategoryName(field->fieldCategories.view(), ctype, [&](std::wstring_view name) {
      if (CTqFdUiFieldCategory* category = index.find(name)) found.push_back(category);
    });
    // The member lists were emptied above and every field is visited once, so
    // a field can only meet a category twice through its own list of names.
    seen.clear();
    for (std::size_t i = 0; i < found.size(); ++i) {
      CTqFdUiFieldCategory* category = found[i];
      bool first = found.size() <= 8 ? std::find(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(i),
                                                 category) == found.begin() + static_cast<std::ptrdiff_t>(i)
                                     : seen.insert(category).second;
      if (first) category->fields.Add(field.get());
    }
  }
  dropLookups();
  lookups();
  return true;
}

bool CTqFdUiFieldCatalog::Categorize(CTqFdUiField* field) {
  if (!field) return true;
  CTypedPtrArray<CTqFdUiFieldCategory*> found;
  GetCategory(field, found);
  for (CTqFdUiFieldCategory* category : found)
    if (category->GetFieldIndex(field) < 0) category->fields.Add(field);
  return true;
}

// Lookup indexes --------------------------------------------------------------

TqCatalogIndex::LookupIndex* CTqFdUiFieldCatalog::lookups() const {
  if (lookups_ && lookups_->describes(*this)) return lookups_.get();
  lookups_.reset();
  try {
    lookups_ = std::make_unique<TqCatalogIndex::LookupIndex>(*this);
  } catch (...) {
    // Out of memory: the lookups walk the lists until an index can be built.
  }
  return lookups_.get();
}

void CTqFdUiFieldCatalog::dropLookups() noexcept { lookups_.reset(); }

// Queries --------------------------------------------------------------------

CTqFdUiField* CTqFdUiFieldCatalog::GetField(unsigned fieldId) const {
  return answer<CTqFdUiField*>(nullptr, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    return index ? index->fieldById(*this, fieldId) : TqCatalogLinear::fieldById(*this, fieldId);
  });
}

bool CTqFdUiFieldCatalog::GetField(unsigned fieldId, CTqFdUiField*& out) const {
  out = nullptr;
  out = GetField(fieldId);
  return out != nullptr;
}

bool CTqFdUiFieldCatalog::GetField(const wchar_t* text, CTqFdUiField** field, CTqFdUiFieldCategory** category,
                                   signed char byName) const {
  if (!field) return false;
  *field = nullptr;
  if (category) *category = nullptr;
  if (!text || !*text || fields.empty()) return false;
  CTqFdUiField* found = answer<CTqFdUiField*>(nullptr, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    if (!index) return TqCatalogLinear::fieldByText(*this, text, byName != 0);
    return byName ? index->fieldByName(*this, text) : index->fieldByCode(*this, text);
  });
  if (!found) return false;
  *field = found;
  if (category) {
    *category = answer<CTqFdUiFieldCategory*>(nullptr, [&] {
      CTypedPtrArray<CTqFdUiFieldCategory*> categoriesFound;
      GetCategory(found, categoriesFound);
      return TqCatalogLinear::chooseCategory(categoriesFound, true);
    });
  }
  return true;
}

int CTqFdUiFieldCatalog::GetField(const CStdContainer<CStdStr>* identifiers,
                                  CTypedPtrArray<CTqFdUiField*>& result) const {
  if (identifiers)
    return TqCatalogMatch::matchFields(
        identifiers, fields.begin(), fields.end(), [](const std::unique_ptr<CTqFdUiField>& f) { return f.get(); },
        &result, 0);
  for (const auto& field : fields)
    if (field) result.Add(field.get());
  return 0;
}

CTqFdUiFieldCategory* CTqFdUiFieldCatalog::GetCategory(unsigned catId) const {
  return answer<CTqFdUiFieldCategory*>(nullptr, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    return index ? index->categoryById(*this, catId) : TqCatalogLinear::categoryById(*this, catId);
  });
}

bool CTqFdUiFieldCatalog::GetCategory(unsigned catId, CTqFdUiFieldCategory*& out) const {
  out = nullptr;
  out = GetCategory(catId);
  return out != nullptr;
}

bool CTqFdUiFieldCatalog::GetCategory(const wchar_t* name, CTqFdUiFieldCategory*& out) const {
  out = nullptr;
  if (!name) return false;
  out = answer<CTqFdUiFieldCategory*>(nullptr, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    return index ? index->categoryByName(*this, name) : TqCatalogLinear::categoryByName(*this, name);
  });
  return out != nullptr;
}

CTqFdUiFieldCategory* CTqFdUiFieldCatalog::GetCategory(const wchar_t* name) const {
  CTqFdUiFieldCategory* out = nullptr;
  GetCategory(name, out);
  return out;
}

int CTqFdUiFieldCatalog::GetCategory(const CTqFdUiField* field, CTypedPtrArray<CTqFdUiFieldCategory*>& result) const {
  if (!field) return 0;
  return answer(0, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    return index ? index->categoriesOfField(*this, *field, result)
                 : TqCatalogLinear::categoriesOfField(*this, *field, result);
  });
}

int CTqFdUiFieldCatalog::GetCategory(const CStdContainer<CStdStr>& identifiers,
                                     CTypedPtrArray<CTqFdUiFieldCategory*>& result) const {
  int count = 0;
  for (const auto& category : categories) {
    if (!category || !category->HasField(identifiers)) continue;
    result.Add(category.get());
    ++count;
  }
  return count;
}

CTqFdUiFieldCategory* CTqFdUiFieldCatalog::GetCategoryOfField(unsigned fieldId) const {
  if (fieldId == kTqNoCategoryId) return nullptr;
  CTqFdUiField* field = GetField(fieldId);
  if (!field) return nullptr;
  return answer<CTqFdUiFieldCategory*>(nullptr, [&] {
    CTypedPtrArray<CTqFdUiFieldCategory*> found;
    GetCategory(field, found);
    return TqCatalogLinear::chooseCategory(found, false);
  });
}

CTqFdUiFieldFormatType* CTqFdUiFieldCatalog::GetFormatType(const wchar_t* name) const {
  if (!name) return nullptr;
  for (const auto& formatType : formatTypes)
    if (formatType && formatType->name.CollateNoCase(name) == 0) return formatType.get();
  return nullptr;
}

bool CTqFdUiFieldCatalog::GetFormatType(const CTqFdUiField* field, const CTqFdUiFieldFormatType*& out) const {
  out = field ? GetFormatType(field->fieldFormatType) : nullptr;
  return out != nullptr;
}

CTqFdUiDataType* CTqFdUiFieldCatalog::GetDataType(const TqDataType& type) const {
  return answer<CTqFdUiDataType*>(nullptr, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    return index ? index->dataType(*this, type) : TqCatalogLinear::dataType(*this, type);
  });
}

CTqFdUiUnit* CTqFdUiFieldCatalog::GetUnit(const wchar_t* name) const {
  if (!name) return nullptr;
  return answer<CTqFdUiUnit*>(nullptr, [&] {
    TqCatalogIndex::LookupIndex* index = lookups();
    return index ? index->unitByName(*this, name) : TqCatalogLinear::unitByName(*this, name);
  });
}
