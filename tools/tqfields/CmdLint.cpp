// tqfields lint FILE: what a catalog author needs to know before shipping a catalog
// file: everything the loader would refuse or silently pass over, one finding a line.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <tqfdui/catalog/CatalogTags.h>
#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqfdui/formats/PrecisionFormats.h>
#include <tqhost/database/FormatParser.h>
#include <tqhost/xml/ResourceString.h>
#include "CatalogTool.h"
#include "Commands.h"

namespace {

using TqTool::utf8;

std::string nameOf(TqXmlNode* node) { return std::string(TqCFStringGetUtf8(TqXmlNodeGetName(node))); }

// Element names are matched as the loader matches them: without regard to case.
bool isElementNamed(TqXmlNode* node, const wchar_t* name) {
  TqCFTempString wanted(name);
  return TqXmlNodeIsElementNamed(node, wanted.ref());
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Format types whose format strings are not in the host's format syntax: date
// pictures, and the file name options that the file name evaluator reads.
constexpr const wchar_t* kNonNumericFormatTypes[] = {L"Date", L"Filename"};

bool takesNumberFormats(const CStdStr& formatType) {
  for (const wchar_t* name : kNonNumericFormatTypes)
    if (formatType.CollateNoCase(name) == 0) return false;
  return true;
}

struct Finding {
  int line;
  std::string message;
};

// Where a name or identifier was first seen.
struct FirstSeen {
  int line;
  std::string text;
};

class Linter {
public:
  explicit Linter(std::string file) : file_(std::move(file)) {}

  int run() {
    std::wstring path = TqTool::wide(file_);
    TqXmlParseResult result;
    TqXmlNode* document = TqXmlParseFile(path.c_str(), kCFXMLParserSkipWhitespace, &result);
    if (!document) {
      add(result.line, utf8(result.description.c_str()) + ": the catalog does not load");
      return report();
    }
    lintDocument(document);
    CFRelease(document);
    return report();
  }

private:
  void add(int line, std::string message) { findings_.push_back({line, std::move(message)}); }
  void add(TqXmlNode* node, std::string message) { add(TqXmlNodeGetLine(node), std::move(message)); }

  int report() {
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& f : findings_) {
      if (f.line > 0)
        std::printf("%s:%d: %s\n", file_.c_str(), f.line, f.message.c_str());
      else
        std::printf("%s: %s\n", file_.c_str(), f.message.c_str());
    }
    return findings_.empty() ? 0 : 1;
  }

  // Attribute names are matched exactly: one that differs from a known name only
  // in case is not read, and its member silently keeps its default.
  void checkAttributes(TqXmlNode* element, std::initializer_list<const wchar_t*> known) {
    for (int i = 0, n = TqXmlNodeGetAttributeCount(element); i < n; ++i) {
      CStdStr name;
      CFString2CString(TqXmlNodeGetAttributeName(element, i), name);
      bool exact = false;
      const wchar_t* near = nullptr;
      for (const wchar_t* k : known) {
        if (name == k)
          exact = true;
        else if (!near && name.CompareNoCase(k) == 0)
          near = k;
      }
      if (!exact && near)
        add(element, "attribute " + quoted(utf8(name)) + " of " + nameOf(element) +
                         " is not read (attribute names are matched with case): did you mean " + quoted(utf8(near)) +
                         "?");
    }
  }

  // Child elements are found by name, without regard to case, first of a name
  // only: a second one is not read, nor is one of a name the reader does not know.
  void checkChildren(TqXmlNode* element, std::initializer_list<const wchar_t*> known) {
    std::vector<const wchar_t*> seen;
    for (int i = 0, n = TqXmlNodeGetChildCount(element); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(element, i);
      if (!IsNodeElementType(child)) continue;
      const wchar_t* match = nullptr;
      for (const wchar_t* k : known)
        if (isElementNamed(child, k)) match = k;
      if (!match) {
        add(child, "element " + quoted(nameOf(child)) + " inside " + nameOf(element) + " is not read");
        continue;
      }
      if (std::find(seen.begin(), seen.end(), match) != seen.end())
        add(child,
            "a second " + utf8(match) + " element inside " + nameOf(element) + " is not read (only the first counts)");
      else
        seen.push_back(match);
    }
  }

  // A text read through the resource-string reader: only its resId attribute counts.
  void checkResourceString(TqXmlNode* element) {
    if (element) checkAttributes(element, {kTqResStringIdAttribute});
  }

  // Each word of a comma-separated list must be one of the map's words.
  template <std::size_t N>
  void checkWords(TqXmlNode* element, const wchar_t* attribute, const TqWordMapEntry (&map)[N], const char* what) {
    CStdStr words;
    if (!GetAttributeValue(element, attribute, words)) return;
    CStdContainer<CStdStr> pieces;
    TqUt::ParseDelimitedString(words, L",", pieces, 11);
    for (const CStdStr& piece : pieces) {
      bool known = false;
      for (const TqWordMapEntry& entry : map) known = known || piece.CollateNoCase(entry.word) == 0;
      if (!known) add(element, std::string(what) + " word " + quoted(utf8(piece)) + " is not known: it adds nothing");
    }
  }

  // Records whose lookups find the first of equal keys: a later one is never found.
  void checkDuplicate(std::map<std::wstring, FirstSeen>& seen, std::wstring key, TqXmlNode* element,
                      const std::string& what) {
    auto [it, inserted] = seen.emplace(std::move(key), FirstSeen{TqXmlNodeGetLine(element), what});
    if (!inserted)
      add(element,
          "duplicate " + what + " (first at line " + std::to_string(it->second.line) + "): lookups find the first one");
  }

  template <class Visit>
  void forRecords(TqXmlNode* list, const wchar_t* recordName, Visit visit) {
    if (!list) return;
    // A list holds any number of its records; elements of other names are not read.
    for (int i = 0, n = TqXmlNodeGetChildCount(list); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(list, i);
      if (IsNodeElementType(child) && !isElementNamed(child, recordName))
        add(child, "element " + quoted(nameOf(child)) + " inside " + nameOf(list) + " is not read");
    }
    for (int i = 0, n = TqXmlNodeGetChildCount(list); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(list, i);
      if (isElementNamed(child, recordName)) visit(child);
    }
  }

  void lintDocument(TqXmlNode* document) {
    TqXmlNode* root = GetChildTree(document, XMLTAG_FIELDCATALOG);
    if (!root) {
      TqXmlNode* first = nullptr;
      for (int i = 0; !first && i < TqXmlNodeGetChildCount(document); ++i)
        if (IsNodeElementType(TqXmlNodeGetChildAtIndex(document, i))) first = TqXmlNodeGetChildAtIndex(document, i);
      add(first ? TqXmlNodeGetLine(first) : 1, "no FieldCatalog element at the top level: the catalog does not load");
      return;
    }
    checkChildren(root, {XMLTAG_TORQUEL});
    TqXmlNode* torquel = GetChildTree(root, XMLTAG_TORQUEL);
    if (!torquel) {
      add(root, "FieldCatalog has no Torquel element: the catalog loads empty");
      return;
    }
    checkChildren(torquel, {XMLTAG_FIELDS, XMLTAG_CATEGORIES, XMLTAG_DATATYPES, XMLTAG_UNITS, XMLTAG_FORMATTYPES,
                            XMLTAG_CONVERSIONFACTORS});
    collectFormatTypes(GetChildTree(torquel, XMLTAG_FORMATTYPES));
    lintFormatTypes(GetChildTree(torquel, XMLTAG_FORMATTYPES));
    lintCategories(GetChildTree(torquel, XMLTAG_CATEGORIES));
    lintFields(GetChildTree(torquel, XMLTAG_FIELDS));
    lintDataTypes(GetChildTree(torquel, XMLTAG_DATATYPES));
    lintUnits(GetChildTree(torquel, XMLTAG_UNITS));
    lintConversionFactors(GetChildTree(torquel, XMLTAG_CONVERSIONFACTORS));
  }

  // Every format type name of the file, so that a format string may refer to a
  // precision format type defined further down.
  void collectFormatTypes(TqXmlNode* list) {
    if (!list) return;
    for (int i = 0, n = TqXmlNodeGetChildCount(list); i < n; ++i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(list, i);
      if (!isElementNamed(child, XMLTAG_FORMATTYPE)) continue;
      CStdStr name;
      GetAttributeValue(child, XMLTAG_NAME, name);
      formatTypes_.push_back(name);
    }
  }

  void lintFormatTypes(TqXmlNode* list) {
    std::map<std::wstring, FirstSeen> names;
    forRecords(list, XMLTAG_FORMATTYPE, [&](TqXmlNode* type) {
      checkAttributes(type, {XMLTAG_NAME});
      checkChildren(type, {XMLTAG_HELPTEXT, XMLTAG_FORMATS});
      checkResourceString(GetChildTree(type, XMLTAG_HELPTEXT));
      CStdStr name;
      GetAttributeValue(type, XMLTAG_NAME, name);
      checkDuplicate(names, name.CollateKeyNoCase(), type, "format type name " + quoted(utf8(name)));
      forRecords(GetChildTree(type, XMLTAG_FORMATS), XMLTAG_FORMAT, [&](TqXmlNode* format) {
        checkAttributes(format, {XMLTAG_VERSION});
        checkChildren(format, {XMLTAG_DISPLAYNAME, XMLTAG_FORMATSTRING});
        checkResourceString(GetChildTree(format, XMLTAG_DISPLAYNAME));
        TqXmlNode* formatString = GetChildTree(format, XMLTAG_FORMATSTRING);
        checkResourceString(formatString);
        if (!formatString) return;
        TqUtResString text;
        text.Load(formatString);
        text.LoadFromResource(nullptr);
        checkFormatString(formatString, text.GetText(), name, "of format type " + quoted(utf8(name)));
      });
    });
  }

  // A format string in the host's number format syntax must parse, and a units
  // mode in it whose precision format type the catalog lacks gets no precision
  // formats. Format strings of the non-numeric format types, and those whose
  // format type is not named, are left alone.
  void checkFormatString(TqXmlNode* element, const CStdStr& formatString, const CStdStr& formatType,
                         const std::string& whose) {
    if (formatType.IsEmpty() || !takesNumberFormats(formatType)) return;
    TqArray<TQFD_FORMAT*> elements;
    int offset = -1;
    const int status = tqdbParseFormat(formatString, elements, &offset);
    tqdbDeleteArray(elements);
    const std::string shown = "format string " + quoted(utf8(formatString)) + " " + whose;
    if (status != TqFdFormatStatus::kOk) {
      add(element,
          shown + " does not parse: " + utf8(tqdbFormatStatusText(status)) + " at offset " + std::to_string(offset));
      return;
    }
    int kind = 0;
    int number = 0;
    if (!GetDoubleFormat(formatType, formatString, kind, number)) return;
    const CStdStr precisionType = GetPrecisionFormatType(formatType, formatString);
    if (precisionType.IsEmpty() || isFormatType(precisionType)) return;
    add(element, shown + " has " + (kind == TqFdFormatKind::kAngularUnits ? "angular" : "linear") + " units mode " +
                     std::to_string(number) + ", whose precision format type " + quoted(utf8(precisionType)) +
                     " is not in the catalog: it offers no precisions");
  }

  void lintCategories(TqXmlNode* list) {
    std::map<std::wstring, FirstSeen> ids;
    std::map<std::wstring, FirstSeen> names;
    forRecords(list, XMLTAG_CATEGORY, [&](TqXmlNode* category) {
      checkAttributes(category, {XMLTAG_CATID, XMLTAG_NAME, XMLTAG_VISIBLE});
      checkChildren(category, {XMLTAG_DISPLAYNAME});
      checkResourceString(GetChildTree(category, XMLTAG_DISPLAYNAME));
      CStdStr text;
      auto id = static_cast<std::uint32_t>(GetAttributeValue(category, XMLTAG_CATID, text) ? ms_wtoi(text) : 0);
      // 4294967295 ("-1") marks categories that lookups pass over; several may carry it.
      if (id != kTqNoCategoryId)
        checkDuplicate(ids, std::to_wstring(id), category, "category id " + std::to_string(id));
      CStdStr name;
      GetAttributeValue(category, XMLTAG_NAME, name);
      categories_.push_back(name);
      checkDuplicate(names, name.CollateKeyNoCase(), category,
                     "category name " + quoted(utf8(name)) + " (names are compared without regard to case)");
    });
  }

  bool isFormatType(const CStdStr& name) const {
    for (const CStdStr& type : formatTypes_)
      if (type.CollateNoCase(name) == 0) return true;
    return false;
  }

  bool isCategory(const CStdStr& name) const {
    for (const CStdStr& category : categories_)
      if (category.CollateNoCase(name) == 0) return true;
    return false;
  }

  void lintFields(TqXmlNode* list) {
    std::map<std::wstring, FirstSeen> ids;
    std::map<std::wstring, FirstSeen> names;
    forRecords(list, XMLTAG_FIELD, [&](TqXmlNode* field) {
      checkAttributes(field, {XMLTAG_FIELDID, XMLTAG_NAME, XMLTAG_FIELDTYPE, XMLTAG_EVALID, XMLTAG_FIELDFORMATTYPE,
                              XMLTAG_FIELDFORMAT, XMLTAG_EVALOPTION, XMLTAG_VISIBLE});
      checkChildren(field, {XMLTAG_DISPLAYNAME, XMLTAG_FIELDCODE, XMLTAG_FIELDCATEGORIES, XMLTAG_OPTIONDIALOG});
      checkResourceString(GetChildTree(field, XMLTAG_DISPLAYNAME));
      checkResourceString(GetChildTree(field, XMLTAG_FIELDCODE));
      if (TqXmlNode* dialog = GetChildTree(field, XMLTAG_OPTIONDIALOG)) checkAttributes(dialog, {XMLTAG_CLASS});
      CStdStr text;
      auto id = static_cast<std::uint32_t>(GetAttributeValue(field, XMLTAG_FIELDID, text) ? ms_wtoi(text) : 0);
      checkDuplicate(ids, std::to_wstring(id), field, "field id " + std::to_string(id));
      CStdStr name;
      GetAttributeValue(field, XMLTAG_NAME, name);
      checkDuplicate(names, name.CollateKeyNoCase(), field, "field name " + quoted(utf8(name)));
      CStdStr formatType;
      if (GetAttributeValue(field, XMLTAG_FIELDFORMATTYPE, formatType) && !formatType.IsEmpty() &&
          !isFormatType(formatType))
        add(field, "fieldFormatType " + quoted(utf8(formatType)) + " of field " + quoted(utf8(name)) +
                       " names no format type");
      CStdStr fieldFormat;
      if (GetAttributeValue(field, XMLTAG_FIELDFORMAT, fieldFormat) && !fieldFormat.IsEmpty())
        checkFormatString(field, fieldFormat, formatType, "of field " + quoted(utf8(name)));
      TqXmlNode* categoriesElement = GetChildTree(field, XMLTAG_FIELDCATEGORIES);
      CStdStr categoryText;
      if (!GetChildNodeValue(field, XMLTAG_FIELDCATEGORIES, categoryText)) return;
      CStdContainer<CStdStr> pieces;
      TqUt::ParseDelimitedString(categoryText, L",;", pieces, 15);
      for (const CStdStr& piece : pieces)
        if (!isCategory(piece))
          add(categoriesElement, "category " + quoted(utf8(piece)) + " named by field " + quoted(utf8(name)) +
                                     " does not exist: the field is not listed under it");
    });
  }

  void lintDataTypes(TqXmlNode* list) {
    forRecords(list, XMLTAG_DATATYPE, [&](TqXmlNode* dataType) {
      checkAttributes(dataType, {XMLTAG_NAME, XMLTAG_ATTRIB_DATATYPE, XMLTAG_ATTRIB_UNITTYPE, XMLTAG_ATTRIB_FORMATTYPE,
                                 XMLTAG_ATTRIB_FORMAT});
      checkChildren(dataType, {XMLTAG_DISPLAYNAME});
      checkResourceString(GetChildTree(dataType, XMLTAG_DISPLAYNAME));
      CStdStr word;
      if (GetAttributeValue(dataType, XMLTAG_ATTRIB_DATATYPE, word) && DataTypeStringToDataType(word) == 0)
        add(dataType, "data type word " + quoted(utf8(word)) + " is not known: the value type is 0");
      checkWords(dataType, XMLTAG_ATTRIB_UNITTYPE, kTqUnitTypeWords, "unit type");
      CStdStr formatType;
      if (GetAttributeValue(dataType, XMLTAG_ATTRIB_FORMATTYPE, formatType) && !formatType.IsEmpty() &&
          !isFormatType(formatType))
        add(dataType, "formatType " + quoted(utf8(formatType)) + " names no format type");
      CStdStr format;
      CStdStr name;
      GetAttributeValue(dataType, XMLTAG_NAME, name);
      if (GetAttributeValue(dataType, XMLTAG_ATTRIB_FORMAT, format) && !format.IsEmpty())
        checkFormatString(dataType, format, formatType, "of data type " + quoted(utf8(name)));
    });
  }

  void lintUnits(TqXmlNode* list) {
    std::vector<FirstSeen> names;
    forRecords(list, XMLTAG_UNIT, [&](TqXmlNode* unit) {
      checkAttributes(unit, {XMLTAG_NAME, XMLTAG_ATTRIB_POSITION, XMLTAG_ATTRIB_UNITTYPE, XMLTAG_ATTRIB_UNITFORMAT,
                             XMLTAG_ATTRIB_CONVERSIONFACTOR});
      checkChildren(unit, {XMLTAG_DISPLAYNAME});
      checkResourceString(GetChildTree(unit, XMLTAG_DISPLAYNAME));
      checkWords(unit, XMLTAG_ATTRIB_UNITTYPE, kTqUnitTypeWords, "unit type");
      checkWords(unit, XMLTAG_ATTRIB_UNITFORMAT, kTqUnitFormatWords, "unit format");
      // Units are found by name as format strings write it, case ignored.
      CStdStr name;
      GetAttributeValue(unit, XMLTAG_NAME, name);
      for (const FirstSeen& earlier : names) {
        if (name.CompareNoCase(TqTool::wide(earlier.text).c_str()) != 0) continue;
        add(unit, "duplicate unit name " + quoted(utf8(name)) + " (first at line " + std::to_string(earlier.line) +
                      "): lookups find the first one");
        break;
      }
      names.push_back({TqXmlNodeGetLine(unit), utf8(name)});
    });
  }

  void lintConversionFactors(TqXmlNode* list) {
    forRecords(list, XMLTAG_CONVERSIONFACTOR, [&](TqXmlNode* factor) {
      checkAttributes(factor, {XMLTAG_FROM, XMLTAG_TO, XMLTAG_FACTOR});
    });
  }

  std::string file_;
  std::vector<Finding> findings_;
  std::vector<CStdStr> formatTypes_;
  std::vector<CStdStr> categories_;
};

}  // namespace

int runLint(const CommandLine& line) {
  if (line.args.size() != 1) {
    std::fprintf(stderr, "usage: tqfields lint FILE\n");
    return 2;
  }
  return Linter(line.args[0]).run();
}
