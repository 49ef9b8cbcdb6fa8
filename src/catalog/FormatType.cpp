// CTqFdUiFieldFormatType: a named family of formats.
#include <tqfdui/catalog/FormatType.h>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>

CTqFdUiFieldFormatType::CTqFdUiFieldFormatType() = default;

CTqFdUiFieldFormatType::~CTqFdUiFieldFormatType() { DeleteFormats(); }

bool CTqFdUiFieldFormatType::DeleteFormats() {
  formats.clear();
  return true;
}

bool CTqFdUiFieldFormatType::Load(TqXmlNode* node) {
  if (!node) return false;
  DeleteFormats();
  GetAttributeValue(node, XMLTAG_NAME, name);
  TqXmlNode* child = nullptr;
  if (GetChildNode(node, XMLTAG_HELPTEXT, &child)) helpText.Load(child);
  TqXmlNode* list = nullptr;
  if (!GetChildNode(node, XMLTAG_FORMATS, &list)) return true;
  TqXmlNode* items = nullptr;
  GetChildNodes(list, items);
  for (int i = 0, n = GetChildCount(items); i < n; ++i) {
    TqXmlNode* item = nullptr;
    if (!GetItemAtIndex(items, i, item) || !TqCatalogXml::IsElementNamed(item, XMLTAG_FORMAT)) continue;
    auto entry = std::make_unique<TQFDUI_FORMAT>();
    GetAttributeValue(item, XMLTAG_VERSION, entry->version);
    if (GetChildNode(item, XMLTAG_DISPLAYNAME, &child)) entry->displayName.Load(child);
    if (GetChildNode(item, XMLTAG_FORMATSTRING, &child)) entry->formatString.Load(child);
    entry->displayName.LoadFromResource(nullptr);
    if (entry->displayName.GetText().IsEmpty()) entry->displayName = entry->formatString;
    formats.push_back(std::move(entry));
  }
  return true;
}
