// CTqFdUiDataType: a data type of the catalog, a value type and unit type pair
// with its display name and the format type whose formats suit it.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/TqDataType.h>
#include <tqhost/xml/ResourceString.h>
#include <tqhost/xml/XmlTree.h>

class TQFD_API CTqFdUiDataType : public CObject {
public:
  CTqFdUiDataType();
  CTqFdUiDataType(const CTqFdUiDataType& other) = default;
  ~CTqFdUiDataType() override;

  // Copies every member; assigning a record to itself changes nothing.
  CTqFdUiDataType& operator=(const CTqFdUiDataType& other);
  // Reads a DataType element. Each attribute that is present replaces its
  // member (dataType and unitType through the word maps, unknown words giving
  // 0); absent ones leave their members as they are. The display name is read,
  // not resolved. False only for a null node, which changes nothing.
  bool Load(TqXmlNode* node);

  CStdStr name;               // the name attribute
  TqUtResString displayName;  // from the DisplayName child
  TqDataType dataType;        // value type, then unit type; both 0 at construction
  CStdStr formatType;         // the name of a format type
  CStdStr format;             // the format attribute, kept for callers
};
