// How catalog records read themselves from their elements.
#include "catalog/RecordReader.h"

#include <new>
#include <utility>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/base/TqString.h>

namespace TqCatalogRead {
namespace {

// The text of each tag, read from the exported constants when first needed.
const wchar_t* tagText(Tag tag) {
  static const wchar_t* const* const kTexts[] = {
      &XMLTAG_TORQUEL,
      &XMLTAG_FIELDS,
      &XMLTAG_FIELD,
      &XMLTAG_CATEGORIES,
      &XMLTAG_CATEGORY,
      &XMLTAG_DATATYPES,
      &XMLTAG_DATATYPE,
      &XMLTAG_UNITS,
      &XMLTAG_UNIT,
      &XMLTAG_FORMATTYPES,
      &XMLTAG_FORMATTYPE,
      &XMLTAG_FORMATS,
      &XMLTAG_FORMAT,
      &XMLTAG_NAME,
      &XMLTAG_DISPLAYNAME,
      &XMLTAG_HELPTEXT,
      &XMLTAG_FORMATSTRING,
      &XMLTAG_VERSION,
      &XMLTAG_FIELDID,
      &XMLTAG_FIELDTYPE,
      &XMLTAG_EVALID,
      &XMLTAG_FIELDFORMATTYPE,
      &XMLTAG_FIELDFORMAT,
      &XMLTAG_EVALOPTION,
      &XMLTAG_VISIBLE,
      &XMLTAG_FIELDCODE,
      &XMLTAG_FIELDCATEGORIES,
      &XMLTAG_OPTIONDIALOG,
      &XMLTAG_CLASS,
      &XMLTAG_CATID,
      &XMLTAG_ATTRIB_DATATYPE,
      &XMLTAG_ATTRIB_UNITTYPE,
      &XMLTAG_ATTRIB_FORMATTYPE,
      &XMLTAG_ATTRIB_FORMAT,
      &XMLTAG_ATTRIB_POSITION,
      &XMLTAG_ATTRIB_UNITFORMAT,
      &XMLTAG_ATTRIB_CONVERSIONFACTOR,
      &kTqResStringIdAttribute,
  };
  static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == static_cast<std::size_t>(Tag::Count));
  return *kTexts[static_cast<std::size_t>(tag)];
}

std::size_t slotOf(CFStringRef text, std::size_t slots) {
  auto bits = reinterpret_cast<std::uintptr_t>(text);
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & (slots - 1);
}

}  // namespace

Reader::Reader() = default;

Reader::~Reader() = default;

const TqXmlName& Reader::find(TqXmlNode* node, Tag name) {
  // Numbers belong to one document: a node of another one starts afresh, and
  // so do the texts converted, whose addresses only mean something there.
  const TqXmlNode* document = TqXmlNodeGetDocument(node);
  if (document != document_) {
    document_ = document;
    found_.fill(false);
    if (converted_)
      for (std::size_t i = 0; i < kConverted; ++i) converted_[i] = Converted{};
  }
  auto index = static_cast<std::size_t>(name);
  if (!found_[index]) {
    TqCFTempString text(tagText(name));
    TqXmlName found = TqXmlDocumentFindName(node, text.ref());
    if (!found.document) throw std::bad_alloc();  // the lookup itself ran out of memory
    names_[index] = found;
    found_[index] = true;
  }
  return names_[index];
}

CFStringRef Reader::attribute(TqXmlNode* element, Tag name) {
  if (!element) return nullptr;
  return TqXmlNodeFindAttributeNamed(element, find(element, name));
}

bool Reader::text(TqXmlNode* element, Tag name, CStdStr& out) {
  CFStringRef value = attribute(element, name);
  if (!value) return false;
  out = convert(value);
  return true;
}

bool Reader::integer(TqXmlNode* element, Tag name, int& out) {
  CFStringRef value = attribute(element, name);
  if (!value || TqCFStringGetUtf8(value).empty()) return false;
  out = TqUt::Utf8ToInt(TqCFStringGetUtf8(value));
  return true;
}

bool Reader::number(TqXmlNode* element, Tag name, double& out) {
  CFStringRef value = attribute(element, name);
  if (!value || TqCFStringGetUtf8(value).empty()) return false;
  out = ms_wtof(convert(value));
  return true;
}

TqXmlNode* Reader::child(TqXmlNode* element, Tag name) {
  if (!element) return nullptr;
  return TqXmlNodeFindChildNamed(element, find(element, name));
}

bool Reader::is(TqXmlNode* node, Tag name) { return node && TqXmlNodeHasName(node, find(node, name)); }

bool Reader::childText(TqXmlNode* element, Tag name, CStdStr& out) {
  TqXmlNode* found = child(element, name);
  for (int i = 0, n = TqXmlNodeGetChildCount(found); i < n; ++i) {
    TqXmlNode* piece = TqXmlNodeGetChildAtIndex(found, i);
    if (TqXmlNodeGetKind(piece) != TqXmlNodeKind::Text) continue;
    out = convert(TqXmlNodeGetText(piece));
    return true;
  }
  return false;
}

void Reader::resourceString(TqXmlNode* element, TqUtResString& out) {
  // The usual element holds its text in one piece, or none: that text is
  // shared. Several pieces are joined as the host's own reader joins them.
  CFStringRef only = nullptr;
  int pieces = 0;
  for (int i = 0, n = TqXmlNodeGetChildCount(element); i < n && pieces < 2; ++i) {
    TqXmlNode* piece = TqXmlNodeGetChildAtIndex(element, i);
    TqXmlNodeKind kind = TqXmlNodeGetKind(piece);
    if (kind != TqXmlNodeKind::Text && kind != TqXmlNodeKind::CDataSection) continue;
    only = TqXmlNodeGetText(piece);
    ++pieces;
  }
  if (pieces > 1) {
    if (!out.Load(element)) throw std::bad_alloc();
    return;
  }
  CFStringRef resourceId = attribute(element, Tag::ResId);
  out.LoadParts(resourceId, pieces ? convert(only) : CStdStr());
}

CStdStr Reader::convert(CFStringRef text) {
  if (!text) return {};
  if (!converted_) converted_ = std::make_unique<Converted[]>(kConverted);
  Converted& slot = converted_[slotOf(text, kConverted)];
  if (slot.key != text) {
    CStdStr made;
    if (!CFString2CString(text, made)) throw std::bad_alloc();
    slot.text = std::move(made);
    slot.key = text;
  }
  return slot.text;
}

// Records ----------------------------------------------------------------------

void read(Reader& reader, CTqFdUiField& record, TqXmlNode* element) {
  if (CFStringRef id = reader.attribute(element, Tag::FieldId))
    record.fieldId = static_cast<std::uint32_t>(TqUt::Utf8ToInt(TqCFStringGetUtf8(id)));
  reader.text(element, Tag::Name, record.name);
  int number = 0;
  record.fieldType = reader.integer(element, Tag::FieldType, number) ? number : 1;
  reader.text(element, Tag::EvalId, record.evalId);
  reader.text(element, Tag::FieldFormatType, record.fieldFormatType);
  reader.text(element, Tag::FieldFormat, record.fieldFormat);
  if (reader.integer(element, Tag::EvalOption, number)) record.evalOption = number;
  record.visible = reader.integer(element, Tag::Visible, number) ? number : -1;
  if (TqXmlNode* child = reader.child(element, Tag::DisplayName)) reader.resourceString(child, record.displayName);
  if (TqXmlNode* child = reader.child(element, Tag::FieldCode)) reader.resourceString(child, record.fieldCode);
  reader.childText(element, Tag::FieldCategories, record.fieldCategories);
  if (TqXmlNode* child = reader.child(element, Tag::OptionDialog))
    reader.text(child, Tag::Class, record.optionDialogClass);
}

void read(Reader& reader, CTqFdUiFieldCategory& record, TqXmlNode* element) {
  if (CFStringRef id = reader.attribute(element, Tag::CatId))
    record.catId = static_cast<std::uint32_t>(TqUt::Utf8ToInt(TqCFStringGetUtf8(id)));
  reader.text(element, Tag::Name, record.name);
  int number = 0;
  record.visible = reader.integer(element, Tag::Visible, number) ? number : -1;
  if (TqXmlNode* child = reader.child(element, Tag::DisplayName)) reader.resourceString(child, record.displayName);
}

void read(Reader& reader, CTqFdUiDataType& record, TqXmlNode* element) {
  reader.text(element, Tag::Name, record.name);
  CStdStr word;
  if (reader.text(element, Tag::AttribDataType, word)) record.dataType.valueType = DataTypeStringToDataType(word);
  if (reader.text(element, Tag::AttribUnitType, word)) record.dataType.unitType = UnitTypeStringToUnitType(word);
  reader.text(element, Tag::AttribFormatType, record.formatType);
  reader.text(element, Tag::AttribFormat, record.format);
  if (TqXmlNode* child = reader.child(element, Tag::DisplayName)) reader.resourceString(child, record.displayName);
}

void read(Reader& reader, CTqFdUiUnit& record, TqXmlNode* element) {
  CStdStr text;
  record.name = reader.text(element, Tag::Name, text) ? TqString(text.view()) : TqString();
  int number = 0;
  record.position = reader.integer(element, Tag::AttribPosition, number) ? number : 3;
  record.unitType = 0;
  if (reader.text(element, Tag::AttribUnitType, text)) record.unitType = UnitTypeStringToUnitType(text);
  record.unitFormat = 0;
  if (reader.text(element, Tag::AttribUnitFormat, text)) record.unitFormat = UnitFormatStringToUnitFormat(text);
  double factor = 0.0;
  if (reader.number(element, Tag::AttribConversionFactor, factor)) record.conversionFactor = factor;
  if (TqXmlNode* child = reader.child(element, Tag::DisplayName)) {
    TqUtResString resolved;
    reader.resourceString(child, resolved);
    resolved.LoadFromResource(nullptr);
    record.displayName = TqString(resolved.GetText().view());
  }
}

void read(Reader& reader, CTqFdUiFieldFormatType& record, TqXmlNode* element) {
  record.DeleteFormats();
  reader.text(element, Tag::Name, record.name);
  if (TqXmlNode* child = reader.child(element, Tag::HelpText)) reader.resourceString(child, record.helpText);
  TqXmlNode* list = reader.child(element, Tag::Formats);
  for (int i = 0, n = TqXmlNodeGetChildCount(list); i < n; ++i) {
    TqXmlNode* item = TqXmlNodeGetChildAtIndex(list, i);
    if (!reader.is(item, Tag::Format)) continue;
    auto entry = std::make_unique<TQFDUI_FORMAT>();
    reader.text(item, Tag::Version, entry->version);
    if (TqXmlNode* child = reader.child(item, Tag::DisplayName)) reader.resourceString(child, entry->displayName);
    if (TqXmlNode* child = reader.child(item, Tag::FormatString)) reader.resourceString(child, entry->formatString);
    entry->displayName.LoadFromResource(nullptr);
    if (entry->displayName.GetText().IsEmpty()) entry->displayName = entry->formatString;
    record.formats.push_back(std::move(entry));
  }
}

}  // namespace TqCatalogRead
