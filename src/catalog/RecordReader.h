// How catalog records read themselves from their elements: one reader serves a
// whole load, making each catalog name a platform string once and converting
// each text met again once. Internal to the library (and its tests).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/catalog/DataType.h>
#include <tqfdui/catalog/Field.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqfdui/catalog/FormatType.h>
#include <tqfdui/catalog/Unit.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/ResourceString.h>
#include "catalog/RecentEntries.h"

namespace TqCatalogRead {

// The names that the records read, each spelled as its XMLTAG_ constant says
// (ResId as the host's resource string attribute).
enum class Tag : std::uint8_t {
  Torquel,
  Fields,
  Field,
  Categories,
  Category,
  DataTypes,
  DataType,
  Units,
  Unit,
  FormatTypes,
  FormatType,
  Formats,
  Format,
  Name,
  DisplayName,
  HelpText,
  FormatString,
  Version,
  FieldId,
  FieldType,
  EvalId,
  FieldFormatType,
  FieldFormat,
  EvalOption,
  Visible,
  FieldCode,
  FieldCategories,
  OptionDialog,
  Class,
  CatId,
  AttribDataType,
  AttribUnitType,
  AttribFormatType,
  AttribFormat,
  AttribPosition,
  AttribUnitFormat,
  AttribConversionFactor,
  ResId,
  Count
};

// Reads elements through the XML access functions, with their rules (element
// names in any case, attribute names exactly, the first match in document
// order), but with every name made a platform string once for the whole tree,
// each element's attributes and children found in one pass, and each text met
// again (the tree holds a short text met lately once) converted once: equal
// texts share one copy. A reader serves one tree. Every operation throws
// std::bad_alloc when memory runs out.
class Reader {
public:
  Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader();

  // The attribute's text (borrowed from the tree), or null when it is absent.
  CFStringRef attribute(TqXmlNode* element, Tag name);
  // Copies the attribute's text into out; false (out unchanged) when absent.
  bool text(TqXmlNode* element, Tag name, CStdStr& out);
  // The attribute read as GetAttributeValue reads an integer: false (out
  // unchanged) when it is absent or empty.
  bool integer(TqXmlNode* element, Tag name, int& out);
  // An identifier: the attribute's text read as ms_wtoi reads it (an empty
  // text giving 0) into 32 bits; false (out unchanged) when it is absent.
  bool identifier(TqXmlNode* element, Tag name, std::uint32_t& out);
  // The attribute read as GetAttributeValue reads a floating-point number.
  bool number(TqXmlNode* element, Tag name, double& out);
  // The first child element of that name in any case, or null.
  TqXmlNode* child(TqXmlNode* element, Tag name);
  // True for an element of that name in any case.
  bool is(TqXmlNode* node, Tag name);
  // Copies the text of the node's first text child into out, as
  // GetChildNodeValue does for the named child; false (out unchanged) when the
  // child or its text is missing.
  bool childText(TqXmlNode* element, Tag name, CStdStr& out);
  // The same for a text that many records repeat, however far apart (the
  // categories that fields name): equal texts share one copy, so that
  // categorisation works each one out once.
  bool sharedChildText(TqXmlNode* element, Tag name, CStdStr& out);
  // Reads an element into a resource string with the host's reader
  // (TqUtResString::Load).
  void resourceString(TqXmlNode* element, TqUtResString& out);
  // A tree text as a CStdStr; a short text met before is shared.
  CStdStr convert(CFStringRef text);

private:
  // Finds the element's attributes, or its children, when another element was
  // asked about last.
  void attributesOf(TqXmlNode* element);
  void childrenOf(TqXmlNode* element);

  // A text converted, by the address of the tree's string.
  struct Converted {
    CFStringRef key = nullptr;
    CStdStr text;
  };
  // A text converted, by its content.
  struct Shared {
    std::uint64_t hash = 0;
    CFStringRef key = nullptr;  // a string of the tree with this text
    CStdStr text;
  };
  static constexpr std::size_t kConvertedMax = 64;  // longer texts are rarely met twice
  static constexpr std::size_t kSharedMax = 256;    // longer texts are converted each time
  static constexpr std::size_t kTags = static_cast<std::size_t>(Tag::Count);

  // The strings of the tree met once: a text is kept converted only when it
  // comes a second time, so that texts met once cost no place in `converted_`.
  static constexpr std::size_t kMetOnce = 4096;
  std::unique_ptr<CFStringRef[]> metOnce_;
  // The same for the contents of shared texts, by their hashes.
  std::unique_ptr<std::uint64_t[]> hashMetOnce_;

  TqCatalogXml::NameSet names_;
  TqXmlNode* attributesFor_ = nullptr;
  TqXmlNode* childrenFor_ = nullptr;
  std::array<CFStringRef, kTags> attributes_{};
  std::array<TqXmlNode*, kTags> children_{};
  RecentEntries<Converted, 1024> converted_;
  RecentEntries<Shared, 4096> shared_;  // room for the category texts of a large catalog
};

// Each reads one record from its element as the record's Load describes,
// writing into `record` as it goes; on failure (std::bad_alloc) the record may
// be half read.
void read(Reader& reader, CTqFdUiField& record, TqXmlNode* element);
void read(Reader& reader, CTqFdUiFieldCategory& record, TqXmlNode* element);
void read(Reader& reader, CTqFdUiDataType& record, TqXmlNode* element);
void read(Reader& reader, CTqFdUiUnit& record, TqXmlNode* element);
void read(Reader& reader, CTqFdUiFieldFormatType& record, TqXmlNode* element);

// The frame of a record's exported Load: false for a null node; otherwise
// `body` (reader) reads the record, into a copy that it puts in place only
// when the read is complete, and false comes back when memory runs out.
template <class Body>
bool loadGuarded(TqXmlNode* element, Body&& body) {
  if (!element) return false;
  try {
    Reader reader;
    body(reader);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace TqCatalogRead
