// TqUtResString: the host's localisable text, read from an element of a catalog
// file and resolved against the host's current resource module.
#pragma once

#include <tqhost/base/Cxx20.h>

#include <cstdint>

#include <tqhost/base/CStdStr.h>
#include <tqhost/base/HostExport.h>
#include <tqhost/base/HostTypes.h>
#include <tqhost/xml/CFString.h>

struct TqXmlNode;

// The attribute that names a string resource: <DisplayName resId="2001">Date</DisplayName>.
// When the resource module holds string 2001, its text is the resolved text;
// otherwise the element's own text is.
inline constexpr const wchar_t* kTqResStringIdAttribute = L"resId";

// A text as a catalog element gives it: the element's own text, and optionally
// the id of a string resource whose text takes precedence once resolved. Copied
// member by member; a string that never had an element holds zeros and empty texts.
class TQHOST_API TqUtResString {
public:
  TqUtResString() = default;

  // Reads an element: the resource id from its resId attribute (a decimal id
  // from 1 to 65535; anything else counts as none) and its own text, the text
  // and CDATA children joined in document order. The resolved text is emptied
  // until LoadFromResource. False for a null node, one that is not an element,
  // or when memory runs out; the string is then unchanged.
  bool Load(const TqXmlNode* element);
  // Resolves the text: the resource's text when the string names a resource
  // that `module` (null: the host's current resource module) holds and that is
  // not empty, else the element's own text. True when the resource's text was
  // taken. A plain text (SetText, or a string never loaded) is left as it is.
  bool LoadFromResource(HINSTANCE module);

  // The resolved text (empty before LoadFromResource for a loaded string).
  const CStdStr& GetText() const { return mText; }
  // Makes the string a plain text: no resource, no element text, this text.
  // A null text empties it.
  void SetText(const wchar_t* text);

  // The string resource id read from the element; 0 when there is none.
  std::int32_t GetResourceId() const { return mResourceId; }
  // 1 when the string was read from an element, 0 for a plain text.
  std::int32_t GetOrigin() const { return mOrigin; }
  // The element's own text, as read.
  const CStdStr& GetSource() const { return mSource; }

  friend bool operator==(const TqUtResString&, const TqUtResString&) = default;

private:
  bool loadElement(const TqXmlNode* element);
  // What Load makes of an element whose resId attribute has the value
  // `resourceId` (null: no such attribute) and whose own text is `text`.
  void loadParts(CFStringRef resourceId, CStdStr text) noexcept;

  std::int32_t mResourceId = 0;
  std::int32_t mOrigin = 0;
  CStdStr mSource;
  CStdStr mText;
};
