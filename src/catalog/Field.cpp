// CTqFdUiField: one kind of field of the catalog.
#include <tqfdui/catalog/Field.h>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqhost/base/StringUtil.h>

CTqFdUiField::CTqFdUiField() = default;

CTqFdUiField::CTqFdUiField(unsigned id, const CTqFdUiField& other) : CTqFdUiField(other) { fieldId = id; }

CTqFdUiField::~CTqFdUiField() = default;

CTqFdUiField& CTqFdUiField::operator=(const CTqFdUiField& other) {
  if (this == &other) return *this;
  fieldId = other.fieldId;
  evalId = other.evalId;
  name = other.name;
  fieldType = other.fieldType;
  displayName = other.displayName;
  fieldCode = other.fieldCode;
  fieldFormatType = other.fieldFormatType;
  fieldFormat = other.fieldFormat;
  fieldCategories = other.fieldCategories;
  optionDialogClass = other.optionDialogClass;
  evalOption = other.evalOption;
  visible = other.visible;
  return *this;
}

bool CTqFdUiField::Load(TqXmlNode* node) {
  if (!node) return false;
  CStdStr text;
  if (GetAttributeValue(node, XMLTAG_FIELDID, text)) fieldId = static_cast<std::uint32_t>(ms_wtoi(text));
  GetAttributeValue(node, XMLTAG_NAME, name);
  int number = 0;
  fieldType = GetAttributeValue(node, XMLTAG_FIELDTYPE, number) ? number : 1;
  GetAttributeValue(node, XMLTAG_EVALID, evalId);
  GetAttributeValue(node, XMLTAG_FIELDFORMATTYPE, fieldFormatType);
  GetAttributeValue(node, XMLTAG_FIELDFORMAT, fieldFormat);
  if (GetAttributeValue(node, XMLTAG_EVALOPTION, text) && !text.IsEmpty()) evalOption = ms_wtoi(text);
  visible = GetAttributeValue(node, XMLTAG_VISIBLE, number) ? number : -1;
  TqXmlNode* child = nullptr;
  if (GetChildNode(node, XMLTAG_DISPLAYNAME, &child)) displayName.Load(child);
  if (GetChildNode(node, XMLTAG_FIELDCODE, &child)) fieldCode.Load(child);
  GetChildNodeValue(node, XMLTAG_FIELDCATEGORIES, fieldCategories);
  if (GetChildNode(node, XMLTAG_OPTIONDIALOG, &child)) GetAttributeValue(child, XMLTAG_CLASS, optionDialogClass);
  return true;
}

int GetFieldsWithMatchingEvaluatorIds(const CStdContainer<CStdStr>* identifiers,
                                      const CTypedPtrArray<CTqFdUiField*>& fields,
                                      CTypedPtrArray<CTqFdUiField*>* result, signed char testOnly) {
  return TqCatalogMatch::matchFields(
      identifiers, fields.begin(), fields.end(), [](CTqFdUiField* field) { return field; }, result, testOnly);
}
