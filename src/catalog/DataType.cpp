// CTqFdUiDataType: a data type of the catalog.
#include <tqfdui/catalog/DataType.h>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/formats/WordMaps.h>

CTqFdUiDataType::CTqFdUiDataType() = default;

CTqFdUiDataType::~CTqFdUiDataType() = default;

CTqFdUiDataType& CTqFdUiDataType::operator=(const CTqFdUiDataType& other) {
  if (this == &other) return *this;
  name = other.name;
  displayName = other.displayName;
  dataType = other.dataType;
  formatType = other.formatType;
  format = other.format;
  return *this;
}

bool CTqFdUiDataType::Load(TqXmlNode* node) {
  if (!node) return false;
  GetAttributeValue(node, XMLTAG_NAME, name);
  CStdStr word;
  if (GetAttributeValue(node, XMLTAG_ATTRIB_DATATYPE, word)) dataType.valueType = DataTypeStringToDataType(word);
  if (GetAttributeValue(node, XMLTAG_ATTRIB_UNITTYPE, word)) dataType.unitType = UnitTypeStringToUnitType(word);
  GetAttributeValue(node, XMLTAG_ATTRIB_FORMATTYPE, formatType);
  GetAttributeValue(node, XMLTAG_ATTRIB_FORMAT, format);
  TqXmlNode* child = nullptr;
  if (GetChildNode(node, XMLTAG_DISPLAYNAME, &child)) displayName.Load(child);
  return true;
}
