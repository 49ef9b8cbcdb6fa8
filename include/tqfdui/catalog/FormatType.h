// CTqFdUiFieldFormatType and TQFDUI_FORMAT: a named family of formats and its entries.
#pragma once

#include <tqfdui/lifecycle/Cxx20.h>

#include <memory>
#include <vector>

#include <tqfdui/lifecycle/TqFdUiExport.h>
#include <tqhost/base/CObject.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/xml/ResourceString.h>
#include <tqhost/xml/XmlTree.h>

// One format of a format type: what the list shows and the format string.
// Owned by its format type; callers never delete it.
struct TQFDUI_FORMAT {
  TqUtResString displayName;   // the DisplayName child, or a copy of formatString
  TqUtResString formatString;  // a format string in the host's format syntax
  CStdStr version;             // the version attribute
};

class TQFD_API CTqFdUiFieldFormatType : public CObject {
public:
  CTqFdUiFieldFormatType();
  CTqFdUiFieldFormatType(const CTqFdUiFieldFormatType&) = delete;
  CTqFdUiFieldFormatType& operator=(const CTqFdUiFieldFormatType&) = delete;
  // Deletes the format entries.
  ~CTqFdUiFieldFormatType() override;

  // Deletes every entry (null entries are skipped) and leaves the list empty; always true.
  bool DeleteFormats();
  // Reads a FormatType element: its entries replace the current ones (one per
  // Format child of Formats, in document order, other nodes passed over); the
  // name and help text are replaced when present. An entry whose display name
  // resolves to an empty text takes a copy of its whole format string. False
  // only for a null node, which changes nothing.
  bool Load(TqXmlNode* node);

  CStdStr name;                                         // the name attribute
  TqUtResString helpText;                               // from the HelpText child
  std::vector<std::unique_ptr<TQFDUI_FORMAT>> formats;  // in file order; owned
};
