// CTqFdUiField: one kind of field that a user can insert, and the matching of
// fields against a list of evaluator identifiers.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/ResourceString.h>
#include <tqhost/xml/XmlTree.h>

class TQFD_API CTqFdUiField : public CObject {
public:
  CTqFdUiField();
  CTqFdUiField(const CTqFdUiField& other) = default;
  // A copy of other whose fieldId is id.
  CTqFdUiField(unsigned id, const CTqFdUiField& other);
  ~CTqFdUiField() override;

  // Copies every member; assigning a record to itself changes nothing.
  CTqFdUiField& operator=(const CTqFdUiField& other);
  // Reads a Field element. fieldId (ms_wtoi of the text, an empty one giving 0),
  // name, evalId, fieldFormatType and fieldFormat are replaced when present;
  // fieldType becomes the attribute or 1, visible the attribute or -1 (absent
  // or empty); evalOption is replaced when present and not empty. DisplayName
  // and FieldCode are read, not resolved; FieldCategories takes the child's
  // first text; OptionDialog gives its class attribute. False only for a null
  // node, which changes nothing.
  bool Load(TqXmlNode* node);

  std::uint32_t fieldId = 0;
  CStdStr evalId;  // the evaluator that computes the field
  CStdStr name;
  std::int32_t fieldType = 1;
  TqUtResString displayName;  // the name shown to the user
  TqUtResString fieldCode;    // the field's code text
  CStdStr fieldFormatType;    // the name of a format type
  CStdStr fieldFormat;
  CStdStr fieldCategories;    // category names separated by "," or ";"
  CStdStr optionDialogClass;  // the class of the field's option dialog
  std::int32_t evalOption = 63;
  std::int32_t visible = -1;
};

// Walks `fields` in order and looks each field's evalId up in `identifiers`
// (exactly, case counts). As a test (a null result or testOnly non-zero) it
// returns 1 at the first match and appends nothing, 0 when none matches;
// otherwise it appends every matching field, once, in the order of `fields`,
// and returns how many. Null identifiers or no fields give 0; null entries of
// `fields` are passed over.
TQFD_API int GetFieldsWithMatchingEvaluatorIds(const CStdContainer<CStdStr>* identifiers,
                                               const CTypedPtrArray<CTqFdUiField*>& fields,
                                               CTypedPtrArray<CTqFdUiField*>* result, signed char testOnly);

namespace TqCatalogMatch {
// The walk of GetFieldsWithMatchingEvaluatorIds over any range of field pointers.
template <class Iterator, class Get>
int matchFields(const CStdContainer<CStdStr>* identifiers, Iterator first, Iterator last, Get get,
                CTypedPtrArray<CTqFdUiField*>* result, signed char testOnly);
}  // namespace TqCatalogMatch

template <class Iterator, class Get>
int TqCatalogMatch::matchFields(const CStdContainer<CStdStr>* identifiers, Iterator first, Iterator last, Get get,
                                CTypedPtrArray<CTqFdUiField*>* result, signed char testOnly) {
  if (!identifiers || first == last) return 0;
  const bool test = !result || testOnly != 0;
  int count = 0;
  for (; first != last; ++first) {
    CTqFdUiField* field = get(*first);
    if (!field || TqUt::FindInArray(field->evalId, *identifiers, 0) < 0) continue;
    if (test) return 1;
    result->Add(field);
    ++count;
  }
  return count;
}
