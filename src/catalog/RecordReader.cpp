// How catalog records read themselves from their elements.
#include "catalog/RecordReader.h"

#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/base/TqString.h>

namespace TqCatalogRead {
namespace {

// The names of the tags, read from the exported constants, and whether each
// names an element or an attribute.
struct TagNames {
  // Indexed by the value of Tag; the reader's results keep the same order.
  TqCatalogXml::Name names[static_cast<std::size_t>(Tag::Count)];
  TagNames() {
    // The order must be that of Tag, entry for entry, because the loop below pairs texts[i] with
    // the tag whose value is i. The assertion compares only the counts, so two swapped entries
    // would compile and each tag would look up the other's name.
    const wchar_t* const texts[] = {
        XMLTAG_TORQUEL,
        XMLTAG_FIELDS,
        XMLTAG_FIELD,
        XMLTAG_CATEGORIES,
        XMLTAG_CATEGORY,
        XMLTAG_DATATYPES,
        XMLTAG_DATATYPE,
        XMLTAG_UNITS,
        XMLTAG_UNIT,
        XMLTAG_FORMATTYPES,
        XMLTAG_FORMATTYPE,
        XMLTAG_FORMATS,
        XMLTAG_FORMAT,
        XMLTAG_NAME,
        XMLTAG_DISPLAYNAME,
        XMLTAG_HELPTEXT,
        XMLTAG_FORMATSTRING,
        XMLTAG_VERSION,
        XMLTAG_FIELDID,
        XMLTAG_FIELDTYPE,
        XMLTAG_EVALID,
        XMLTAG_FIELDFORMATTYPE,
        XMLTAG_FIELDFORMAT,
        XMLTAG_EVALOPTION,
        XMLTAG_VISIBLE,
        XMLTAG_FIELDCODE,
        XMLTAG_FIELDCATEGORIES,
        XMLTAG_OPTIONDIALOG,
        XMLTAG_CLASS,
        XMLTAG_CATID,
        XMLTAG_ATTRIB_DATATYPE,
        XMLTAG_ATTRIB_UNITTYPE,
        XMLTAG_ATTRIB_FORMATTYPE,
        XMLTAG_ATTRIB_FORMAT,
        XMLTAG_ATTRIB_POSITION,
        XMLTAG_ATTRIB_UNITFORMAT,
        XMLTAG_ATTRIB_CONVERSIONFACTOR,
        kTqResStringIdAttribute,
    };
    static_assert(sizeof(texts) / sizeof(texts[0]) == static_cast<std::size_t>(Tag::Count));
    // The tags up to the first attribute, and a few after it, are element names.
    for (std::size_t i = 0; i < static_cast<std::size_t>(Tag::Count); ++i) {
      const auto tag = static_cast<Tag>(i);
      // The comparison relies on Tag::Format closing the leading run of element names in the
      // enumeration. An element tag added after it has to be listed here, as DisplayName is; Name,
      // which comes right after Format, is not listed and so is an attribute.
      const bool element = tag <= Tag::Format || tag == Tag::DisplayName || tag == Tag::HelpText ||
                           tag == Tag::FormatString || tag == Tag::FieldCode || tag == Tag::FieldCategories ||
                           tag == Tag::OptionDialog;
      names[i] = TqCatalogXml::Name{texts[i], element};
    }
  }
};

const TagNames& tagNames() {
  // Built on the first call and shared by every reader after that; the language runs this
  // initialisation once even when threads arrive together.
  static const TagNames names;
  return names;
}

// A hash of a text's bytes, eight at a time.
std::uint64_t textHash(std::string_view bytes) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, since the text need not be aligned for a
    // 64-bit read.
    std::memcpy(&word, bytes.data() + i, sizeof word);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    // A multiplication carries differences only towards the high bits. The shift folds them back
    // down to the low bits, which choose the set in shared_ and the place in hashMetOnce_.
    h ^= h >> 32;
  }
  // The last zero to seven bytes: a text of 19 bytes takes two words above and three steps here.
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ull;
  return h ^ (h >> 29);
}

// A tree text as a CStdStr of its own; out of memory throws.
CStdStr converted(CFStringRef text) {
  CStdStr made;
  // Both callers have turned null away already, so a failed conversion is reported as lack of
  // memory.
  if (!CFString2CString(text, made)) throw std::bad_alloc();
  return made;
}

}  // namespace

// The set gets the names in Tag order, so the arrays it fills can be indexed by a Tag and the
// number it gives for an element compared with one.
Reader::Reader() : names_(tagNames().names, static_cast<int>(Tag::Count)) {}

Reader::~Reader() = default;

void Reader::attributesOf(TqXmlNode* element) {
  // Elements are told apart by address alone, so the tree must stay unchanged while the reader is
  // in use.
  if (element == attributesFor_) return;
  // If the pass is left by an exception, the array may mix two elements; with null here the next
  // question runs the pass again.
  attributesFor_ = nullptr;  // until the pass is complete
  names_.attributes(element, attributes_.data());
  attributesFor_ = element;
}

void Reader::childrenOf(TqXmlNode* element) {
  // Remembered apart from the attributes, so looking up a record's child does not cost the record
  // its attributes. Asking for the child's own attributes does replace them.
  if (element == childrenFor_) return;
  childrenFor_ = nullptr;
  names_.children(element, children_.data());
  childrenFor_ = element;
}

CFStringRef Reader::attribute(TqXmlNode* element, Tag name) {
  // Null has to stop here: attributesFor_ starts as null, so attributesOf would take a null
  // element for one already read.
  if (!element) return nullptr;
  attributesOf(element);
  return attributes_[static_cast<std::size_t>(name)];
}

bool Reader::text(TqXmlNode* element, Tag name, CStdStr& out) {
  CFStringRef value = attribute(element, name);
  if (!value) return false;
  out = convert(value);
  return true;
}

bool Reader::integer(TqXmlNode* element, Tag name, int& out) {
  CFStringRef value = attribute(element, name);
  // An empty text counts as absent here but not in identifier(): an empty fieldType leaves a field
  // with 1, while an empty fieldId sets 0.
  if (!value || TqCFStringGetUtf8(value).empty()) return false;
  out = TqUt::Utf8ToInt(TqCFStringGetUtf8(value));
  return true;
}

bool Reader::identifier(TqXmlNode* element, Tag name, std::uint32_t& out) {
  CFStringRef value = attribute(element, name);
  if (!value) return false;
  // The cast wraps negative numbers modulo 2^32, so "-1" becomes 4294967295.
  out = static_cast<std::uint32_t>(TqUt::Utf8ToInt(TqCFStringGetUtf8(value)));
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
  childrenOf(element);
  return children_[static_cast<std::size_t>(name)];
}

bool Reader::is(TqXmlNode* node, Tag name) { return node && names_.element(node) == static_cast<int>(name); }

bool Reader::childText(TqXmlNode* element, Tag name, CStdStr& out) {
  CFStringRef text = GetTreeValue(child(element, name));
  if (!text) return false;
  out = convert(text);
  return true;
}

bool Reader::sharedChildText(TqXmlNode* element, Tag name, CStdStr& out) {
  CFStringRef text = GetTreeValue(child(element, name));
  if (!text) return false;
  std::string_view bytes = TqCFStringGetUtf8(text);
  // Tested before hashing, so a long text costs neither a hash nor a place in the cache.
  if (bytes.size() > kSharedMax) {
    out = converted(text);
    return true;
  }
  const std::uint64_t hash = textHash(bytes);
  Shared* slot = shared_.find(hash, [&](const Shared& entry) {
    // The same address needs no look at the bytes. Otherwise equal hashes are confirmed by
    // content, so two texts that share a hash are not confused; the test of entry.key passes over
    // empty entries.
    return entry.key == text || (entry.hash == hash && entry.key && TqCFStringGetUtf8(entry.key) == bytes);
  });
  if (!slot) {
    if (!hashMetOnce_) hashMetOnce_ = std::make_unique<std::uint64_t[]>(kMetOnce);
    // Each place remembers one hash, and a later one with the same remainder pushes it out. A text
    // met three times running is converted twice, kept the second time and copied from the cache
    // the third; if a rival for the place comes between, it counts as new again.
    std::uint64_t& met = hashMetOnce_[hash % kMetOnce];
    if (met != hash) {
      met = hash;  // the first time: converted, not kept
      out = converted(text);
      return true;
    }
    // Converted before add(), which drops the oldest entry of the set: if the conversion throws,
    // the cache is still as it was.
    CStdStr made = converted(text);
    slot = &shared_.add(hash);
    *slot = Shared{hash, text, std::move(made)};
  }
  out = slot->text;
  return true;
}

void Reader::resourceString(TqXmlNode* element, TqUtResString& out) {
  // Any failure of Load ends the read of the whole record; loadGuarded turns the exception into
  // false.
  if (!out.Load(element)) throw std::bad_alloc();
}

CStdStr Reader::convert(CFStringRef text) {
  if (!text) return {};
  if (TqCFStringGetUtf8(text).size() > kConvertedMax) return converted(text);
  const std::uint64_t hash = addressHash(text);
  // Looked up by address, without reading the text, unlike sharedChildText. The text is not null
  // here, so empty entries cannot match.
  Converted* slot = converted_.find(hash, [&](const Converted& entry) { return entry.key == text; });
  if (!slot) {
    if (!metOnce_) metOnce_ = std::make_unique<CFStringRef[]>(kMetOnce);
    CFStringRef& met = metOnce_[hash % kMetOnce];
    if (met != text) {
      met = text;  // the first time: converted, not kept
      return converted(text);
    }
    CStdStr made = converted(text);
    slot = &converted_.add(hash);
    *slot = Converted{text, std::move(made)};
  }
  return slot->text;
}

// Records ----------------------------------------------------------------------

void read(Reader& reader, CTqFdUiField& record, TqXmlNode* element) {
  // Members read without a fallback keep their value when the attribute is absent, while fieldType
  // and visible are set on every read.
  reader.identifier(element, Tag::FieldId, record.fieldId);
  reader.text(element, Tag::Name, record.name);
  int number = 0;
  record.fieldType = reader.integer(element, Tag::FieldType, number) ? number : 1;
  reader.text(element, Tag::EvalId, record.evalId);
  reader.text(element, Tag::FieldFormatType, record.fieldFormatType);
  reader.text(element, Tag::FieldFormat, record.fieldFormat);
  // The number may still hold the field type at this point, so only the result of integer() tells
  // whether an option was given.
  if (reader.integer(element, Tag::EvalOption, number)) record.evalOption = number;
  record.visible = reader.integer(element, Tag::Visible, number) ? number : -1;
  if (TqXmlNode* child = reader.child(element, Tag::DisplayName)) reader.resourceString(child, record.displayName);
  if (TqXmlNode* child = reader.child(element, Tag::FieldCode)) reader.resourceString(child, record.fieldCode);
  reader.sharedChildText(element, Tag::FieldCategories, record.fieldCategories);
  // Reading the child's class replaces the remembered attributes of the field, so it comes after
  // all of them have been read.
  if (TqXmlNode* child = reader.child(element, Tag::OptionDialog))
    reader.text(child, Tag::Class, record.optionDialogClass);
}

void read(Reader& reader, CTqFdUiFieldCategory& record, TqXmlNode* element) {
  reader.identifier(element, Tag::CatId, record.catId);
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
  // Unlike the members above, the factor is not reset when its attribute is absent or empty.
  if (reader.number(element, Tag::AttribConversionFactor, factor)) record.conversionFactor = factor;
  if (TqXmlNode* child = reader.child(element, Tag::DisplayName)) {
    TqUtResString resolved;
    reader.resourceString(child, resolved);
    // A unit keeps its display name as a plain string, so the resource string is resolved now,
    // before its text is taken.
    resolved.LoadFromResource(nullptr);
    record.displayName = TqString(resolved.GetText().view());
  }
}

void read(Reader& reader, CTqFdUiFieldFormatType& record, TqXmlNode* element) {
  // The formats are appended below, so those of an earlier read have to go first or the list would
  // hold both.
  record.DeleteFormats();
  reader.text(element, Tag::Name, record.name);
  if (TqXmlNode* child = reader.child(element, Tag::HelpText)) reader.resourceString(child, record.helpText);
  // Held in a local because asking for an item's children replaces the remembered children of this
  // element.
  TqXmlNode* list = reader.child(element, Tag::Formats);
  TqXmlNode* item = nullptr;
  for (int i = 0, n = list ? GetChildCount(list) : 0; i < n; ++i) {
    // Other children are passed over, so children Format, Unit, Format give n = 3 but two entries.
    if (!GetItemAtIndex(list, i, item) || !reader.is(item, Tag::Format)) continue;
    auto entry = std::make_unique<TQFDUI_FORMAT>();
    reader.text(item, Tag::Version, entry->version);
    if (TqXmlNode* child = reader.child(item, Tag::DisplayName)) reader.resourceString(child, entry->displayName);
    if (TqXmlNode* child = reader.child(item, Tag::FormatString)) reader.resourceString(child, entry->formatString);
    // Resolved before the test, so that a name held as a host resource is not taken for an empty
    // one. An entry still without a name shows its format string instead.
    entry->displayName.LoadFromResource(nullptr);
    if (entry->displayName.GetText().IsEmpty()) entry->displayName = entry->formatString;
    record.formats.push_back(std::move(entry));
  }
}

}  // namespace TqCatalogRead
