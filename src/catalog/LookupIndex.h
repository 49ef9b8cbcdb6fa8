// LookupIndex: the indexes behind the catalog's lookups (fields by id, name and
// code, categories by id and name, data types, units by name), built from the
// catalog's records and answering exactly what a walk over the lists in file
// order answers. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/base/TqDataType.h>
#include <tqhost/xml/ResourceString.h>
#include "catalog/LookupTable.h"

namespace TqCatalogIndex {

// Texts compared as CStdStr's case-insensitive collation compares them in one
// locale: two texts are the same exactly when CollateNoCase gives 0 for them
// while that locale is the global one, that is when the locale's collation
// keys of their lowered forms are equal. Under the classic collation (code
// point order, as the classic locale and C.UTF-8 have it) the key is the
// lowered text itself, so texts are hashed and compared as they are lowered,
// without making keys. The unit names' rule (each character lowered in the
// classic locale, compared exactly) is the one of a NoCaseKeys of the classic
// locale.
class NoCaseKeys {
public:
  // Names lower Greek's final sigma to sigma, as their comparison does; unit
  // names (`finalSigmaAsSigma` false) keep it.
  explicit NoCaseKeys(const std::locale& locale, bool finalSigmaAsSigma = true);
  // The hash of a text's key.
  std::uint64_t hash(std::wstring_view text);
  // Whether two texts have the same key.
  bool same(std::wstring_view a, std::wstring_view b);
  const std::locale& locale() const { return locale_; }
  const std::ctype<wchar_t>& ctype() const { return *ctype_; }

private:
  wchar_t lowered(wchar_t c) const;
  // The collation key of a text's lowered form, in `key`.
  void makeKey(std::wstring_view text, std::wstring& key) const;

  std::locale locale_;
  const std::ctype<wchar_t>* ctype_;
  const std::collate<wchar_t>* collate_;
  bool lowerOnly_;   // the classic collation: the key is the lowered text
  bool asciiAsIs_;   // A to Z lower to a to z, as in the classic locale
  bool finalSigma_;  // final sigma lowers to sigma
  std::wstring first_;
  std::wstring second_;
};

// The indexes over one catalog's lists. Every answer is checked against the
// record it names before it is given, and what the answers depend on besides
// the records is watched:
// - the names and codes are keyed in the global locale of the time they were
//   indexed; when another locale has become the global one, they are indexed
//   again before the next answer;
// - a code that names a string resource is keyed by the text it resolves to
//   in the host's current resource module; when another module has become the
//   current one, the codes are indexed again before the next answer;
// - the lists are those of the time of building (the catalog drops the index
//   whenever it changes them, and an index whose list lengths no longer agree
//   with the catalog's is not used).
// What the index cannot see is a change of a record's fieldId, name, code
// (SetText or Load), catId, category name, data type pair or unit name made
// through the record's pointer: those are read when the index is built, and
// the catalog builds it again on Categorize().
class LookupIndex {
public:
  // Indexes the catalog's records as they are now, in the global locale and
  // with the host's current resource module.
  explicit LookupIndex(const CTqFdUiFieldCatalog& catalog);
  LookupIndex(const LookupIndex&) = delete;
  LookupIndex& operator=(const LookupIndex&) = delete;

  // Whether the catalog's lists have the lengths they had when the index was
  // built, and no table was left half filled by a failed rebuild.
  bool describes(const CTqFdUiFieldCatalog& catalog) const;

  // Each: the first record, in file order, that the lookup of the same name
  // of the catalog finds; null when none does.
  CTqFdUiField* fieldById(const CTqFdUiFieldCatalog& catalog, unsigned fieldId) const;
  CTqFdUiField* fieldByName(const CTqFdUiFieldCatalog& catalog, std::wstring_view name);
  // The match's code is resolved in the current resource module, as the walk
  // leaves it.
  CTqFdUiField* fieldByCode(const CTqFdUiFieldCatalog& catalog, std::wstring_view code);
  CTqFdUiFieldCategory* categoryById(const CTqFdUiFieldCatalog& catalog, unsigned catId) const;
  CTqFdUiFieldCategory* categoryByName(const CTqFdUiFieldCatalog& catalog, std::wstring_view name);
  // Appends the category of each name of the field's FieldCategories, cut as
  // the host's splitter cuts them; returns how many were appended.
  int categoriesOfField(const CTqFdUiFieldCatalog& catalog, const CTqFdUiField& field,
                        CTypedPtrArray<CTqFdUiFieldCategory*>& result);
  // The first data type with both values; else the last generic one (unit
  // type 0) of the value type.
  CTqFdUiDataType* dataType(const CTqFdUiFieldCatalog& catalog, const TqDataType& type) const;
  // The first unit whose name equals `name` with each character lowered in
  // the classic locale.
  CTqFdUiUnit* unitByName(const CTqFdUiFieldCatalog& catalog, std::wstring_view name);

private:
  // Sees to it that the names and codes are keyed in the global locale, and
  // the codes with the current resource module.
  void followLocale(const CTqFdUiFieldCatalog& catalog);
  void followResources(const CTqFdUiFieldCatalog& catalog);
  void indexNames(const CTqFdUiFieldCatalog& catalog);
  void indexCodes(const CTqFdUiFieldCatalog& catalog);
  // The keys of the tables that follow the locale and the resource module.
  // A code is keyed by its text resolved in the current resource module,
  // without touching the record: the three strings hold such texts.
  auto fieldNameKey();
  auto categoryNameKey();
  auto fieldCodeKey(TqUtResString (&resolved)[3]);
  // Remembers the resource module that the codes were resolved in.
  void noteCodesModule();

  bool complete_ = true;
  std::size_t fieldCount_ = 0;
  std::size_t categoryCount_ = 0;
  std::size_t dataTypeCount_ = 0;
  std::size_t unitCount_ = 0;

  NoCaseKeys keys_;  // of the names and codes
  FirstMatchTable fieldsById_;
  FirstMatchTable fieldsByName_;
  FirstMatchTable fieldsByCode_;
  FirstMatchTable categoriesById_;
  FirstMatchTable categoriesByName_;
  FirstMatchTable dataTypes_;         // by value type and unit type
  FirstMatchTable genericDataTypes_;  // by value type, the last of each first
  FirstMatchTable unitsByName_;

  // The resource module the codes were resolved in, when a code names a
  // resource at all: its handle, and its file (a handle can come back for
  // another module once the first is released).
  bool codesUseResources_ = false;
  HINSTANCE codesModule_ = nullptr;
  std::wstring codesModuleFile_;

  NoCaseKeys unitKeys_;
};

}  // namespace TqCatalogIndex
