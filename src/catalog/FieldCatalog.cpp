// CTqFdUiFieldCatalog: loading, categorisation and lookups.
#include <tqfdui/catalog/FieldCatalog.h>

#include <algorithm>
#include <locale>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/lifecycle/ResourceModule.h>
#include <tqhost/base/PathUtil.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/MessageBoxes.h>
#include "catalog/CategoryIndex.h"
#include "catalog/LinearLookups.h"
#include "catalog/LookupIndex.h"
#include "catalog/RecentEntries.h"
#include "catalog/RecordReader.h"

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
void loadList(TqCatalogRead::Reader& reader, TqXmlNode* listElement, TqCatalogRead::Tag recordName, List& list) {
  using Record = typename List::value_type::element_type;
  const int count = GetChildCount(listElement);
  list.reserve(list.size() + static_cast<std::size_t>(count));
  TqXmlNode* child = nullptr;
  for (int i = 0; i < count; ++i) {
    if (!GetItemAtIndex(listElement, i, child) || !reader.is(child, recordName)) continue;
    auto record = std::make_unique<Record>();
    TqCatalogRead::read(reader, *record, child);
    list.push_back(std::move(record));  // within the room reserved
  }
}

// Loading a list element through the exported interface: the list gains its
// new records whole, or none of them when memory runs out.
template <class List>
bool loadListWhole(TqXmlNode* listElement, TqCatalogRead::Tag recordName, List& list) {
  if (!listElement) return false;
  const std::size_t before = list.size();
  try {
    TqCatalogRead::Reader reader;
    loadList(reader, listElement, recordName, list);
    return true;
  } catch (...) {
    list.resize(before);
    return false;
  }
}

// The lists of a catalog, as one load fills them.
struct Lists {
  CTqFdUiFieldCatalog::FieldList& fields;
  CTqFdUiFieldCatalog::CategoryList& categories;
  CTqFdUiFieldCatalog::DataTypeList& dataTypes;
  CTqFdUiFieldCatalog::UnitList& units;
  CTqFdUiFieldCatalog::FormatTypeList& formatTypes;
};

// Reads the lists below the Torquel child of a FieldCatalog element; false
// when there is no Torquel.
bool loadCatalog(TqCatalogRead::Reader& reader, TqXmlNode* catalogElement, const Lists& lists) {
  using TqCatalogRead::Tag;
  TqXmlNode* torquel = reader.child(catalogElement, Tag::Torquel);
  if (!torquel) return false;
  if (TqXmlNode* list = reader.child(torquel, Tag::Fields)) loadList(reader, list, Tag::Field, lists.fields);
  if (TqXmlNode* list = reader.child(torquel, Tag::Categories)) loadList(reader, list, Tag::Category, lists.categories);
  if (TqXmlNode* list = reader.child(torquel, Tag::DataTypes)) loadList(reader, list, Tag::DataType, lists.dataTypes);
  if (TqXmlNode* list = reader.child(torquel, Tag::Units)) loadList(reader, list, Tag::Unit, lists.units);
  if (TqXmlNode* list = reader.child(torquel, Tag::FormatTypes))
    loadList(reader, list, Tag::FormatType, lists.formatTypes);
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

// Records the outcome of a load; never fails (the texts are moved in).
void noteLoad(TQFDUI_LOADRESULT& result, TqFdUiLoadStatus status, TqXmlParseResult& parse) noexcept {
  result.status = status;
  result.parse.status = parse.status;
  result.parse.line = parse.line;
  result.parse.column = parse.column;
  result.parse.description.swap(parse.description);
}

// Tells the user that a load of `file` ran out of memory (string 1003). What
// cannot find memory to be said stays unsaid: a load that failed for want of
// memory must not fail again here.
void tellOutOfMemory(const wchar_t* file) noexcept {
  constexpr unsigned kCatalogOutOfMemory = 1003;
  try {
    CStdStr message;
    message.Fmt(LoadResourceString(kCatalogOutOfMemory, 1), file);
    AfxMessageBox(message, MB_OK, 0);
  } catch (...) {}
}

// Releases the root element of a parsed catalog file when loading ends.
struct RootGuard {
  TqXmlNode* root = nullptr;
  RootGuard() = default;
  RootGuard(const RootGuard&) = delete;
  RootGuard& operator=(const RootGuard&) = delete;
  ~RootGuard() { release(); }
  void release() noexcept {
    ReleaseDOMDocument(root);
    root = nullptr;
  }
};

}  // namespace

CTqFdUiFieldCatalog::CTqFdUiFieldCatalog() = default;

CTqFdUiFieldCatalog::~CTqFdUiFieldCatalog() { Reset(); }

// Loading --------------------------------------------------------------------

bool CTqFdUiFieldCatalog::Load(const wchar_t* file) {
  TqXmlParseResult parse;
  try {
    if (!file) {
      noteLoad(loadResult_, TqFdUiLoadStatus::NoFile, parse);
      return false;
    }
    // PathFileExists also says no when memory runs out as it converts the
    // path. The path converted here first, a second no, and a path that this
    // side cannot convert again tell an absent file from memory that ran out
    // (a conversion that fails throws).
    (void)TqUt::toUtf8(file);
    if (!PathFileExists(file) && !PathFileExists(file)) {
      (void)TqUt::toUtf8(file);
      noteLoad(loadResult_, TqFdUiLoadStatus::NoFile, parse);
      return false;
    }
    RootGuard guard;
    if (!TqCatalogXml::OpenCatalog(file, guard.root, parse)) {
      const bool outOfMemory = parse.status == TqXmlStatus::OutOfMemory;
      noteLoad(loadResult_,
               outOfMemory                       ? TqFdUiLoadStatus::OutOfMemory
               : parse.status == TqXmlStatus::Ok ? TqFdUiLoadStatus::NoFieldCatalog
                                                 : TqFdUiLoadStatus::NotParsed,
               parse);
      if (outOfMemory) tellOutOfMemory(file);
      return false;
    }
    // The new content is built apart and takes the place of the old one only
    // when it is complete, so a load that fails on the way (out of memory)
    // leaves the catalog as it was.
    CTqFdUiFieldCatalog fresh;
    {
      TqCatalogRead::Reader reader;
      loadCatalog(reader, guard.root,
                  Lists{fresh.fields, fresh.categories, fresh.dataTypes, fresh.units, fresh.formatTypes});
    }
    // The records hold all they need: the tree goes before the categories and
    // the indexes take their memory.
    guard.release();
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
    noteLoad(loadResult_, TqFdUiLoadStatus::Loaded, parse);
    return true;  // the old records go with `fresh`
  } catch (...) {
    parse.description.clear();
    noteLoad(loadResult_, TqFdUiLoadStatus::OutOfMemory, parse);
    if (file) tellOutOfMemory(file);
    return false;
  }
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* catalogElement) {
  if (!catalogElement) return false;
  // Appends to the lists: what a failed read added is taken away again.
  const std::size_t before[] = {fields.size(), categories.size(), dataTypes.size(), units.size(), formatTypes.size()};
  dropLookups();
  try {
    TqCatalogRead::Reader reader;
    return loadCatalog(reader, catalogElement, Lists{fields, categories, dataTypes, units, formatTypes});
  } catch (...) {
    fields.resize(before[0]);
    categories.resize(before[1]);
    dataTypes.resize(before[2]);
    units.resize(before[3]);
    formatTypes.resize(before[4]);
    return false;
  }
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, FieldList& list) {
  return loadListWhole(listElement, TqCatalogRead::Tag::Field, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, CategoryList& list) {
  return loadListWhole(listElement, TqCatalogRead::Tag::Category, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, DataTypeList& list) {
  return loadListWhole(listElement, TqCatalogRead::Tag::DataType, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, UnitList& list) {
  return loadListWhole(listElement, TqCatalogRead::Tag::Unit, list);
}

bool CTqFdUiFieldCatalog::Load(TqXmlNode* listElement, FormatTypeList& list) {
  return loadListWhole(listElement, TqCatalogRead::Tag::FormatType, list);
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
  dropLookups();
  for (auto& category : categories)
    if (category) category->fields.RemoveAll();
  TqCatalogIndex::CategoryIndex index(categories);
  const std::locale locale;
  const TqCatalogIndex::SpaceClass isSpace(std::use_facet<std::ctype<wchar_t>>(locale));
  // Fields that name their categories with the very same text (texts read
  // from a file share their buffer) share its categories: the categories of
  // each text are worked out once and kept, each once, in `known`.
  struct Memo {
    const wchar_t* text = nullptr;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  TqCatalogRead::RecentEntries<Memo, 4096> memos;
  std::vector<CTqFdUiFieldCategory*> known;
  std::vector<CTqFdUiFieldCategory*> found;
  std::unordered_set<CTqFdUiFieldCategory*, CategoryHash> seen;
  for (const auto& field : fields) {
    if (!field) continue;
    const wchar_t* text = field->fieldCategories.c_str();
    const std::uint64_t hash = TqCatalogRead::addressHash(text);
    Memo* memo = memos.find(hash, [&](const Memo& entry) { return entry.text == text; });
    if (!memo) {
      found.clear();
      // The host's splitter, and so every lookup, reads the text up to its first null character.
      TqCatalogIndex::forEachCategoryName(field->fieldCategories.view(), isSpace, [&](std::wstring_view name) {
        if (CTqFdUiFieldCategory* category = index.find(name)) found.push_back(category);
      });
      // A text can name a category twice; it counts once.
      seen.clear();
      const std::size_t start = known.size();
      for (std::size_t i = 0; i < found.size(); ++i) {
        CTqFdUiFieldCategory* category = found[i];
        bool first = found.size() <= 8 ? std::find(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(i),
                                                   category) == found.begin() + static_cast<std::ptrdiff_t>(i)
                                       : seen.insert(category).second;
        if (first) known.push_back(category);
      }
      memo = &memos.add(hash);
      *memo = Memo{text, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(known.size() - start)};
    }
    for (std::uint32_t i = 0; i < memo->count; ++i) known[memo->first + i]->fields.Add(field.get());
  }
  lookups();  // the lookup indexes, built here on the caller's thread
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
