// LookupIndex: building the catalog's lookup indexes and answering from them.
#include "catalog/LookupIndex.h"

#include <algorithm>

#include <tqhost/runtime/ModuleNames.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/xml/ResourceString.h>
#include "catalog/CategoryIndex.h"

namespace TqCatalogIndex {

namespace {

std::uint64_t hashOfId(std::uint32_t id) { return mixBits(id); }

std::uint64_t hashOfPair(std::int32_t valueType, std::int32_t unitType) {
  return mixBits(static_cast<std::uint64_t>(static_cast<std::uint32_t>(valueType)) << 32 |
                 static_cast<std::uint32_t>(unitType));
}

// The text that resolving a code in the current resource module gives, without
// resolving the record's own string (a lookup resolves only the code it
// matches, as the walk leaves it). `scratch` holds a text resolved from a
// resource.
const CStdStr& resolvedText(const TqUtResString& text, TqUtResString& scratch) {
  if (text.GetResourceId() == 0) return text.GetOrigin() != 0 ? text.GetSource() : text.GetText();
  scratch = text;
  scratch.LoadFromResource(nullptr);
  return scratch.GetText();
}

// The file of a module; empty for the host's own strings or a path too long to tell.
std::wstring_view fileOf(HINSTANCE module, wchar_t (&buffer)[TQ_MAX_PATH]) {
  const int length = GetModuleFileNameW(module, buffer, TQ_MAX_PATH);
  return std::wstring_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

template <class Record>
using RecordAt = Record* (CTqFdUiFieldCatalog::*)(int) const;

constexpr auto kNoData = [](const auto&) -> const void* { return nullptr; };
constexpr auto kEveryRecord = [](const auto&) { return true; };

// What a table keys its records by: the hash of a record's key, whether two
// records have the same key, which records it holds at all, and, so that the
// memory of records to come can be asked for ahead of use, the address of the
// keyed member (found without reading the record) and what that member points
// to (null for nothing).
template <class Hash, class Same, class Member, class Data, class Include>
struct Key {
  Hash hash;
  Same same;
  Member member;
  Data data;
  Include include;
};

template <class Hash, class Same, class Member, class Data = decltype(kNoData), class Include = decltype(kEveryRecord)>
Key<Hash, Same, Member, Data, Include> makeKey(Hash hash, Same same, Member member, Data data = kNoData,
                                               Include include = kEveryRecord) {
  return {hash, same, member, data, include};
}

// One table to fill, and its key.
template <class K>
struct Filling {
  FirstMatchTable& table;
  K key;
};
template <class K>
Filling(FirstMatchTable&, K) -> Filling<K>;

// The distance between the stages of fill(), in records.
constexpr std::size_t kAhead = 8;

// Fills tables with the records of one of the catalog's lists, in list order
// (or from the end, `backwards`), passing over null records and those that a
// key does not include: each under the hash of its key; of records with the
// same key only the first added stays. The records, their texts and the slots
// of the tables lie scattered in memory, so one walk fills every table of a
// list, as a pipeline that starts each load well before its use: the keyed
// members of the record 3 * kAhead ahead, the texts they point to 2 * kAhead
// ahead, the slots of the hashes kAhead ahead; then the record is added.
template <class Record, class... K>
void fill(const CTqFdUiFieldCatalog& catalog, RecordAt<Record> at, std::size_t count, bool backwards,
          Filling<K>... fillings) {
  (fillings.table.reset(count), ...);
  auto placeOf = [&](std::size_t n) { return static_cast<std::uint32_t>(backwards ? count - 1 - n : n); };
  auto recordAt = [&](std::size_t n) -> const Record* {
    return n < count ? (catalog.*at)(static_cast<int>(placeOf(n))) : nullptr;
  };
  auto prefetchData = [](const void* data) {
    if (data) __builtin_prefetch(data);
  };
  // The hashes of the records from n to n + kAhead, for each table.
  std::uint64_t hashes[sizeof...(K)][kAhead] = {};
  auto hashAhead = [&](std::size_t n) {
    const Record* record = recordAt(n);
    if (!record) return;
    std::size_t table = 0;
    auto hash = [&](const auto& filling) {
      std::uint64_t& h = hashes[table++][n % kAhead];
      if (!filling.key.include(*record)) return;
      h = filling.key.hash(*record);
      filling.table.prefetch(h);
    };
    (hash(fillings), ...);
  };
  for (std::size_t n = 0; n < std::min(kAhead, count); ++n) hashAhead(n);
  for (std::size_t n = 0; n < count; ++n) {
    if (const Record* ahead = recordAt(n + 3 * kAhead)) (__builtin_prefetch(fillings.key.member(*ahead)), ...);
    if (const Record* near = recordAt(n + 2 * kAhead)) (prefetchData(fillings.key.data(*near)), ...);
    if (const Record* record = recordAt(n)) {
      std::size_t table = 0;
      auto add = [&](auto& filling) {
        const std::uint64_t hash = hashes[table++][n % kAhead];
        if (!filling.key.include(*record)) return;
        filling.table.add(hash, placeOf(n), [&](std::uint32_t other) {
          return filling.key.same(*(catalog.*at)(static_cast<int>(other)), *record);
        });
      };
      (add(fillings), ...);
    }
    hashAhead(n + kAhead);
  }
}

// The record of the table under `hash` that `matches`, or null.
template <class Record, class Matches>
Record* lookUp(const FirstMatchTable& table, const CTqFdUiFieldCatalog& catalog, RecordAt<Record> at,
               std::uint64_t hash, Matches&& matches) {
  const std::uint32_t place = table.find(hash, [&](std::uint32_t candidate) {
    Record* record = (catalog.*at)(static_cast<int>(candidate));
    return record && matches(*record);
  });
  return place == FirstMatchTable::kNone ? nullptr : (catalog.*at)(static_cast<int>(place));
}

}  // namespace

NoCaseKeys::NoCaseKeys(const std::locale& locale, bool finalSigmaAsSigma)
    : locale_(locale),
      ctype_(&std::use_facet<std::ctype<wchar_t>>(locale_)),
      collate_(&std::use_facet<std::collate<wchar_t>>(locale_)),
      lowerOnly_(collate_ == &std::use_facet<std::collate<wchar_t>>(std::locale::classic())),
      asciiAsIs_(ctype_->tolower(L'I') == L'i' && ctype_->tolower(L'A') == L'a'),
      finalSigma_(finalSigmaAsSigma) {}

wchar_t NoCaseKeys::lowered(wchar_t c) const {
  // The classic locale, as most, lowers exactly the letters A to Z among the ASCII characters.
  if (asciiAsIs_ && c >= 0 && c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
  // Greek's final sigma is the letter sigma, as the names' comparison has it.
  const wchar_t lower = ctype_->tolower(c);
  return finalSigma_ && lower == L'\u03C2' ? L'\u03C3' : lower;
}

void NoCaseKeys::makeKey(std::wstring_view text, std::wstring& key) const {
  key.assign(text);
  ctype_->tolower(key.data(), key.data() + key.size());
  if (finalSigma_)
    for (wchar_t& c : key)
      if (c == L'\u03C2') c = L'\u03C3';
  key = collate_->transform(key.data(), key.data() + key.size());
}

std::uint64_t NoCaseKeys::hash(std::wstring_view text) {
  if (lowerOnly_) return hashText(text, [this](wchar_t c) { return lowered(c); });
  makeKey(text, first_);
  return hashText(first_, [](wchar_t c) { return c; });
}

bool NoCaseKeys::same(std::wstring_view a, std::wstring_view b) {
  if (a == b) return true;  // the usual case of a repeated name or code
  if (!lowerOnly_) {
    makeKey(a, first_);
    makeKey(b, second_);
    return first_ == second_;
  }
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowered(a[i]) != lowered(b[i])) return false;
  return true;
}

auto LookupIndex::fieldNameKey() {
  return makeKey(
      [this](const CTqFdUiField& field) { return keys_.hash(field.name.view()); },
      [this](const CTqFdUiField& a, const CTqFdUiField& b) { return keys_.same(a.name.view(), b.name.view()); },
      [](const CTqFdUiField& field) { return &field.name; },
      [](const CTqFdUiField& field) -> const void* { return field.name.c_str(); });
}

auto LookupIndex::categoryNameKey() {
  return makeKey([this](const CTqFdUiFieldCategory& category) { return keys_.hash(category.name.view()); },
                 [this](const CTqFdUiFieldCategory& a, const CTqFdUiFieldCategory& b) {
                   return keys_.same(a.name.view(), b.name.view());
                 },
                 [](const CTqFdUiFieldCategory& category) { return &category.name; },
                 [](const CTqFdUiFieldCategory& category) -> const void* { return category.name.c_str(); });
}

auto LookupIndex::fieldCodeKey(TqUtResString (&resolved)[3]) {
  return makeKey(
      [this, &resolved](const CTqFdUiField& field) {
        codesUseResources_ = codesUseResources_ || field.fieldCode.GetResourceId() != 0;
        return keys_.hash(resolvedText(field.fieldCode, resolved[0]).view());
      },
      [this, &resolved](const CTqFdUiField& a, const CTqFdUiField& b) {
        return keys_.same(resolvedText(a.fieldCode, resolved[1]).view(), resolvedText(b.fieldCode, resolved[2]).view());
      },
      [](const CTqFdUiField& field) { return &field.fieldCode.GetSource(); },
      [](const CTqFdUiField& field) -> const void* {
        const TqUtResString& code = field.fieldCode;
        if (code.GetResourceId() != 0) return nullptr;
        return code.GetOrigin() != 0 ? code.GetSource().c_str() : code.GetText().c_str();
      });
}

LookupIndex::LookupIndex(const CTqFdUiFieldCatalog& catalog)
    : fieldCount_(static_cast<std::size_t>(catalog.GetFieldCount())),
      categoryCount_(static_cast<std::size_t>(catalog.GetCategoryCount())),
      dataTypeCount_(static_cast<std::size_t>(catalog.GetDataTypeCount())),
      unitCount_(static_cast<std::size_t>(catalog.GetUnitCount())),
      keys_(std::locale()),
      unitKeys_(std::locale::classic(), false) {
  TqUtResString resolved[3];
  codesUseResources_ = false;
  fill(catalog, &CTqFdUiFieldCatalog::GetFieldAt, fieldCount_, false,
       Filling{fieldsById_, makeKey([](const CTqFdUiField& field) { return hashOfId(field.fieldId); },
                                    [](const CTqFdUiField& a, const CTqFdUiField& b) { return a.fieldId == b.fieldId; },
                                    [](const CTqFdUiField& field) { return &field.fieldId; })},
       Filling{fieldsByName_, fieldNameKey()}, Filling{fieldsByCode_, fieldCodeKey(resolved)});
  noteCodesModule();
  fill(catalog, &CTqFdUiFieldCatalog::GetCategoryAt, categoryCount_, false,
       Filling{categoriesById_,
               makeKey([](const CTqFdUiFieldCategory& category) { return hashOfId(category.catId); },
                       [](const CTqFdUiFieldCategory& a, const CTqFdUiFieldCategory& b) { return a.catId == b.catId; },
                       [](const CTqFdUiFieldCategory& category) { return &category.catId; })},
       Filling{categoriesByName_, categoryNameKey()});
  // The exact pairs keep their first data type; the generic ones of a value
  // type, added from the end of the list, keep their last.
  auto sameType = [](const CTqFdUiDataType& a, const CTqFdUiDataType& b) { return a.dataType == b.dataType; };
  auto typeMember = [](const CTqFdUiDataType& record) { return &record.dataType; };
  fill(catalog, &CTqFdUiFieldCatalog::GetDataTypeAt, dataTypeCount_, false,
       Filling{dataTypes_, makeKey(
                               [](const CTqFdUiDataType& record) {
                                 return hashOfPair(record.dataType.valueType, record.dataType.unitType);
                               },
                               sameType, typeMember)});
  fill(catalog, &CTqFdUiFieldCatalog::GetDataTypeAt, dataTypeCount_, true,
       Filling{
           genericDataTypes_,
           makeKey([](const CTqFdUiDataType& record) { return hashOfPair(record.dataType.valueType, 0); }, sameType,
                   typeMember, kNoData, [](const CTqFdUiDataType& record) { return record.dataType.unitType == 0; })});
  fill(catalog, &CTqFdUiFieldCatalog::GetUnitAt, unitCount_, false,
       Filling{unitsByName_, makeKey([&](const CTqFdUiUnit& unit) { return unitKeys_.hash(unit.name.str()); },
                                     [&](const CTqFdUiUnit& a, const CTqFdUiUnit& b) {
                                       return unitKeys_.same(a.name.str(), b.name.str());
                                     },
                                     [](const CTqFdUiUnit& unit) { return &unit.name; },
                                     [](const CTqFdUiUnit& unit) -> const void* { return unit.name.kwszPtr(); })});
}

void LookupIndex::noteCodesModule() {
  codesModule_ = AfxGetResourceHandle();
  wchar_t buffer[TQ_MAX_PATH];
  codesModuleFile_ = codesUseResources_ ? std::wstring(fileOf(codesModule_, buffer)) : std::wstring();
}

void LookupIndex::indexNames(const CTqFdUiFieldCatalog& catalog) {
  fill(catalog, &CTqFdUiFieldCatalog::GetFieldAt, fieldCount_, false, Filling{fieldsByName_, fieldNameKey()});
  fill(catalog, &CTqFdUiFieldCatalog::GetCategoryAt, categoryCount_, false,
       Filling{categoriesByName_, categoryNameKey()});
}

void LookupIndex::indexCodes(const CTqFdUiFieldCatalog& catalog) {
  TqUtResString resolved[3];
  codesUseResources_ = false;
  fill(catalog, &CTqFdUiFieldCatalog::GetFieldAt, fieldCount_, false, Filling{fieldsByCode_, fieldCodeKey(resolved)});
  noteCodesModule();
}

void LookupIndex::followLocale(const CTqFdUiFieldCatalog& catalog) {
  std::locale global;
  if (global == keys_.locale()) return;
  // A table left half filled (out of memory) must not answer: until both are
  // filled again the index describes nothing, and the catalog builds anew.
  complete_ = false;
  keys_ = NoCaseKeys(global);
  indexNames(catalog);
  indexCodes(catalog);
  complete_ = true;
}

void LookupIndex::followResources(const CTqFdUiFieldCatalog& catalog) {
  if (!codesUseResources_) return;
  HINSTANCE module = AfxGetResourceHandle();
  wchar_t buffer[TQ_MAX_PATH];
  if (module == codesModule_ && fileOf(module, buffer) == codesModuleFile_) return;
  complete_ = false;
  indexCodes(catalog);
  complete_ = true;
}

bool LookupIndex::describes(const CTqFdUiFieldCatalog& catalog) const {
  return complete_ && fieldCount_ == static_cast<std::size_t>(catalog.GetFieldCount()) &&
         categoryCount_ == static_cast<std::size_t>(catalog.GetCategoryCount()) &&
         dataTypeCount_ == static_cast<std::size_t>(catalog.GetDataTypeCount()) &&
         unitCount_ == static_cast<std::size_t>(catalog.GetUnitCount());
}

CTqFdUiField* LookupIndex::fieldById(const CTqFdUiFieldCatalog& catalog, unsigned fieldId) const {
  return lookUp(fieldsById_, catalog, &CTqFdUiFieldCatalog::GetFieldAt, hashOfId(fieldId),
                [&](const CTqFdUiField& field) { return field.fieldId == fieldId; });
}

CTqFdUiField* LookupIndex::fieldByName(const CTqFdUiFieldCatalog& catalog, std::wstring_view name) {
  followLocale(catalog);
  return lookUp(fieldsByName_, catalog, &CTqFdUiFieldCatalog::GetFieldAt, keys_.hash(name),
                [&](const CTqFdUiField& field) { return keys_.same(field.name.view(), name); });
}

CTqFdUiField* LookupIndex::fieldByCode(const CTqFdUiFieldCatalog& catalog, std::wstring_view code) {
  followLocale(catalog);
  followResources(catalog);
  return lookUp(fieldsByCode_, catalog, &CTqFdUiFieldCatalog::GetFieldAt, keys_.hash(code), [&](CTqFdUiField& field) {
    field.fieldCode.LoadFromResource(nullptr);
    return keys_.same(field.fieldCode.GetText().view(), code);
  });
}

CTqFdUiFieldCategory* LookupIndex::categoryById(const CTqFdUiFieldCatalog& catalog, unsigned catId) const {
  return lookUp(categoriesById_, catalog, &CTqFdUiFieldCatalog::GetCategoryAt, hashOfId(catId),
                [&](const CTqFdUiFieldCategory& category) { return category.catId == catId; });
}

CTqFdUiFieldCategory* LookupIndex::categoryByName(const CTqFdUiFieldCatalog& catalog, std::wstring_view name) {
  followLocale(catalog);
  return lookUp(categoriesByName_, catalog, &CTqFdUiFieldCatalog::GetCategoryAt, keys_.hash(name),
                [&](const CTqFdUiFieldCategory& category) { return keys_.same(category.name.view(), name); });
}

int LookupIndex::categoriesOfField(const CTqFdUiFieldCatalog& catalog, const CTqFdUiField& field,
                                   CTypedPtrArray<CTqFdUiFieldCategory*>& result) {
  followLocale(catalog);
  int count = 0;
  // The host's splitter reads the text up to its first null character.
  forEachCategoryName(field.fieldCategories.view(), keys_.ctype(), [&](std::wstring_view name) {
    CTqFdUiFieldCategory* category = categoryByName(catalog, name);
    if (!category) return;
    result.Add(category);
    ++count;
  });
  return count;
}

CTqFdUiDataType* LookupIndex::dataType(const CTqFdUiFieldCatalog& catalog, const TqDataType& type) const {
  if (CTqFdUiDataType* exact =
          lookUp(dataTypes_, catalog, &CTqFdUiFieldCatalog::GetDataTypeAt, hashOfPair(type.valueType, type.unitType),
                 [&](const CTqFdUiDataType& record) { return record.dataType == type; }))
    return exact;
  const TqDataType generic{type.valueType, 0};
  return lookUp(genericDataTypes_, catalog, &CTqFdUiFieldCatalog::GetDataTypeAt, hashOfPair(type.valueType, 0),
                [&](const CTqFdUiDataType& record) { return record.dataType == generic; });
}

CTqFdUiUnit* LookupIndex::unitByName(const CTqFdUiFieldCatalog& catalog, std::wstring_view name) {
  return lookUp(unitsByName_, catalog, &CTqFdUiFieldCatalog::GetUnitAt, unitKeys_.hash(name),
                [&](const CTqFdUiUnit& unit) { return unitKeys_.same(unit.name.str(), name); });
}

}  // namespace TqCatalogIndex
