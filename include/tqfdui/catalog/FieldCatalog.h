// CTqFdUiFieldCatalog: the in-memory field catalog, its loading from a catalog
// file, the categorisation of its fields and the lookups on it.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <memory>
#include <vector>

#include <tqfdui/catalog/DataType.h>
#include <tqfdui/catalog/Field.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqfdui/catalog/FormatType.h>
#include <tqfdui/catalog/Unit.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/TqArray.h>
#include <tqhost/base/TqDataType.h>
#include <tqhost/xml/XmlTree.h>

namespace TqCatalogIndex {
class LookupIndex;
}

// How a load of a catalog file ended.
enum class TqFdUiLoadStatus : int {
  Loaded,          // the file was read (and before any load)
  NoFile,          // a null path, or nothing at the path
  NotParsed,       // the file could not be read or is not well-formed XML: see the parse's outcome
  NoFieldCatalog,  // parsed, but without a FieldCatalog element at the top level
  OutOfMemory,     // memory ran out, while parsing or while reading the records
};

// The outcome of the last load of a catalog file: how it ended and, for a
// file that was parsed or tried to be, the parse's own outcome (its status,
// and for a file that is not well-formed the line, column and reason).
struct TQFDUI_LOADRESULT {
  TqFdUiLoadStatus status = TqFdUiLoadStatus::Loaded;
  TqXmlParseResult parse;
};

// The catalog owns every record; a record pointer handed out stays valid until
// the next successful Load (path) or Reset. Lists that a query fills belong to
// the caller and are appended to, never emptied first. Names are matched by the
// case-insensitive collation of CStdStr, without trimming, first match in file
// order.
//
// The lookups by id, name and code, the category lookups, the data type lookup
// and the unit lookup answer from indexes, in constant time, exactly what a
// walk over the lists in file order answers. The indexes are built at each
// load and each Categorize() and dropped with the content; they follow a
// change of the global locale and of the host's current resource module by
// themselves. They read each record's fieldId, name, fieldCode, catId,
// category name, data type pair and unit name when they are built: a caller
// that changes one of those through a record's pointer calls Categorize()
// before the next lookup (as it must already for the categories' members to
// follow a changed FieldCategories).
class TQFD_API CTqFdUiFieldCatalog : public CObject {
public:
  using FieldList = std::vector<std::unique_ptr<CTqFdUiField>>;
  using CategoryList = std::vector<std::unique_ptr<CTqFdUiFieldCategory>>;
  using DataTypeList = std::vector<std::unique_ptr<CTqFdUiDataType>>;
  using UnitList = std::vector<std::unique_ptr<CTqFdUiUnit>>;
  using FormatTypeList = std::vector<std::unique_ptr<CTqFdUiFieldFormatType>>;

  CTqFdUiFieldCatalog();
  CTqFdUiFieldCatalog(const CTqFdUiFieldCatalog&) = delete;
  CTqFdUiFieldCatalog& operator=(const CTqFdUiFieldCatalog&) = delete;
  // Deletes every record.
  ~CTqFdUiFieldCatalog() override;

  // Loading ----------------------------------------------------------------

  // Reads a catalog file and, only when it was read, replaces the whole
  // content with it in one step, then categorises. False for a null path, a
  // path where nothing exists, a file that cannot be parsed (message 1001) or
  // one without a FieldCatalog element; the content (records, path, unit
  // list) is then exactly as before. A file without Torquel loads as empty.
  bool Load(const wchar_t* path);
  // How the last Load (path) ended, with the outcome of its one parse of the
  // file: a caller names the cause of a failed load from it without parsing
  // the file again. A failed load changes nothing else.
  const TQFDUI_LOADRESULT& GetLoadResult() const { return loadResult_; }
  // Reads the lists below the Torquel child of a FieldCatalog element,
  // appending to the current ones. False for a null node or no Torquel child.
  bool Load(TqXmlNode* catalogElement);
  // Reads every record element of a list element (its children named as the
  // list's record, without regard to case; other nodes passed over) and
  // appends the records to `list`. False only for a null node.
  bool Load(TqXmlNode* listElement, FieldList& list);
  bool Load(TqXmlNode* listElement, CategoryList& list);
  bool Load(TqXmlNode* listElement, DataTypeList& list);
  bool Load(TqXmlNode* listElement, UnitList& list);
  bool Load(TqXmlNode* listElement, FormatTypeList& list);

  // Deletes every record (fields, categories, data types, units with the unit
  // list, format types); the path stays. Always true.
  bool Reset();
  // Each deletes its records and leaves its list empty; always true.
  // DeleteFields also empties every category's member list, which would
  // otherwise point to deleted fields. DeleteUnits also deletes the entries of
  // the unit list and sets its length to 0.
  bool DeleteFields();
  bool DeleteCategories();
  bool DeleteDataTypes();
  bool DeleteUnits();
  bool DeleteFormatTypes();

  // Categorisation ---------------------------------------------------------

  // Empties every category's member list, then adds each field, in catalog
  // order, to every category that its FieldCategories names (once each), and
  // builds the lookup indexes again from the records. Always true.
  bool Categorize();
  // Adds one field to each category it names, unless it is already a member;
  // nothing is removed. A null field changes nothing. Always true.
  bool Categorize(CTqFdUiField* field);

  // Queries ----------------------------------------------------------------

  // The first field with that fieldId; null when none has it.
  CTqFdUiField* GetField(unsigned fieldId) const;
  // Sets out to the first field with that fieldId, or null; true when found.
  bool GetField(unsigned fieldId, CTqFdUiField*& out) const;
  // The first field whose name (byName non-zero) or resolved code text (byName
  // 0; the match's resolution stays in the record) equals `text`, and
  // optionally its category (one category, however often it is named: that
  // one; several: the first whose catId is not 4294967295, or the first of
  // all). False without writing anything when `field` is null; otherwise the
  // outs are set to null first, and a null or empty text gives false.
  bool GetField(const wchar_t* text, CTqFdUiField** field, CTqFdUiFieldCategory** category, signed char byName) const;
  // With identifiers: appends every field whose evalId is in the list, in
  // catalog order, and returns their number. Without (null): appends every
  // field and returns 0.
  int GetField(const CStdContainer<CStdStr>* identifiers, CTypedPtrArray<CTqFdUiField*>& result) const;

  // The first category with that catId; null when none has it.
  CTqFdUiFieldCategory* GetCategory(unsigned catId) const;
  // Sets out to the first category with that catId, or null; true when found.
  bool GetCategory(unsigned catId, CTqFdUiFieldCategory*& out) const;
  // Sets out to the first category whose name equals `name` (an empty name is
  // compared like any other), or null; false for a null name or no match.
  bool GetCategory(const wchar_t* name, CTqFdUiFieldCategory*& out) const;
  // The category that GetCategory (name, out) finds, or null.
  CTqFdUiFieldCategory* GetCategory(const wchar_t* name) const;
  // Appends the categories that a field's FieldCategories names, in its order
  // (a name listed twice gives its category twice; names that match nothing are
  // dropped) and returns how many. A null field gives 0.
  int GetCategory(const CTqFdUiField* field, CTypedPtrArray<CTqFdUiFieldCategory*>& result) const;
  // Appends every category that has a member whose evalId is in the list, in
  // catalog order, and returns how many.
  int GetCategory(const CStdContainer<CStdStr>& identifiers, CTypedPtrArray<CTqFdUiFieldCategory*>& result) const;
  // The category of the first field with that fieldId: its one category
  // (however often its FieldCategories names it), or of several the first
  // whose catId is not 4294967295. Null for the id 4294967295, an unknown
  // field, a field without categories, or one whose several categories all
  // have the id 4294967295.
  CTqFdUiFieldCategory* GetCategoryOfField(unsigned fieldId) const;

  // The first format type with that name; null for a null name or none.
  CTqFdUiFieldFormatType* GetFormatType(const wchar_t* name) const;
  // Sets out to the format type that the field's fieldFormatType names, or
  // null; true when found. A null field gives false with out null.
  bool GetFormatType(const CTqFdUiField* field, const CTqFdUiFieldFormatType*& out) const;
  // The first data type whose value type and unit type both equal the pair's;
  // without one, the last data type of the same value type with unit type 0;
  // without that, null.
  CTqFdUiDataType* GetDataType(const TqDataType& type) const;
  // The first unit whose name, as stored, equals `name` character by character
  // with each character lowered in the classic locale; null for a null name or
  // none.
  CTqFdUiUnit* GetUnit(const wchar_t* name) const;

  // The lists, in file order ---------------------------------------------

  // The path of the file last loaded; empty before the first successful load.
  const CStdStr& GetPath() const { return path; }
  int GetFieldCount() const { return static_cast<int>(fields.size()); }
  // The record at an index; null outside 0 .. count - 1. The same for every list.
  CTqFdUiField* GetFieldAt(int index) const { return at(fields, index); }
  int GetCategoryCount() const { return static_cast<int>(categories.size()); }
  CTqFdUiFieldCategory* GetCategoryAt(int index) const { return at(categories, index); }
  int GetDataTypeCount() const { return static_cast<int>(dataTypes.size()); }
  CTqFdUiDataType* GetDataTypeAt(int index) const { return at(dataTypes, index); }
  int GetUnitCount() const { return static_cast<int>(units.size()); }
  CTqFdUiUnit* GetUnitAt(int index) const { return at(units, index); }
  int GetFormatTypeCount() const { return static_cast<int>(formatTypes.size()); }
  CTqFdUiFieldFormatType* GetFormatTypeAt(int index) const { return at(formatTypes, index); }
  // The exported unit list, owned by the catalog: empty after every load, filled
  // on first request by the unit query; its entries go with the units.
  TqArray<TqUnit*>& GetUnitList() { return unitList; }
  const TqArray<TqUnit*>& GetUnitList() const { return unitList; }

private:
  template <class List>
  static typename List::value_type::pointer at(const List& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)].get()
                                                                       : nullptr;
  }
  CStdStr path;
  FieldList fields;
  CategoryList categories;
  DataTypeList dataTypes;
  UnitList units;
  TqArray<TqUnit*> unitList{0, 8};
  FormatTypeList formatTypes;
  // The lookup indexes over the lists above: built at a load and on
  // Categorize(), dropped whenever a list changes, built again on the next
  // lookup when missing. Null when they cannot be built (out of memory): the
  // lookups then walk the lists.
  TqCatalogIndex::LookupIndex* lookups() const;
  void dropLookups() noexcept;
  mutable std::unique_ptr<TqCatalogIndex::LookupIndex> lookups_;
  TQFDUI_LOADRESULT loadResult_;
};
