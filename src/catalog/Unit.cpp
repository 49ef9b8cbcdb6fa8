// CTqFdUiUnit: a unit of measure of the catalog.
#include <tqfdui/catalog/Unit.h>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqhost/xml/ResourceString.h>

CTqFdUiUnit::CTqFdUiUnit() = default;

CTqFdUiUnit::~CTqFdUiUnit() = default;

CTqFdUiUnit& CTqFdUiUnit::operator=(const CTqFdUiUnit& other) {
  if (this == &other) return *this;
  name = other.name;
  displayName = other.displayName;
  position = other.position;
  unitType = other.unitType;
  unitFormat = other.unitFormat;
  conversionFactor = other.conversionFactor;
  return *this;
}

bool CTqFdUiUnit::Load(TqXmlNode* node) {
  if (!node) return false;
  CStdStr text;
  name = GetAttributeValue(node, XMLTAG_NAME, text) ? TqString(text.view()) : TqString();
  int number = 0;
  position = GetAttributeValue(node, XMLTAG_ATTRIB_POSITION, number) ? number : 3;
  unitType = 0;
  if (GetAttributeValue(node, XMLTAG_ATTRIB_UNITTYPE, text)) unitType = UnitTypeStringToUnitType(text);
  unitFormat = 0;
  if (GetAttributeValue(node, XMLTAG_ATTRIB_UNITFORMAT, text)) unitFormat = UnitFormatStringToUnitFormat(text);
  double factor = 0.0;
  if (GetAttributeValue(node, XMLTAG_ATTRIB_CONVERSIONFACTOR, factor)) conversionFactor = factor;
  TqXmlNode* child = nullptr;
  if (GetChildNode(node, XMLTAG_DISPLAYNAME, &child)) {
    TqUtResString resolved;
    resolved.Load(child);
    resolved.LoadFromResource(nullptr);
    displayName = TqString(resolved.GetText().view());
  }
  return true;
}
