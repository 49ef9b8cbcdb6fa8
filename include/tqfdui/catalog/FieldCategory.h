// CTqFdUiFieldCategory: a named group of catalog fields.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>

#include <tqfdui/catalog/Field.h>
#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/xml/ResourceString.h>
#include <tqhost/xml/XmlTree.h>

// The category identifier that category lookups pass over when a field
// belongs to several categories (the catalog file's "-1").
inline constexpr std::uint32_t kTqNoCategoryId = 0xFFFFFFFFu;

class TQFD_API CTqFdUiFieldCategory : public CObject {
public:
  CTqFdUiFieldCategory();
  // A category with other's name, display name and visible value, the id
  // given, and no fields.
  CTqFdUiFieldCategory(unsigned id, const CTqFdUiFieldCategory& other);
  CTqFdUiFieldCategory(const CTqFdUiFieldCategory&) = delete;
  // Releases the member list; the fields belong to the catalog.
  ~CTqFdUiFieldCategory() override;

  // Copies catId, name, displayName and visible; this category keeps its own
  // fields. Assigning a record to itself changes nothing.
  CTqFdUiFieldCategory& operator=(const CTqFdUiFieldCategory& other);
  // Sets the id and visible value; a non-null name replaces the name; a
  // non-null display name makes the display name that plain text. Always true.
  bool Set(unsigned id, const wchar_t* name, const wchar_t* displayName, int visible);
  // Reads a Category element: catId (ms_wtoi) and name when present, visible
  // the attribute or -1, the display name when present (not resolved). The
  // member list is not touched. False only for a null node.
  bool Load(TqXmlNode* node);

  // The position of that very record in the member list; -1 when it is not
  // there (a record with equal content does not count).
  int GetFieldIndex(const CTqFdUiField* field) const;
  // True when at least one member's evalId is in the list.
  bool HasField(const CStdContainer<CStdStr>& identifiers) const;
  // GetFieldsWithMatchingEvaluatorIds over the members.
  int GetField(const CStdContainer<CStdStr>& identifiers, CTypedPtrArray<CTqFdUiField*>* result,
               signed char testOnly) const;
  // Appends every member whose evalId is in the list; returns how many.
  int GetField(const CStdContainer<CStdStr>& identifiers, CTypedPtrArray<CTqFdUiField*>& result) const;
  // The first member whose name equals `name` by the case-insensitive
  // collation; null for a null name or when none does.
  CTqFdUiField* GetField(const wchar_t* name) const;

  std::uint32_t catId = 0;
  CStdStr name;                          // the name that fields list in FieldCategories
  TqUtResString displayName;             // the name shown to the user
  CTypedPtrArray<CTqFdUiField*> fields;  // members, in catalog order; not owned
  std::int32_t visible = -1;
};
