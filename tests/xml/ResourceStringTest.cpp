// TqUtResString: reading a text from a catalog element and resolving it against
// the host's current resource module.
#include <gtest/gtest.h>

#include <string>

#include <tqhost/base/StringUtil.h>
#include <tqhost/runtime/ResourceModules.h>
#include <tqhost/testing/HostTesting.h>
#include <tqhost/xml/ResourceString.h>
#include <tqhost/xml/XmlTree.h>

namespace {

// The test strings as the current resource module for the length of a test.
class ResourceStringTest : public ::testing::Test {
protected:
  // Runs before each test. When the load fails, the assertion ends the setup and the test body is
  // skipped, so no test runs without its module.
  void SetUp() override {
    module_ = TqUtResource::loadDll(TqUt::fromUtf8(TQ_BUILD_LIB_DIR "/TqTestStrings.dll").c_str(), 0, 0);
    ASSERT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
  }
  // The handle is reset before the module is freed, so the current resource module never names one
  // that is gone.
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    TqUtResource::freeDll(module_, 0);
  }

  // Reads the first element of a small document.
  TqUtResString read(const std::string& xml) {
    TqXmlNode* doc = TqXmlParseMemory(xml, kCFXMLParserSkipWhitespace);
    EXPECT_NE(doc, nullptr) << xml;
    TqUtResString text;
    // The documents used here have no prolog, so child 0 of the document is the element itself.
    EXPECT_TRUE(text.Load(TqXmlNodeGetChildAtIndex(doc, 0)));
    // The tree goes before the text is returned, so every check made on the result also shows that
    // it needs nothing of the document any more.
    CFRelease(doc);
    return text;
  }

  HINSTANCE module_ = nullptr;
};

}  // namespace

// A resId counts only as a plain number from 1 to 65535; with 65536, -1, a leading blank or
// letters the id is 0. With 2001 the source stays "Date" while the text becomes "Datum". Ids 2002
// (empty) and 2999 (absent) are kept as ids, yet the element's own text wins and the load returns
// false.
TEST_F(ResourceStringTest, TheElementsOwnTextOrTheResourceItNames) {
  struct Case {
    const char* xml;
    int resourceId;
    const wchar_t* source;
    const wchar_t* resolved;
    bool fromResource;
  } cases[] = {
      {"<DisplayName>Date</DisplayName>", 0, L"Date", L"Date", false},
      {"<DisplayName resId=\"2001\">Date</DisplayName>", 2001, L"Date", L"Datum", true},
      {"<DisplayName resId=\"2001\"/>", 2001, L"", L"Datum", true},
      {"<DisplayName resId=\"2002\">Own</DisplayName>", 2002, L"Own", L"Own", false},  // empty resource
      {"<DisplayName resId=\"2999\">Own</DisplayName>", 2999, L"Own", L"Own", false},  // missing resource
      {"<DisplayName resId=\"abc\">Own</DisplayName>", 0, L"Own", L"Own", false},
      {"<DisplayName resId=\"0\">Own</DisplayName>", 0, L"Own", L"Own", false},
      {"<DisplayName resId=\"65535\">Own</DisplayName>", 65535, L"Own", L"Own", false},  // the largest id
      {"<DisplayName resId=\"65536\">Own</DisplayName>", 0, L"Own", L"Own", false},
      {"<DisplayName resId=\"1\">Own</DisplayName>", 1, L"Own", L"Own", false},  // the smallest
      {"<DisplayName resId=\"70000\">Own</DisplayName>", 0, L"Own", L"Own", false},
      {"<DisplayName resId=\"-1\">Own</DisplayName>", 0, L"Own", L"Own", false},
      {"<DisplayName resId=\" 2001\">Own</DisplayName>", 0, L"Own", L"Own", false},
      {"<DisplayName ResId=\"2001\">Own</DisplayName>", 0, L"Own", L"Own", false},  // names match exactly
      {"<DisplayName>one<!-- note -->two</DisplayName>", 0, L"onetwo", L"onetwo", false},
      {"<DisplayName>a<![CDATA[<b>]]>c</DisplayName>", 0, L"a<b>c", L"a<b>c", false},
      {"<DisplayName><x>inner</x></DisplayName>", 0, L"", L"", false},
      {"<FormatString>%lu2%ct4%qf1 SQ. FT.</FormatString>", 0, L"%lu2%ct4%qf1 SQ. FT.", L"%lu2%ct4%qf1 SQ. FT.", false},
  };
  for (const Case& c : cases) {
    TqUtResString text = read(c.xml);
    EXPECT_EQ(text.GetResourceId(), c.resourceId) << c.xml;
    // Origin 1 marks a text read from an element, with or without a resId; SetText puts it back to
    // 0.
    EXPECT_EQ(text.GetOrigin(), 1) << c.xml;
    EXPECT_EQ(text.GetSource(), c.source) << c.xml;
    EXPECT_TRUE(text.GetText().IsEmpty()) << c.xml;  // not resolved yet
    // The load sets the text in both outcomes; its return value tells only whether the resource
    // supplied it.
    EXPECT_EQ(text.LoadFromResource(nullptr), c.fromResource) << c.xml;
    EXPECT_EQ(text.GetText(), c.resolved) << c.xml;
  }
}

TEST_F(ResourceStringTest, AnExplicitModuleAndTheHostsOwnStrings) {
  TqUtResString text = read("<DisplayName resId=\"2001\">Date</DisplayName>");
  // The fixture has made the test strings current, so the false result shows that a module passed
  // in wins over the current one.
  EXPECT_FALSE(text.LoadFromResource(TqHostTesting::hostResourceModule()));
  EXPECT_EQ(text.GetText(), L"Date");
  EXPECT_TRUE(text.LoadFromResource(module_));
  EXPECT_EQ(text.GetText(), L"Datum");
  AfxSetResourceHandle(nullptr);  // back to the host's strings
  // The text was "Datum" a moment ago. Resolving again starts from the id and the source, so a
  // failed lookup brings back "Date" and leaves no stale text.
  EXPECT_FALSE(text.LoadFromResource(nullptr));
  EXPECT_EQ(text.GetText(), L"Date");
}

TEST_F(ResourceStringTest, PlainTextsAndCopies) {
  TqUtResString empty;
  EXPECT_FALSE(empty.LoadFromResource(nullptr));
  EXPECT_EQ(empty, TqUtResString());
  TqUtResString text = read("<DisplayName resId=\"2001\">Date</DisplayName>");
  text.LoadFromResource(nullptr);
  TqUtResString copy = text;
  EXPECT_EQ(copy, text);
  // SetText drops the id, origin and source along with the old text, so a later load has nothing
  // to look up.
  copy.SetText(L"Plain");
  EXPECT_EQ(copy.GetResourceId(), 0);
  EXPECT_EQ(copy.GetOrigin(), 0);
  EXPECT_TRUE(copy.GetSource().IsEmpty());
  EXPECT_FALSE(copy.LoadFromResource(nullptr));  // a plain text stays as it is
  EXPECT_EQ(copy.GetText(), L"Plain");
  copy.SetText(nullptr);
  EXPECT_TRUE(copy.GetText().IsEmpty());
  EXPECT_EQ(text.GetText(), L"Datum");  // the copy was its own
}

TEST_F(ResourceStringTest, OnlyElementsAreRead) {
  TqXmlNode* doc = TqXmlParseMemory("<r>text<!--c--></r>", kCFXMLParserSkipWhitespace);
  ASSERT_NE(doc, nullptr);
  TqUtResString text;
  text.SetText(L"kept");
  // A failed load must leave the object as it was. The three refusals are null, the document node
  // and the text node inside <r>; the check after them finds "kept" unchanged.
  EXPECT_FALSE(text.Load(nullptr));
  EXPECT_FALSE(text.Load(doc));
  EXPECT_FALSE(text.Load(TqXmlNodeGetChildAtIndex(TqXmlNodeGetChildAtIndex(doc, 0), 0)));
  EXPECT_EQ(text.GetText(), L"kept");
  CFRelease(doc);
}
