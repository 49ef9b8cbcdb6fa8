// TqUtResString: the host's localisable text and its reader.
#include <tqhost/xml/ResourceString.h>

#include <new>
#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/XmlTree.h>

namespace {

constexpr bool sameName(const wchar_t* wide, std::string_view narrow) {
  std::size_t i = 0;
  for (; wide[i] && i < narrow.size(); ++i)
    if (wide[i] != static_cast<unsigned char>(narrow[i])) return false;
  return !wide[i] && i == narrow.size();
}
static_assert(sameName(kTqResStringIdAttribute, "resId"));

// A resource id as the attribute writes it: decimal digits only, 1 to 65535.
std::int32_t parseResourceId(std::string_view text) {
  if (text.empty() || text.size() > 5) return 0;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535 ? value : 0;
}

}  // namespace

bool TqUtResString::Load(const TqXmlNode* element) {
  if (TqXmlNodeGetKind(element) != TqXmlNodeKind::Element) return false;
  try {
    return loadElement(element);
  } catch (...) {
    return false;  // out of memory: the string is as it was
  }
}

bool TqUtResString::loadElement(const TqXmlNode* element) {
  // The attribute's name as the tree holds names, made without a conversion.
  static constexpr std::string_view kIdAttribute = "resId";
  TqCFTempString attribute(kIdAttribute);
  CFStringRef resourceId = TqXmlNodeFindAttribute(element, attribute.ref());
  // The usual element holds one text: it is converted as it is; several
  // pieces (text around a comment, CDATA sections) are joined first.
  CFStringRef only = nullptr;
  int pieces = 0;
  std::string joined;
  for (int i = 0, n = TqXmlNodeGetChildCount(element); i < n; ++i) {
    TqXmlNode* child = TqXmlNodeGetChildAtIndex(element, i);
    TqXmlNodeKind kind = TqXmlNodeGetKind(child);
    if (kind != TqXmlNodeKind::Text && kind != TqXmlNodeKind::CDataSection) continue;
    CFStringRef text = TqXmlNodeGetText(child);
    if (++pieces == 1) {
      only = text;
      continue;
    }
    if (pieces == 2) joined.assign(TqCFStringGetUtf8(only));
    joined += TqCFStringGetUtf8(text);
  }
  CStdStr source;
  if (pieces == 1 && !CFString2CString(only, source)) throw std::bad_alloc();
  if (pieces > 1) source = CStdStr(TqUt::fromUtf8(joined));
  loadParts(resourceId, std::move(source));
  return true;
}

void TqUtResString::loadParts(CFStringRef resourceId, CStdStr text) noexcept {
  mResourceId = parseResourceId(TqCFStringGetUtf8(resourceId));
  mSource = std::move(text);
  mOrigin = 1;
  mText.Empty();
}

bool TqUtResString::LoadFromResource(HINSTANCE module) {
  if (mOrigin == 0 && mResourceId == 0) return false;
  if (mResourceId != 0) {
    CStdStr text;
    if (text.Load(static_cast<unsigned>(mResourceId), module)) {
      mText = std::move(text);
      return true;
    }
  }
  mText = mSource;
  return false;
}

void TqUtResString::SetText(const wchar_t* text) {
  mResourceId = 0;
  mOrigin = 0;
  mSource.Empty();
  mText = text;
}
