// CTqFdUiUnit: a unit of measure of the catalog, named as format strings write it.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <cstdint>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/TqString.h>
#include <tqhost/xml/XmlTree.h>

class TQFD_API CTqFdUiUnit : public CObject {
public:
  CTqFdUiUnit();
  CTqFdUiUnit(const CTqFdUiUnit& other) = default;
  ~CTqFdUiUnit() override;

  // Copies every member; assigning a record to itself changes nothing.
  CTqFdUiUnit& operator=(const CTqFdUiUnit& other);
  // Reads a Unit element: name (empty when absent), position (3 when absent or
  // empty), unit type and unit format (0, then the word maps of the attributes
  // that are present), the conversion factor when present and not empty, and
  // the display name resolved at once when the element has one. False only for
  // a null node, which changes nothing.
  bool Load(TqXmlNode* node);

  TqString name;         // the name attribute, as format strings write it
  TqString displayName;  // resolved when the unit is loaded
  std::int32_t position = 3;
  std::int32_t unitType = 0;    // unit type bits
  std::int32_t unitFormat = 0;  // unit format bits
  double conversionFactor = 1.0;
};
