// Fuzz target: catalog bytes.
//  - Parsed from memory, the tree keeps its promises (kinds, parents, names,
//    attributes, no white-space text, UTF-8 texts), and parsing the same bytes
//    from a file gives the same tree or the same error.
//  - Loaded into a catalog that holds the bundled catalog: a failed load leaves
//    it identical, record by record and address by address, with message 1001
//    exactly when the file cannot be parsed; a load that succeeds gives what
//    reading the parsed tree gives, every category member is one of its fields,
//    once, as the fields' category names say, and every lookup answers what a
//    walk in file order answers, with a record of the catalog.
//  - Nothing stays alive after a reset: no record, no document, no string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tqhost/base/StringUtil.h>
#include "CatalogFuzzSupport.h"

namespace {

using namespace TqFuzz;

// Empty text counts as white space too, because nothing is found in it, so the check on text nodes
// also forbids a text node with no characters.
bool isWhiteSpaceOnly(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A round trip: bytes that do not decode come back changed, or not at all, and so differ from the
// original.
bool isUtf8(std::string_view text) { return TqUt::toUtf8(TqUt::fromUtf8(text)) == text; }

// Checks every node of a document and writes the tree out, one node a line.
std::string checkTree(TqXmlNode* document) {
  // The written tree serves as a value to compare: two parses agree when their strings are equal,
  // so whatever should tell them apart has to go into it.
  std::string out;
  require(TqXmlNodeGetKind(document) == TqXmlNodeKind::Document, "a parse gives a document");
  require(TqXmlNodeGetParent(document) == nullptr && TqXmlNodeGetLine(document) == 0, "the document is the top");
  std::vector<std::pair<TqXmlNode*, int>> stack{{document, 0}};  // no recursion: documents nest deep
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    const TqXmlNodeKind kind = TqXmlNodeGetKind(node);
    const std::string_view name = TqCFStringGetUtf8(TqXmlNodeGetName(node));
    const std::string_view text = TqCFStringGetUtf8(TqXmlNodeGetText(node));
    // Nodes are written parent first, so depth and order together fix the nesting: b inside a
    // gives the depths 1 and 2, b after a gives 1 and 1. The line number is written too, so a node
    // placed on another line also makes two trees differ.
    out += std::to_string(depth) + " " + std::to_string(static_cast<int>(kind)) + " " +
           std::to_string(TqXmlNodeGetLine(node)) + " <" + std::string(name) + "> \"" + std::string(text) + "\"";
    require(isUtf8(name) && isUtf8(text), "names and texts are UTF-8");
    const int attributes = TqXmlNodeGetAttributeCount(node);
    if (kind == TqXmlNodeKind::Element) {
      require(!name.empty(), "an element has a name");
      require(TqXmlNodeIsElementNamed(node, TqXmlNodeGetName(node)), "an element is named as its name");
      require(TqXmlNodeGetText(node) == nullptr, "an element has no text of its own");
      for (int a = 0; a < attributes; ++a) {
        CFStringRef attributeName = TqXmlNodeGetAttributeName(node, a);
        CFStringRef value = TqXmlNodeGetAttributeValue(node, a);
        require(attributeName && value, "every attribute has a name and a value");
        // Compares the characters, not the string objects. A name that an element carried twice
        // with different values would fail here, since the lookup can answer with only one of
        // them.
        require(CFStringCompare(TqXmlNodeFindAttribute(node, attributeName), value, 0) == kCFCompareEqualTo,
                "an attribute is found by its name");
        require(isUtf8(TqCFStringGetUtf8(attributeName)) && isUtf8(TqCFStringGetUtf8(value)), "attributes are UTF-8");
        out +=
            " " + std::string(TqCFStringGetUtf8(attributeName)) + "=\"" + std::string(TqCFStringGetUtf8(value)) + "\"";
      }
      require(TqXmlNodeGetAttributeName(node, attributes) == nullptr, "no attribute past the last");
    } else {
      require(attributes == 0, "only elements have attributes");
    }
    if (kind == TqXmlNodeKind::Text) require(!isWhiteSpaceOnly(text), "no text node holds only white space");
    // The document is exempt because its line is 0, as required at the top of this function.
    if (kind != TqXmlNodeKind::Document) require(TqXmlNodeGetLine(node) >= 1, "a node has a line");
    out += "\n";
    const int count = TqXmlNodeGetChildCount(node);
    require(
        count >= 0 && TqXmlNodeGetChildAtIndex(node, count) == nullptr && TqXmlNodeGetChildAtIndex(node, -1) == nullptr,
        "no child outside the list");
    if (kind != TqXmlNodeKind::Document && kind != TqXmlNodeKind::Element)
      require(count == 0, "only elements have children");
    // The stack hands back the last node pushed, so children go on from last to first. For A, B, C
    // the pushes are C, B, A, and A is written with its whole subtree before B, which keeps the
    // output in document order.
    for (int i = count - 1; i >= 0; --i) {
      TqXmlNode* child = TqXmlNodeGetChildAtIndex(node, i);
      // A node listed under two different parents fails here, as it can name only one of them.
      require(child && TqXmlNodeGetParent(child) == node, "a child's parent is the node");
      require(TqXmlNodeGetKind(child) != TqXmlNodeKind::Document && TqXmlNodeGetKind(child) != TqXmlNodeKind::None,
              "a child is a node of the document");
      stack.emplace_back(child, depth + 1);
    }
  }
  return out;
}

// A parse, its status and its tree written out.
struct Parse {
  TqXmlParseResult result;
  std::string tree;
};

// Takes either outcome of a parse. Without a document the tree stays empty, and the status and
// place of the error are what is left to compare. The document is only read here; releasing it
// remains the caller's task.
Parse checkParse(TqXmlNode* document, const TqXmlParseResult& result) {
  Parse parse{result, {}};
  if (!document) {
    require(!result, "a parse without a document reports why");
    require(result.line >= 0 && result.column >= 0, "an error's place is not negative");
    return parse;
  }
  require(static_cast<bool>(result) && result.description.empty(), "a document comes with success");
  parse.tree = checkTree(document);
  return parse;
}

// The catalog that holds the bundled catalog between inputs, and what it holds.
struct Bundled {
  CTqFdUiFieldCatalog catalog;
  std::wstring content;
  // Addresses, not contents, in the order recordsOf gives them. They are valid only until the next
  // successful load, which is why restore() takes them anew.
  std::vector<const void*> records;
  TqHostTesting::Counters counters;

  Bundled() {
    require(catalog.Load(bundledCatalog().c_str()), "the bundled catalog loads");
    content = contentOf(catalog, true);
    records = recordsOf(catalog);
    // Taken last, so that whatever the load, contentOf and recordsOf leave alive belongs to the
    // baseline. restore() does not renew it: anything an input leaves behind is measured against
    // the state before the first input.
    counters = TqHostTesting::counters();
  }
  void restore() {
    require(catalog.Load(bundledCatalog().c_str()), "the bundled catalog loads again");
    requireEqual(contentOf(catalog, true), content, "the bundled catalog loads alike every time");
    records = recordsOf(catalog);
  }
};

// Built on the first call and kept for the life of the process, so the inputs share one catalog
// and each has to leave it holding the bundled content.
Bundled& bundled() {
  static Bundled b;
  return b;
}

// The category that stands for a field: its one category, however often it is
// named; of several, the first whose catId is not 4294967295, else the first
// of all (firstOfAll) or none.
CTqFdUiFieldCategory* chosenCategory(const std::vector<CTqFdUiFieldCategory*>& found, bool firstOfAll) {
  if (found.empty()) return nullptr;
  // {A, A} counts 2 of 2 and gives A, even if A's catId is 4294967295; {A, B, A} counts 2 of 3 and
  // goes on to the search by catId. A single category always ends here.
  if (std::count(found.begin(), found.end(), found[0]) == static_cast<std::ptrdiff_t>(found.size())) return found[0];
  for (CTqFdUiFieldCategory* category : found)
    if (category->catId != kTqNoCategoryId) return category;
  return firstOfAll ? found[0] : nullptr;
}

template <class T>
std::vector<T*> asVector(const CTypedPtrArray<T*>& array) {
  // Copies pointers only; the records stay the catalog's. Comparing two such vectors therefore
  // demands the very same records in the same order, not merely equal ones.
  return std::vector<T*>(array.begin(), array.end());
}

// Membership and every lookup of a loaded catalog against the plain walk.
void checkLoaded(const CTqFdUiFieldCatalog& c) {
  for (int i = 0; i < c.GetCategoryCount(); ++i) {
    const CTqFdUiFieldCategory* category = c.GetCategoryAt(i);
    std::vector<CTqFdUiField*> members;
    for (int f = 0; f < c.GetFieldCount(); ++f) {
      std::vector<CTqFdUiFieldCategory*> of = Plain::categoriesOf(c, c.GetFieldAt(f));
      // Testing for presence adds a field once even if it names the category twice, and the walk
      // over the fields keeps the members in file order.
      if (std::find(of.begin(), of.end(), category) != of.end()) members.push_back(c.GetFieldAt(f));
    }
    require(asVector(category->fields) == members, "a category's members are the fields that name it, once each");
  }

  // Queries by code resolve the records' codes; resolve them all first.
  for (int i = 0; i < c.GetFieldCount(); ++i) c.GetFieldAt(i)->fieldCode.LoadFromResource(nullptr);
  // Each lookup is compared with a walk over the catalog, so only the first 64 fields are asked
  // about. The resolving above has no such cap, because the walk by code further down reads the
  // text of every field.
  const int fields = std::min(c.GetFieldCount(), 64);
  for (int i = 0; i < fields; ++i) {
    const CTqFdUiField* field = c.GetFieldAt(i);
    require(c.GetField(field->fieldId) == Plain::fieldById(c, field->fieldId), "a field by its id");
    CTqFdUiField* out = nullptr;
    require(c.GetField(field->fieldId, out) && out == Plain::fieldById(c, field->fieldId), "a field by its id, out");
    const std::vector<CTqFdUiFieldCategory*> categories = Plain::categoriesOf(c, field);
    CTypedPtrArray<CTqFdUiFieldCategory*> found;
    require(c.GetCategory(field, found) == static_cast<int>(categories.size()) && asVector(found) == categories,
            "a field's categories");
    // Ids may repeat. The lookup has only the id to go by, so the categories expected are those of
    // the first field with that id, which need not be the field at hand.
    const CTqFdUiField* first = Plain::fieldById(c, field->fieldId);
    require(c.GetCategoryOfField(field->fieldId) ==
                (field->fieldId == kTqNoCategoryId ? nullptr : chosenCategory(Plain::categoriesOf(c, first), false)),
            "a field's one category");
    const CTqFdUiFieldFormatType* formatType = nullptr;
    require(c.GetFormatType(field, formatType) == (formatType != nullptr) &&
                formatType == Plain::formatTypeByName(c, field->fieldFormatType),
            "a field's format type");

    CTqFdUiField* byName = nullptr;
    CTqFdUiFieldCategory* category = nullptr;
    const CTqFdUiField* plainByName = Plain::fieldByName(c, field->name);
    require(c.GetField(field->name, &byName, &category, 1) == (plainByName != nullptr) && byName == plainByName,
            "a field by its name");
    // Unlike GetCategoryOfField above, this lookup falls back on the first category when several
    // different ones all have the catId 4294967295; hence true here and false there.
    require(category == (plainByName ? chosenCategory(Plain::categoriesOf(c, plainByName), true) : nullptr),
            "the category of a field found by name");
    const CStdStr& code = field->fieldCode.GetText();
    // Stays null for an empty code, as the walk below then does not start, so asking by an empty
    // code has to find nothing.
    const CTqFdUiField* plainByCode = nullptr;
    for (int k = 0; k < c.GetFieldCount() && !code.IsEmpty() && !plainByCode; ++k)
      if (Plain::sameName(c.GetFieldAt(k)->fieldCode.GetText(), code)) plainByCode = c.GetFieldAt(k);
    CTqFdUiField* byCode = nullptr;
    // The overload that was asked by name with 1 is asked by code with 0.
    require(c.GetField(code, &byCode, nullptr, 0) == (plainByCode != nullptr) && byCode == plainByCode,
            "a field by its code");
  }
  for (int i = 0; i < std::min(c.GetCategoryCount(), 64); ++i) {
    const CTqFdUiFieldCategory* category = c.GetCategoryAt(i);
    require(c.GetCategory(category->catId) == Plain::categoryById(c, category->catId), "a category by its id");
    require(c.GetCategory(category->name.c_str()) == Plain::categoryByName(c, category->name), "a category by name");
  }
  for (int i = 0; i < std::min(c.GetDataTypeCount(), 64); ++i) {
    const TqDataType pair = c.GetDataTypeAt(i)->dataType;
    // Asks for the pair itself, for its value type with unit type 0, and with the lowest bit of
    // the unit type flipped: 4 becomes 5, and 5 becomes 4. The last two may have no record, so
    // misses are compared as well.
    for (TqDataType asked : {pair, TqDataType{pair.valueType, 0}, TqDataType{pair.valueType, pair.unitType ^ 1}})
      require(c.GetDataType(asked) == Plain::dataType(c, asked), "a data type by its pair");
  }
  for (int i = 0; i < std::min(c.GetFormatTypeCount(), 64); ++i) {
    const CStdStr& name = c.GetFormatTypeAt(i)->name;
    require(c.GetFormatType(name.c_str()) == Plain::formatTypeByName(c, name), "a format type by name");
  }
  require(!c.GetFormatType(static_cast<const wchar_t*>(nullptr)), "no format type without a name");

  // By evaluator: the first field's identifier and one that no field has.
  CStdContainer<CStdStr> identifiers;
  if (c.GetFieldCount() > 0) identifiers.Add(c.GetFieldAt(0)->evalId);
  // The escape ends after 1F because n is not a hexadecimal digit. Should a field carry this
  // identifier after all, the check still holds, since the expected fields are chosen with the
  // same list.
  identifiers.Add(CStdStr(L"\x1Fnone"));
  std::vector<CTqFdUiField*> matching;
  for (int i = 0; i < c.GetFieldCount(); ++i)
    if (TqUt::FindInArray(c.GetFieldAt(i)->evalId, identifiers, 0) >= 0) matching.push_back(c.GetFieldAt(i));
  CTypedPtrArray<CTqFdUiField*> byEvaluator;
  require(
      c.GetField(&identifiers, byEvaluator) == static_cast<int>(matching.size()) && asVector(byEvaluator) == matching,
      "the fields of the evaluators");
  std::vector<CTqFdUiFieldCategory*> withMatching;
  for (int i = 0; i < c.GetCategoryCount(); ++i) {
    const auto members = asVector(c.GetCategoryAt(i)->fields);
    // One shared field is enough for a category to count. With no matching field the search
    // returns the end, and no category is expected.
    if (std::find_first_of(members.begin(), members.end(), matching.begin(), matching.end()) != members.end())
      withMatching.push_back(c.GetCategoryAt(i));
  }
  CTypedPtrArray<CTqFdUiFieldCategory*> categoriesByEvaluator;
  require(c.GetCategory(identifiers, categoriesByEvaluator) == static_cast<int>(withMatching.size()) &&
              asVector(categoriesByEvaluator) == withMatching,
          "the categories of the evaluators");
  CTypedPtrArray<CTqFdUiField*> all;
  // The result is 0 although the array receives every field; with identifiers the result is the
  // number found.
  require(c.GetField(nullptr, all) == 0 && all.GetSize() == c.GetFieldCount(), "without identifiers, every field");
}

}  // namespace

// The entry point libFuzzer calls for each input. The bytes are parsed from memory and from a
// file, the parsed tree is read into a catalog of its own, and the same file is then loaded over
// the bundled catalog. Either outcome ends with the bundled content in place, which the next input
// relies on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bundled& base = bundled();
  // Comes after bundled(), so that nothing shown by the first load is counted among this input's
  // messages.
  TqHostTesting::clearMessages();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  TqXmlParseResult memoryResult;
  TqXmlNode* document = TqXmlParseMemory(bytes, kCFXMLParserSkipWhitespace, &memoryResult);
  const bool parsed = document != nullptr;
  const Parse fromMemory = checkParse(document, memoryResult);
  // The same path serves the parse below and the catalog's load later, so all of them read the
  // same bytes.
  const std::wstring& path = catalogFile(bytes);
  TqXmlParseResult fileResult;
  TqXmlNode* fromFileDocument = TqXmlParseFile(path.c_str(), kCFXMLParserSkipWhitespace, &fileResult);
  const Parse fromFile = checkParse(fromFileDocument, fileResult);
  CFRelease(fromFileDocument);
  // The description of an error is not compared, only its status and place.
  require(fromFile.result.status == fromMemory.result.status && fromFile.result.line == fromMemory.result.line &&
              fromFile.result.column == fromMemory.result.column && fromFile.tree == fromMemory.tree,
          "a file parses as its bytes do in memory");

  // The catalog that reading the tree gives, to compare the load with.
  TqXmlNode* root = catalogElement(document);
  // Stays empty when there is no root; it is compared only after a successful load, which requires
  // one.
  std::wstring fromTree;
  if (root) {
    // Lives in this block only, so its records are gone before the document is released and before
    // the live objects are counted.
    CTqFdUiFieldCatalog read;
    read.Load(root);
    read.Categorize();
    fromTree = contentOf(read, false);
  }
  // From here on root may only be tested for null, not followed, since it belongs to the document.
  CFRelease(document);

  const bool loaded = base.catalog.Load(path.c_str());
  require(loaded == (root != nullptr), "a load succeeds exactly for a parsed file with a FieldCatalog element");
  const auto& shown = TqHostTesting::messages();
  // Three cases: bytes that do not parse give a message and no load, a parsed file without a
  // FieldCatalog element gives neither, and one with it gives a load and no message.
  if (!parsed) {
    require(shown.size() == 1 && shown[0].text.find(path) != std::wstring::npos,
            "a file that cannot be parsed shows one message, with its path");
  } else {
    require(shown.empty(), "a parsed file shows no message");
  }
  if (!loaded) {
    requireEqual(contentOf(base.catalog, true), base.content, "a failed load leaves the catalog as it was");
    // Equal content alone would also pass if the records had been thrown away and rebuilt; equal
    // addresses rule that out for callers holding pointers to them.
    require(recordsOf(base.catalog) == base.records, "a failed load keeps every record where it was");
  } else {
    require(base.catalog.GetPath() == path.c_str(), "a load sets the path");
    // The second argument must be the one the expected text was made with: false for fromTree,
    // true for the bundled content.
    requireEqual(contentOf(base.catalog, false), fromTree, "a load reads what the tree holds");
    checkLoaded(base.catalog);
    base.catalog.Reset();
    require(base.catalog.GetFieldCount() == 0 && base.catalog.GetCategoryCount() == 0 &&
                base.catalog.GetDataTypeCount() == 0 && base.catalog.GetUnitCount() == 0 &&
                base.catalog.GetFormatTypeCount() == 0 && base.catalog.GetUnitList().isEmpty(),
            "a reset leaves no record");
    checkLoaded(base.catalog);
    // Has to come before the counting below, because the baseline was taken with the bundled
    // catalog loaded.
    base.restore();
  }
  const TqHostTesting::Counters after = TqHostTesting::counters();
  require(after.liveXmlDocuments == base.counters.liveXmlDocuments, "no document stays alive");
  require(after.liveCFObjects == base.counters.liveCFObjects, "no platform string or URL stays alive");
  TqHostTesting::clearMessages();
  return 0;
}
