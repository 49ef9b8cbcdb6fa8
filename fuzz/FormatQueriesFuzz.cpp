// Fuzz target: the data type, format, precision and unit queries over a fuzzed
// catalog that the field manager loads. Each query's answer is checked against
// what its documentation says, worked out from the catalog's lists and the
// host's format parser; every record a query makes is the caller's and is
// deleted; nothing the host counts stays alive.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <cwctype>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include <tqfdui/formats/DataTypeQueries.h>
#include <tqfdui/formats/FormatInfo.h>
#include <tqfdui/formats/PrecisionFormats.h>
#include <tqfdui/formats/UnitTypes.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/database/DateValue.h>
#include <tqhost/database/FormatParser.h>
#include "CatalogFuzzSupport.h"

namespace {

using namespace TqFuzz;

CStdStr resolved(TqUtResString& s) {
  s.LoadFromResource(nullptr);
  return s.GetText();
}

// A format string's elements, given back to the host at the end of the scope.
struct Elements {
  // The status is dropped on purpose of the callers' loops: a failed parse appends nothing, so
  // they see an empty list. The list is built before this body runs, although it is declared last.
  explicit Elements(const wchar_t* format) { tqdbParseFormat(format, list); }
  Elements(const Elements&) = delete;
  Elements& operator=(const Elements&) = delete;
  ~Elements() { tqdbDeleteArray(list); }
  TqArray<TQFD_FORMAT*> list{0, 8};
};

// The comparison ignores case, so "lunits" counts as L"LUnits".
bool isOneOf(const CStdStr& name, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names)
    if (name.CollateNoCase(n) == 0) return true;
  return false;
}

bool isNumeric(const CStdStr& formatType) {
  return isOneOf(formatType, {L"LUnits", L"AUnits", L"Area", L"Point", L"Currency", L"Percentage"});
}

// The first units element of a numeric format string, as kind and number.
bool unitsElement(const CStdStr& formatType, const CStdStr& format, int& kind, int& number) {
  // Both outputs are cleared before any early return, so false always comes with 0 and 0.
  // checkFormatTypes compares these zeros with what GetDoubleFormat leaves behind.
  kind = number = 0;
  if (!isNumeric(formatType) || format.IsEmpty()) return false;
  Elements elements(format);
  for (const TQFD_FORMAT* e : elements.list) {
    // Elements of other kinds are passed over and the first units element decides: linear units 2
    // followed by angular units 1 gives kLinearUnits and 2.
    if (e->kind != TqFdFormatKind::kLinearUnits && e->kind != TqFdFormatKind::kAngularUnits) continue;
    kind = e->kind;
    number = e->number;
    return true;
  }
  return false;
}

CStdStr precisionFormatType(const CStdStr& formatType, const CStdStr& format) {
  // Linear unit numbers start at 1 and angular ones at 0, hence the different indexing below.
  // Linear 2 reads linear[1], LUPrecDecimal; angular 0 reads angular[0], which is the same name. A
  // number outside its table, such as angular 6, gives an empty name, and so no precisions.
  static const wchar_t* const linear[] = {L"LUPrecScientific", L"LUPrecDecimal", L"LUPrecEngineering",
                                          L"LUPrecArchitectural", L"LUPrecFractional"};
  static const wchar_t* const angular[] = {L"LUPrecDecimal", L"AUPrecDegrees", L"AUPrecGrads", L"AUPrecRadians",
                                           L"AUPrecSurveyor"};
  int kind = 0, number = 0;
  if (!unitsElement(formatType, format, kind, number)) return CStdStr();
  if (kind == TqFdFormatKind::kLinearUnits && number >= 1 && number <= 5) return CStdStr(linear[number - 1]);
  if (kind == TqFdFormatKind::kAngularUnits && number >= 0 && number <= 4) return CStdStr(angular[number]);
  return CStdStr();
}

// Folds with the classic locale, so the result does not depend on the global locale; unitTypeOf
// takes its white space from the global one instead.
std::wstring lowered(std::wstring_view text) {
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
  std::wstring out(text);
  for (wchar_t& c : out) c = ctype.tolower(c);
  return out;
}

// Model of FindUnitType: the text is trimmed, the unit names are not, and case is ignored. " FT\t"
// finds a unit named "ft", but no text finds one named " ft". Null and unknown texts give 0.
int unitTypeOf(const CTqFdUiFieldCatalog& c, const wchar_t* text) {
  if (!text) return 0;
  std::wstring_view trimmed(text);
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(std::locale());
  while (!trimmed.empty() && ctype.is(std::ctype_base::space, trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && ctype.is(std::ctype_base::space, trimmed.back())) trimmed.remove_suffix(1);
  // Catalog order matters: of several units with the same name, the first gives the type.
  for (int i = 0; i < c.GetUnitCount(); ++i)
    if (lowered(c.GetUnitAt(i)->name.str()) == lowered(trimmed)) return c.GetUnitAt(i)->unitType;
  return 0;
}

// A caller's list of records, deleted at the end of the scope, holding one
// record of its own before the query so that appending can be told from filling.
template <class Record>
struct Records {
  // The query's own records therefore start at index 1, and an array that was cleared or
  // overwritten has the wrong size or contents.
  Records() { array.Add(new Record); }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  // Frees the caller's first record and those the query appended, since both belong to the caller.
  ~Records() {
    for (Record* r : array) delete r;
  }
  CTypedPtrArray<Record*> array;
};

// The count is the array's whole size, not the number appended: three formats give count 4 and
// size 4. A format type with no formats gives count 1, while a missing format type gives count 0
// although the array still holds one record.
void requireFormats(const CTypedPtrArray<TQFDUI_FORMAT_INFO*>& got, int count, CTqFdUiFieldFormatType* expected) {
  if (!expected) {
    require(count == 0 && got.GetSize() == 1, "no format type: 0, nothing appended");
    return;
  }
  require(count == got.GetSize() && count == 1 + static_cast<int>(expected->formats.size()),
          "one record per format entry, after the caller's");
  for (std::size_t k = 0; k < expected->formats.size(); ++k) {
    TQFDUI_FORMAT& entry = *expected->formats[k];
    const TQFDUI_FORMAT_INFO* info = got[static_cast<int>(k) + 1];
    requireEqual(info->displayName.str(), resolved(entry.displayName).str(), "a format's display name");
    requireEqual(info->formatString.str(), resolved(entry.formatString).str(), "a format's format string");
    requireEqual(info->version.str(), entry.version.str(), "a format's version");
  }
}

void checkDataTypes(const CTqFdUiFieldCatalog& c) {
  Records<TQFDUI_DATATYPE_INFO> all;
  require(TqFdUiGetDataTypes(all.array) == 1 + c.GetDataTypeCount(), "one record per data type, after the caller's");
  for (int i = 0; i < c.GetDataTypeCount() && i + 1 < all.array.GetSize(); ++i) {
    CTqFdUiDataType* d = c.GetDataTypeAt(i);
    requireEqual(all.array[i + 1]->displayName.str(), resolved(d->displayName).str(), "a data type's display name");
    require(all.array[i + 1]->dataType.valueType == d->dataType.valueType &&
                all.array[i + 1]->dataType.unitType == d->dataType.unitType,
            "a data type's pair");
  }

  // These pairs are asked even when the catalog has no data types.
  std::vector<TqDataType> pairs{{0, 0}, {2, 0}, {2, 1}};
  // Each of the first 16 data types adds its own pair, the pair without a unit type, and one with
  // bit 4 of the unit type flipped (1 becomes 5, 5 becomes 1). The changed pairs may or may not
  // exist; the model's lookup decides what is expected.
  for (int i = 0; i < std::min(c.GetDataTypeCount(), 16); ++i) {
    const TqDataType p = c.GetDataTypeAt(i)->dataType;
    pairs.insert(pairs.end(), {p, {p.valueType, 0}, {p.valueType, p.unitType ^ 4}});
  }
  for (const TqDataType& pair : pairs) {
    CTqFdUiDataType* found = Plain::dataType(c, pair);
    // Pointers are compared, so the answer must be the catalog's own object and not an equal one.
    require(TqFdUiGetDataType(pair) == found, "the data type of a pair");
    // Value type 0 has no format type even when the catalog lists one for it. The display name and
    // the formats below make no such exception.
    requireEqual(TqFdUiGetFormatType(pair).str(), pair.valueType == 0 || !found ? L"" : found->formatType.str(),
                 "the format type of a pair");
    requireEqual(TqFdUiGetDisplayName(pair).str(), found ? resolved(found->displayName).str() : L"",
                 "the display name of a pair");
    Records<TQFDUI_FORMAT_INFO> formats;
    const int count = TqFdUiGetFormats(pair, formats.array);
    requireFormats(formats.array, count,
                   found && !found->formatType.IsEmpty() ? Plain::formatTypeByName(c, found->formatType) : nullptr);
  }
}

// The formats of each format type by name, and what each entry shows.
void checkFormatTypes(const CTqFdUiFieldCatalog& c, const std::tm& now) {
  // The first name is meant as a miss, and each real name is also asked with a space added.
  // Whether either names a format type is left to Plain::formatTypeByName.
  std::vector<CStdStr> names{CStdStr(L"\x1Fnone")};
  for (int i = 0; i < std::min(c.GetFormatTypeCount(), 16); ++i) {
    names.push_back(c.GetFormatTypeAt(i)->name);
    names.push_back(c.GetFormatTypeAt(i)->name + L" ");
  }
  for (const CStdStr& name : names) {
    Records<TQFDUI_FORMAT_INFO> formats;
    // The array is passed by reference, so its size is read after the query has filled it,
    // whichever argument is evaluated first.
    requireFormats(formats.array, TqFdUiGetFormats(name, formats.array), Plain::formatTypeByName(c, name));
  }

  // Counts entries across all format types, not per type, which bounds the work on a large
  // catalog.
  int entries = 0;
  for (int i = 0; i < c.GetFormatTypeCount() && entries < 64; ++i) {
    CTqFdUiFieldFormatType* type = c.GetFormatTypeAt(i);
    const bool isDate = type->name.CollateNoCase(L"Date") == 0;
    for (const auto& owned : type->formats) {
      if (++entries > 64) break;
      TQFDUI_FORMAT& entry = *owned;
      const CStdStr display = resolved(entry.displayName);
      const CStdStr format = resolved(entry.formatString);
      for (const wchar_t* suffix : {L"", L"%ct4%qf1 SQ. FT.", L"%CT4%QF1 sq. ft.", L" x"}) {
        // The starting texts reveal an output that the call did not write.
        CStdStr shown(L"old"), formatString(L"old"), version(L"old");
        GetFormatInfo(&entry, type->name, suffix, shown, formatString, version);
        CStdStr expected = format;
        // True for both spellings of the square feet suffix, since case is ignored.
        const bool squareFeet = CStdStr(CStdStr(L"%lu2") + suffix).CompareNoCase(L"%lu2%ct4%qf1 SQ. FT.") == 0;
        // Dates never take a suffix. Others do, except that the square feet suffix is dropped
        // unless the format is "%lu2": "%lu2" becomes "%lu2%ct4%qf1 SQ. FT.", "%lu4" stays as it
        // is, and with " x" it becomes "%lu4 x".
        if (!isDate && !(*suffix && format.CompareNoCase(L"%lu2") != 0 && squareFeet)) expected += suffix;
        require(shown == display && version == entry.version, "a format's display name and version");
        requireEqual(formatString.str(), expected.str(), "a format string with its suffix");
      }
      // One string serves as all three outputs, so a write to any of them shows.
      CStdStr kept(L"kept");
      GetFormatInfo(nullptr, type->name, L"", kept, kept, kept);
      require(kept == L"kept", "no entry leaves the outputs alone");

      TqString today;
      // A date entry's display name is itself a format, applied to the fixed clock's time; if that
      // fails, the list shows an empty text.
      const CStdStr expectedShown = !isDate                               ? display
                                    : TqValue(now).format(display, today) ? CStdStr(today.str())
                                                                          : CStdStr();
      requireEqual(GetFormatDisplayName(&entry, type->name).str(), expectedShown.str(), "what a format list shows");

      Elements elements(format);
      CStdStr separator;
      // Only a format of exactly one element has a separator, and the element's kind plays no
      // part. Number 0 gives its first text, or nothing without one; 1 gives "System"; any other
      // number is a character code, so 44 gives a comma.
      if (elements.list.length() == 1) {
        const TQFD_FORMAT& e = *elements.list[0];
        if (e.number == 0)
          separator = e.texts.isEmpty() ? CStdStr() : CStdStr(e.texts[0].str());
        else if (e.number == 1)
          separator = L"System";
        else
          separator = CStdStr(static_cast<wchar_t>(e.number));
      }
      requireEqual(ExtractSeparator(format).str(), separator.str(), "the separator of a format string");

      // Starting at -1 makes the query write the zeros itself when there is no units element.
      int kind = -1, number = -1, expectedKind = 0, expectedNumber = 0;
      const bool units = unitsElement(type->name, format, expectedKind, expectedNumber);
      require(GetDoubleFormat(type->name, format, kind, number) == units && kind == expectedKind &&
                  number == expectedNumber,
              "the units element of a numeric format string");
      requireEqual(GetPrecisionFormatType(type->name, format).str(), precisionFormatType(type->name, format).str(),
                   "the precision format type of a format string");
      // This asks only for a units element, so a number outside the precision tables is still
      // supported while its precision format type is empty.
      require(TqFdUiIsPrecisionSupported(type->name, format) == units, "precision is supported with units");
    }
  }
}

// Precisions and unit types of each data type with the format strings of its formats.
void checkPrecisionsAndUnits(const CTqFdUiFieldCatalog& c) {
  const TqArray<TqUnit*>* list = TqFdUiGetUnits();
  require(list && list->length() == c.GetUnitCount(), "one unit list entry per unit");
  for (int i = 0; i < c.GetUnitCount(); ++i) {
    const CTqFdUiUnit* u = c.GetUnitAt(i);
    const TqUnit* e = (*list)[i];
    // Entries are compared index by index, so the list must also keep the catalog's order.
    require(e->name == u->name && e->displayName == u->displayName && e->position == u->position &&
                e->unitType == u->unitType && e->unitFormat == u->unitFormat &&
                number(e->conversionFactor) == number(u->conversionFactor),
            "a unit list entry is its unit");
  }
  // A second call must return the same list without adding the units again.
  require(TqFdUiGetUnits() == list && list->length() == c.GetUnitCount(), "the unit list is built once");
  require(FindUnitType(nullptr) == 0, "no unit without a text");
  for (int i = 0; i < std::min(c.GetUnitCount(), 16); ++i) {
    const std::wstring& name = c.GetUnitAt(i)->name.str();
    // The expected type comes from unitTypeOf and not from unit i, because an earlier unit may
    // have the same name: with two units "ft" of types 1 and 4, both ask for 1.
    for (const std::wstring& text : {name, L" " + name + L"\t", lowered(name)})
      require(FindUnitType(text.c_str()) == unitTypeOf(c, text.c_str()), "the unit type of a unit text");
  }

  int asked = 0;
  for (int i = 0; i < c.GetDataTypeCount() && asked < 64; ++i) {
    const TqDataType pair = c.GetDataTypeAt(i)->dataType;
    // Looked up by pair instead of taken at index i, since another entry may have the same pair.
    const CTqFdUiDataType* found = Plain::dataType(c, pair);
    CTqFdUiFieldFormatType* type = found ? Plain::formatTypeByName(c, found->formatType) : nullptr;
    // Two fixed formats, one with linear units and a suffix, one with angular units, are asked
    // even for data types whose format type is missing or empty.
    std::vector<CStdStr> formats{CStdStr(L"%lu2%ps[| ft]"), CStdStr(L"%au1")};
    if (type)
      for (const auto& entry : type->formats) formats.push_back(resolved(entry->formatString));
    for (const CStdStr& format : formats) {
      if (++asked > 64) break;
      Records<TQFDUI_FORMAT_INFO> precisions;
      // The path is data type, format type, units element, precision format type; an empty result
      // at any step means that nothing is appended.
      const CStdStr precisionType =
          found && !found->formatType.IsEmpty() ? precisionFormatType(found->formatType, format) : CStdStr();
      requireFormats(precisions.array, TqFdUiGetPrecisions(pair, format, precisions.array),
                     precisionType.IsEmpty() ? nullptr : Plain::formatTypeByName(c, precisionType));

      int expected = pair.unitType;
      // Only value type 2 without a unit type of its own looks into the format string; every other
      // pair answers with its own unit type.
      if (pair.valueType == 2 && pair.unitType == 0) {
        expected = 0;
        Elements elements(format);
        for (const TQFD_FORMAT* e : elements.list) {
          if (e->kind != TqFdFormatKind::kPrefixSuffix) continue;
          const std::wstring first = e->texts.length() > 0 ? e->texts[0].str() : L"";
          const std::wstring second = e->texts.length() > 1 ? e->texts[1].str() : L"";
          // Exactly one of prefix and suffix must hold text. With "%lu2%ps[| ft]" only the suffix
          // " ft" does, and trimming finds the unit "ft". With both or neither, the type stays 0.
          if (first.empty() != second.empty()) expected = unitTypeOf(c, (first.empty() ? second : first).c_str());
          // Only the first prefix and suffix element counts, even when it names no unit.
          break;
        }
      }
      require(TqFdUiFindUnitType(pair, format) == expected, "the unit type of a value with its format string");
      require(TqFdUiFindUnitType(pair, nullptr) == pair.unitType, "without a format string, the data type's");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once, on the first input and before the catalog is asked for below. Later inputs share
  // this clock and are held to these same counts, so anything left alive by one input is not
  // absorbed into a new baseline.
  static const TqHostTesting::Counters baseline = [] {
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 2;
    now.tm_mday = 7;
    now.tm_hour = 14;
    now.tm_min = 5;
    TqHostTesting::setClock(now);
    return TqHostTesting::counters();
  }();
  const std::tm now = tqdbCurrentLocalTime();
  CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  require(catalog != nullptr, "the field manager has a catalog");
  const std::wstring& path = catalogFile(std::string_view(reinterpret_cast<const char*>(data), size));
  // A catalog that fails to load skips the queries, but the reset and the count checks still run.
  if (catalog->Load(path.c_str())) {
    checkDataTypes(*catalog);
    checkFormatTypes(*catalog, now);
    checkPrecisionsAndUnits(*catalog);
  }
  // Each input starts from an empty catalog, so that what it finds depends on it alone.
  catalog->Reset();
  // The unit list was built from the loaded catalog, so this also shows that a reset does not
  // leave the old entries in it.
  require(TqFdUiGetUnits()->isEmpty(), "a reset catalog has no units");
  TqHostTesting::clearMessages();
  // Taken after the check functions have returned, when their Elements and Records have already
  // given back what they held.
  const TqHostTesting::Counters after = TqHostTesting::counters();
  require(after.liveFormatElements == baseline.liveFormatElements, "no parsed format element stays alive");
  require(after.liveStringBuffers == baseline.liveStringBuffers, "no host string buffer stays alive");
  require(after.liveXmlDocuments == baseline.liveXmlDocuments, "no document stays alive");
  require(after.liveCFObjects == baseline.liveCFObjects, "no platform string or URL stays alive");
  return 0;
}
