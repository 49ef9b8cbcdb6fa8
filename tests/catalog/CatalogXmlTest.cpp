// The catalog readers' XML access: opening a catalog file, child elements by
// name, attributes in their three forms, texts and the walk by index.
#include <gtest/gtest.h>

#include <tqfdui/catalog/CatalogXml.h>
#include "CatalogTestSupport.h"

namespace {

// Checks the catalog's XML access functions on small documents, some written to the test's folder
// and opened by path, the others parsed in memory through ParsedXml. Output variables start at a
// recognizable value, so a result left alone can be told from one written as null or zero.
// Messages and live-object counters belong to the host and not to a fixture object, so a test
// clears the former before counting them again and compares the latter with the value read at its
// start. The fixture's setup installs the test strings before a test body runs.
class CatalogXmlTest : public CatalogTest {};

// Copies into a std::string so that the comparisons with char literals compare characters, not
// addresses.
std::string text(CFStringRef s) { return std::string(TqCFStringGetUtf8(s)); }

// A non-null marker that is compared but not dereferenced. An output still equal to it was not
// written, which a null start value could not show.
TqXmlNode* const kUntouched = reinterpret_cast<TqXmlNode*>(0x1);

}  // namespace

// Opening a catalog file ------------------------------------------------------

TEST_F(CatalogXmlTest, TheTopLevelElementIsFoundInAnyCase) {
  // The count is compared with this starting value rather than with zero, so documents held
  // elsewhere do not matter.
  int before = TqHostTesting::counters().liveXmlDocuments;
  struct Case {
    const char* xml;
    bool opens;
  } cases[] = {
      {"<FieldCatalog><Torquel/></FieldCatalog>", true},
      {"<fieldcatalog/>", true},
      {"<!-- first --><?pi x?><FIELDCATALOG/>", true},
      {"<Catalog><FieldCatalog/></Catalog>", false},  // only at the top level
      {"<Fieldcatalogs/>", false},
  };
  for (const Case& c : cases) {
    TqXmlNode* root = kUntouched;
    std::wstring path = file("catalog.fdc", c.xml);
    // The refused cases are well-formed XML that lacks the wanted top-level element. They return
    // false and set the output to null, unlike a file that fails to parse, which leaves the output
    // alone.
    EXPECT_EQ(CreateDOMDocument(path.c_str(), root), c.opens) << c.xml;
    if (c.opens) {
      ASSERT_NE(root, nullptr) << c.xml;
      EXPECT_TRUE(IsNodeElementType(root));
      // The release is given the element that was handed out, not a document. Refused cases have
      // nothing to release here, so the opening function must have closed their documents itself
      // for the final count to match.
      ReleaseDOMDocument(root);
    } else {
      EXPECT_EQ(root, nullptr) << c.xml;  // written, as null
    }
  }
  // A file that parses but has no catalog element is refused without a message.
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, before);  // nothing stays open
}

TEST_F(CatalogXmlTest, AFileThatCannotBeParsedShowsMessage1001OnceWithItsPath) {
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"broken.fdc", "<FieldCatalog><Torquel></FieldCatalog>"},
      {"empty.fdc", ""},
      {"cut.fdc", "<FieldCatalog><Tor"},
  };
  for (const Case& c : cases) {
    // Clearing per case makes the size check below count this file's messages alone.
    TqHostTesting::clearMessages();
    std::wstring path = file(c.name, c.content);
    TqXmlNode* root = kUntouched;
    EXPECT_FALSE(CreateDOMDocument(path.c_str(), root)) << c.name;
    // On a parse failure the output keeps its old value, so a caller must go by the return value
    // and not test the pointer for null.
    EXPECT_EQ(root, kUntouched) << c.name;
    ASSERT_EQ(messages().size(), 1u) << c.name;
    EXPECT_NE(messages()[0].text.find(path), std::wstring::npos) << c.name;
    EXPECT_NE(messages()[0].text.find(L"could not be read"), std::wstring::npos) << c.name;  // string 1001
    EXPECT_EQ(messages()[0].style, 0u);
  }
  // A folder cannot be read as a file either.
  TqHostTesting::clearMessages();
  TqXmlNode* root = kUntouched;
  EXPECT_FALSE(CreateDOMDocument(TqUt::fromUtf8(folder_.path()).c_str(), root));
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(CatalogXmlTest, ANullPathOpensNothingAndShowsNothing) {
  TqXmlNode* root = kUntouched;
  EXPECT_FALSE(CreateDOMDocument(nullptr, root));
  EXPECT_EQ(root, kUntouched);
  EXPECT_TRUE(messages().empty());
  // Releasing null must be harmless; the check is simply that the call returns.
  ReleaseDOMDocument(nullptr);
}

TEST_F(CatalogXmlTest, TheCatalogURLBelongsToTheCaller) {
  int before = TqHostTesting::counters().liveCFObjects;
  CFURLRef url = CreateFieldXMLURL(L"/base/Support/TqFields.fdc");
  ASSERT_NE(url, nullptr);
  // A Copy function's result is owned by the caller, so the path needs its own release besides the
  // one for the URL.
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  EXPECT_EQ(text(path), "/base/Support/TqFields.fdc");
  EXPECT_FALSE(CFURLHasDirectoryPath(url));
  CFRelease(path);
  CFRelease(url);
  // With both releases done the count is back at its start, so creating the URL left no helper
  // object behind.
  EXPECT_EQ(TqHostTesting::counters().liveCFObjects, before);
  EXPECT_EQ(CreateFieldXMLURL(nullptr), nullptr);
}

// Child elements ---------------------------------------------------------------

TEST_F(CatalogXmlTest, TheFirstChildElementOfANameInAnyCaseAndOnlyDirectChildren) {
  // The Deep inside the first fields element has no n attribute, so finding "3" shows that
  // grandchildren are passed over. The comment reading Fields must not match, and the name Field
  // must not match as a prefix of Fields.
  ParsedXml xml("<r>text<!--Fields--><Other/><fields n=\"1\"><Deep/></fields><Fields n=\"2\"/><Deep n=\"3\"/></r>");
  TqXmlNode* r = xml.element();
  struct Case {
    const wchar_t* name;
    const char* n;  // the n attribute of the element found; null: none found
  } cases[] = {
      {L"Fields", "1"}, {L"FIELDS", "1"}, {L"Deep", "3"}, {L"Missing", nullptr}, {L"Field", nullptr},
  };
  for (const Case& c : cases) {
    TqXmlNode* found = GetChildTree(r, c.name);
    if (!c.n) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(text(GetAttributeValue(found, L"n")), c.n);
  }
  // A null parent gives null, as the next check shows, so lookups can be nested without testing
  // the step between.
  EXPECT_EQ(GetChildTree(GetChildTree(r, L"Other"), L"Deep"), nullptr);
  EXPECT_EQ(GetChildTree(nullptr, L"Fields"), nullptr);
  EXPECT_EQ(GetChildTree(r, nullptr), nullptr);

  TqXmlNode* out = kUntouched;
  EXPECT_TRUE(GetChildNode(r, L"fields", &out));
  EXPECT_EQ(out, GetChildTree(r, L"Fields"));
  // The output still holds the element found above, so null afterwards proves that a failed lookup
  // overwrites it.
  EXPECT_FALSE(GetChildNode(r, L"Missing", &out));
  EXPECT_EQ(out, nullptr);  // written, null included
  // With a null output the call just tells whether the child exists.
  EXPECT_TRUE(GetChildNode(r, L"Other", nullptr));
}

// Texts ------------------------------------------------------------------------

TEST_F(CatalogXmlTest, TheTextOfAnElementIsItsFirstTextChild) {
  // B gives "x", not "xy", because texts after the first are not joined on. C gives nothing
  // because the text of a nested element does not count. F shows that an entity does not split a
  // text: otherwise the result would be "one".
  ParsedXml xml(
      "<r><A>plain</A><B>x<!--c-->y</B><C><inner>z</inner></C><D/><E><!--c-->after</E><F>one&amp;two</F>"
      "<G><![CDATA[c]]>t</G><H><![CDATA[c]]></H></r>");
  TqXmlNode* r = xml.element();
  struct Case {
    const wchar_t* name;
    const char* value;  // null: no text
  } cases[] = {
      {L"A", "plain"},       {L"B", "x"},       {L"C", nullptr}, {L"D", nullptr},
      {L"E", "after"},       {L"F", "one&two"}, {L"G", "t"},     {L"H", nullptr},  // CDATA sections passed over
      {L"Missing", nullptr},
  };
  for (const Case& c : cases) {
    CFStringRef value = GetChildTreeValue(r, c.name);
    CStdStr out(L"unchanged");
    // The pointer form and the copying form must agree, and the copying form leaves its output
    // alone when there is no text.
    bool found = GetChildNodeValue(r, c.name, out);
    if (!c.value) {
      EXPECT_EQ(value, nullptr);
      EXPECT_FALSE(found);
      EXPECT_EQ(out, L"unchanged");
      continue;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(text(value), c.value);
    EXPECT_TRUE(found);
    EXPECT_EQ(out, CStdStr(TqUt::fromUtf8(c.value)));
  }
  EXPECT_EQ(GetTreeValue(nullptr), nullptr);
  EXPECT_EQ(GetChildTreeValue(nullptr, L"A"), nullptr);
  EXPECT_EQ(GetChildTreeValue(r, nullptr), nullptr);
}

// Attributes --------------------------------------------------------------------

TEST_F(CatalogXmlTest, AttributesInTheirTextIntegerAndNumberForms) {
  ParsedXml xml("<r Name=\"Upper\" id=\"42\" neg=\"-1\" empty=\"\" real=\"2.5\" word=\"abc\" spaced=\" 7\"/>");
  TqXmlNode* r = xml.element();
  struct Case {
    const wchar_t* name;
    bool text;  // the text form finds it
    const wchar_t* value;
    bool number;  // the integer and floating-point forms find it
    int integer;
    double real;
  } cases[] = {
      {L"name", false, nullptr, false, 0, 0},  // attribute names match exactly
      {L"Name", true, L"Upper", true, 0, 0},
      {L"id", true, L"42", true, 42, 42},
      {L"neg", true, L"-1", true, -1, -1},
      {L"empty", true, L"", false, 0, 0},  // present, but empty counts as absent for numbers
      {L"real", true, L"2.5", true, 2, 2.5},
      {L"word", true, L"abc", true, 0, 0},
      {L"spaced", true, L" 7", true, 7, 7},  // used as written; the readers skip leading blanks
      {L"missing", false, nullptr, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TqUt::toUtf8(c.name));
    CStdStr out(L"unchanged");
    EXPECT_EQ(GetAttributeValue(r, c.name, out), c.text);
    EXPECT_EQ(out, c.text ? c.value : L"unchanged");
    // The pointer form finds an empty attribute too, so non-null does not mean that there are
    // characters in it.
    EXPECT_EQ(GetAttributeValue(r, c.name) != nullptr, c.text);
    // No case expects 99 or 99.5, so these values survive only if the call wrote nothing. A true
    // result does not prove that the text was a number: "abc" returns true and writes 0, while
    // "2.5" read as an integer gives 2.
    int integer = 99;
    double real = 99.5;
    EXPECT_EQ(GetAttributeValue(r, c.name, integer), c.number);
    EXPECT_EQ(GetAttributeValue(r, c.name, real), c.number);
    if (c.number) {
      EXPECT_EQ(integer, c.integer);
      EXPECT_DOUBLE_EQ(real, c.real);
    } else {
      EXPECT_EQ(integer, 99);
      EXPECT_EQ(real, 99.5);
    }
  }
  CStdStr out(L"unchanged");
  EXPECT_FALSE(GetAttributeValue(nullptr, L"id", out));
  EXPECT_EQ(GetAttributeValue(r, nullptr), nullptr);
  EXPECT_EQ(GetAttributeValue(xml.document, L"id"), nullptr);  // the document is no element
}

// The walk by index -----------------------------------------------------------------

TEST_F(CatalogXmlTest, WalkingTheChildrenOfANode) {
  ParsedXml xml("<r>text<!--c--><a/><?p d?><b/></r>");
  TqXmlNode* r = xml.element();
  TqXmlNode* list = kUntouched;
  ASSERT_TRUE(GetChildNodes(r, list));
  // The list is the parent node itself, not a new object, so there is nothing extra to release and
  // its count is the parent's child count.
  EXPECT_EQ(list, r);
  EXPECT_EQ(GetChildCount(list), 5);  // text, comment and instruction count too
  std::vector<std::wstring> names;
  for (int i = 0; i < GetChildCount(list); ++i) {
    TqXmlNode* child = nullptr;
    ASSERT_TRUE(GetItemAtIndex(list, i, child));
    CStdStr name(L"none");
    // Only elements yield a name here. For the text, comment and instruction the call returns
    // false and leaves "none" in place, which gives the sequence expected below.
    EXPECT_EQ(GetNodeName(child, name), IsNodeElementType(child));
    names.push_back(name.str());
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"none", L"none", L"a", L"none", L"b"}));
  TqXmlNode* child = kUntouched;
  // Valid indexes are 0 to 4, so 5 is the first one past the end. It sets the output to null,
  // whereas a null list, tried next, leaves the output as it was.
  EXPECT_FALSE(GetItemAtIndex(list, 5, child));
  EXPECT_EQ(child, nullptr);
  child = kUntouched;
  EXPECT_FALSE(GetItemAtIndex(nullptr, 0, child));
  EXPECT_EQ(child, kUntouched);
  EXPECT_FALSE(GetChildNodes(nullptr, list));
  // A failed call keeps the earlier list, so the old value must not be taken for the result.
  EXPECT_EQ(list, r);
  EXPECT_EQ(GetChildCount(nullptr), 0);
  EXPECT_FALSE(IsNodeElementType(nullptr));
  CStdStr name(L"kept");
  EXPECT_FALSE(GetNodeName(nullptr, name));
  EXPECT_EQ(name, L"kept");
}

TEST_F(CatalogXmlTest, NamesAsWrittenAndPlatformStringsAsTexts) {
  ParsedXml xml("<FieldCatalog/>");
  CStdStr name;
  ASSERT_TRUE(GetNodeName(xml.element(), name));
  // Lookups ignore case, but the name comes back with the capitals it has in the document.
  EXPECT_EQ(name, L"FieldCatalog");
  EXPECT_EQ(ConvertCFStringToCString(TqXmlNodeGetName(xml.element())), L"FieldCatalog");
  EXPECT_TRUE(ConvertCFStringToCString(nullptr).IsEmpty());
}
