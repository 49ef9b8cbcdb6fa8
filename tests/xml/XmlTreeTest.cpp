// The host's XML tree: node kinds, document order, text runs, names, attributes,
// lines, references, encodings and what hostile files get.
#include <expat.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <tqhost/testing/HostTesting.h>
#include <tqhost/xml/CFString.h>
#include <tqhost/xml/CFURL.h>
#include <tqhost/xml/CaseFold.h>
#include <tqhost/xml/XmlTree.h>
#include "TestFiles.h"

namespace {

// Makes a copy of the string's bytes, so the text can still be compared, joined or printed after
// the document that holds the CFString is released.
std::string utf8(CFStringRef s) { return std::string(TqCFStringGetUtf8(s)); }

// Owns a parsed document for the length of a test.
struct Document {
  // The parse runs in the body and not in an initializer for root, because result is declared
  // after root and would not be constructed yet when the parse wrote to it. A failed parse leaves
  // root null and is not reported here: tests that need the document assert root themselves, and
  // tests of refused input read result instead.
  explicit Document(std::string_view xml, unsigned options = kCFXMLParserSkipWhitespace) {
    root = TqXmlParseMemory(xml, options, &result);
  }
  // A copy would release the same root a second time.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  // Root may be null here, after a failed parse or when a test has released the document itself
  // and cleared root. Releasing a null node does nothing.
  ~Document() { CFRelease(root); }
  // An index outside the range gives null, as does any index when the parse failed, since the tree
  // functions take null nodes.
  TqXmlNode* child(int index) const { return TqXmlNodeGetChildAtIndex(root, index); }

  TqXmlNode* root = nullptr;
  TqXmlParseResult result;
};

TqXmlNode* childOf(TqXmlNode* node, int index) { return TqXmlNodeGetChildAtIndex(node, index); }

// Kind and text (or name) of every child, as "kind:text" entries.
std::vector<std::string> describe(TqXmlNode* node) {
  // Goes one level deep: an element is listed by its name, and its own children need a call of
  // their own. Sibling order is kept, so comparing the whole list checks kinds, texts and order at
  // once.
  std::vector<std::string> out;
  for (int i = 0; i < TqXmlNodeGetChildCount(node); ++i) {
    TqXmlNode* c = childOf(node, i);
    std::string entry;
    switch (TqXmlNodeGetKind(c)) {
      case TqXmlNodeKind::Element: entry = "element:" + utf8(TqXmlNodeGetName(c)); break;
      case TqXmlNodeKind::Text: entry = "text:" + utf8(TqXmlNodeGetText(c)); break;
      case TqXmlNodeKind::CDataSection: entry = "cdata:" + utf8(TqXmlNodeGetText(c)); break;
      case TqXmlNodeKind::Comment: entry = "comment:" + utf8(TqXmlNodeGetText(c)); break;
      case TqXmlNodeKind::ProcessingInstruction:
        // Joins target and data, so `<?tool run this?>` gives "pi:tool=run this".
        entry = "pi:" + utf8(TqXmlNodeGetName(c)) + "=" + utf8(TqXmlNodeGetText(c));
        break;
      case TqXmlNodeKind::DocumentType: entry = "doctype:" + utf8(TqXmlNodeGetName(c)); break;
      case TqXmlNodeKind::EntityReference: entry = "entity:" + utf8(TqXmlNodeGetName(c)); break;
      // A kind that is not named above still takes a place in the list, so an unexpected node
      // makes the comparison fail instead of going unseen.
      default: entry = "?";
    }
    out.push_back(entry);
  }
  return out;
}

using Strings = std::vector<std::string>;

// The kind and position (line, column, offset) of each element, text run,
// comment and CDATA section in document order, as the parser itself tells them
// at the first event of each
// (a text run starts where its first piece of character data does), in one
// call over the whole document: what the tree's lines must agree with.
Strings parserLines(const std::string& xml, bool dropBlank) {
  // What the callbacks share during the parse. Character data is gathered in text until another
  // event ends the run; only then is it known whether the whole run is blank. Processing
  // instructions have no handler here and so would not end a run; the documents compared this way
  // hold none.
  struct Run {
    XML_Parser parser = nullptr;
    bool dropBlank = false;
    Strings lines;
    std::string text;
    std::string textAt;
    bool inCdata = false;  // the section's own text goes to its node
    // Ends the current text run. It can be called at any event: with no text gathered it adds
    // nothing. The entry uses the position saved at the run's first piece, because by now the
    // parser already stands at the event that ended the run.
    void flush() {
      if (text.empty()) return;
      // The test is made on the text after references are replaced, so a run written as `&#10;`
      // and spaces counts as blank too. One other character anywhere keeps the whole run.
      bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
      if (!(blank && dropBlank)) lines.push_back("text@" + textAt);
      text.clear();
    }
    // Where the parser is: line, column (1-based) and byte offset.
    std::string here() const {
      // Expat counts lines from 1 but columns from 0, hence the one added to the column only. The
      // byte index counts from 0 and stays as it is.
      return std::to_string(XML_GetCurrentLineNumber(parser)) + ":" +
             std::to_string(XML_GetCurrentColumnNumber(parser) + 1) + ":" +
             std::to_string(XML_GetCurrentByteIndex(parser));
    }
    // The pending text comes before this node in the document, so its entry has to be added first;
    // the other way round the list would lose document order.
    void mark(const char* kind) {
      flush();
      lines.push_back(std::string(kind) + "@" + here());
    }
  } run;
  XML_Parser parser = XML_ParserCreate(nullptr);
  run.parser = parser;
  run.dropBlank = dropBlank;
  // The callbacks get the address of this local object, so the parser has to be freed before the
  // function returns.
  XML_SetUserData(parser, &run);
  // A start tag ends the text run and adds an entry. An end tag only ends the run, so that text
  // before and after `</a>` does not flow together.
  XML_SetElementHandler(
      parser, [](void* r, const XML_Char*, const XML_Char**) { static_cast<Run*>(r)->mark("element"); },
      [](void* r, const XML_Char*) { static_cast<Run*>(r)->flush(); });
  // Expat may hand over one run in several calls, for instance around a line break or a reference.
  // The position is taken only while text is still empty, which is at the first piece; later
  // pieces are appended.
  XML_SetCharacterDataHandler(parser, [](void* r, const XML_Char* s, int len) {
    Run& run = *static_cast<Run*>(r);
    if (run.inCdata) return;
    if (run.text.empty()) run.textAt = run.here();
    run.text.append(s, static_cast<std::size_t>(len));
  });
  XML_SetCommentHandler(parser, [](void* r, const XML_Char*) { static_cast<Run*>(r)->mark("comment"); });
  // The section is an entry of its own and splits the text around it in two. While inCdata is set
  // its characters are left out of text; otherwise they would appear as an extra text run right
  // after the section's entry.
  XML_SetCdataSectionHandler(
      parser,
      [](void* r) {
        static_cast<Run*>(r)->mark("cdata");
        static_cast<Run*>(r)->inCdata = true;
      },
      [](void* r) { static_cast<Run*>(r)->inCdata = false; });
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // The whole document goes in with one final call, so no position can depend on where a piece
  // ends. The length is passed as an int, which limits this helper to inputs below 2 GB.
  bool parsed = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  // Tree entries have the form kind@line:column:offset, so this one can equal none of them, and a
  // document that only the tree accepts shows up as a difference.
  if (!parsed) return {"(not parsed)"};
  return run.lines;
}

// The same from the tree: its nodes of those kinds in document order.
Strings treeLines(TqXmlNode* document) {
  // Walks with a stack of its own instead of recursion, so the depth of the document does not use
  // up the call stack.
  Strings lines;
  std::vector<TqXmlNode*> walk{document};
  while (!walk.empty()) {
    TqXmlNode* node = walk.back();
    walk.pop_back();
    const char* kind = nullptr;
    // Kinds without a name here add no line, but their children are still walked; the document
    // node itself is such a case.
    switch (TqXmlNodeGetKind(node)) {
      case TqXmlNodeKind::Element: kind = "element"; break;
      case TqXmlNodeKind::Text: kind = "text"; break;
      case TqXmlNodeKind::Comment: kind = "comment"; break;
      case TqXmlNodeKind::CDataSection: kind = "cdata"; break;
      default: break;
    }
    if (kind)
      lines.push_back(std::string(kind) + "@" + std::to_string(TqXmlNodeGetLine(node)) + ":" +
                      std::to_string(TqXmlNodeGetColumn(node)) + ":" + std::to_string(TqXmlNodeGetOffset(node)));
    // Children are pushed last to first, so the first child is popped next and its whole subtree
    // is listed before its sibling. For children x, y, z the stack gets z, y, x and gives x back
    // first, which is document order.
    for (int i = TqXmlNodeGetChildCount(node) - 1; i >= 0; --i) walk.push_back(childOf(node, i));
  }
  return lines;
}

}  // namespace

// Node kinds and document order ----------------------------------------------

TEST(XmlTreeStructure, EveryKindIsKeptInDocumentOrder) {
  // The XML declaration and the line breaks between the top-level items make no nodes, so the
  // children are the document type at 0, the comment at 1, the instruction at 2 and r at 3. The
  // comment inside the internal subset belongs to the document type. In r the replacement text of
  // `&e;` joins the characters after it as "entmore", while the CDATA section stays a node of its
  // own between the text runs.
  Document doc(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE r [<!ENTITY e \"ent\"><!-- inside -->]>\n"
      "<!--top-->\n"
      "<?tool run this?>\n"
      "<r>text<![CDATA[<raw>]]>&e;more<x/><!--c--><?p d?></r>");
  ASSERT_TRUE(doc.root) << TqUt::toUtf8(doc.result.description);
  EXPECT_EQ(TqXmlNodeGetKind(doc.root), TqXmlNodeKind::Document);
  EXPECT_EQ(describe(doc.root), (Strings{"doctype:r", "comment:top", "pi:tool=run this", "element:r"}));
  EXPECT_EQ(describe(doc.child(0)), (Strings{"comment: inside "}));
  EXPECT_EQ(describe(doc.child(3)),
            (Strings{"text:text", "cdata:<raw>", "text:entmore", "element:x", "comment:c", "pi:p=d"}));
}

TEST(XmlTreeStructure, ParentsChildrenAndIndexesOutsideTheRange) {
  // Element a has the children b at 0 and c at 1, so 2 is the first index past the end and -1 lies
  // before the start; both give null. The functions also take a null node, which is what lets
  // calls of childOf be nested without a check at each step.
  Document doc("<a><b/><c><d/></c></a>");
  TqXmlNode* a = doc.child(0);
  TqXmlNode* c = childOf(a, 1);
  EXPECT_EQ(TqXmlNodeGetChildCount(a), 2);
  EXPECT_EQ(TqXmlNodeGetParent(c), a);
  EXPECT_EQ(TqXmlNodeGetParent(a), doc.root);
  EXPECT_EQ(TqXmlNodeGetParent(doc.root), nullptr);
  EXPECT_EQ(childOf(a, 2), nullptr);
  EXPECT_EQ(childOf(a, -1), nullptr);
  EXPECT_EQ(TqXmlNodeGetChildCount(nullptr), 0);
  EXPECT_EQ(TqXmlNodeGetKind(nullptr), TqXmlNodeKind::None);
  EXPECT_EQ(TqXmlNodeGetName(nullptr), nullptr);
  EXPECT_EQ(TqXmlNodeGetText(childOf(a, 0)), nullptr);  // an element has no text of its own
  EXPECT_NE(TqXmlNodeGetName(childOf(c, 0)), nullptr);
}

// Text runs ------------------------------------------------------------------

TEST(XmlTreeText, AdjacentCharacterDataIsOneNodeAndBlankRunsAreDropped) {
  // Blankness is judged for a run as a whole: "  padded  " keeps its outer spaces, while a run
  // made only of `&#32;&#9;` is dropped. A blank CDATA section is kept even when blank text is
  // skipped. With options 0 the indentation around an element comes back as text nodes. CR LF in
  // the input arrives as a single LF.
  struct Case {
    const char* xml;
    unsigned options;
    Strings children;
  } cases[] = {
      {"<r>one\ntwo\r\nthree</r>", kCFXMLParserSkipWhitespace, {"text:one\ntwo\nthree"}},
      {"<r>a &amp; b &lt;c&gt; &#233;&#x20AC;</r>",
       kCFXMLParserSkipWhitespace,
       {"text:a & b <c> \xC3\xA9\xE2\x82\xAC"}},
      {"<r>\n  <a/>\n  <b/>\n</r>", kCFXMLParserSkipWhitespace, {"element:a", "element:b"}},
      {"<r>\n  <a/>\n</r>", 0, {"text:\n  ", "element:a", "text:\n"}},
      {"<r>  padded  </r>", kCFXMLParserSkipWhitespace, {"text:  padded  "}},
      {"<r>x<!--c-->y</r>", kCFXMLParserSkipWhitespace, {"text:x", "comment:c", "text:y"}},
      {"<r> <![CDATA[ ]]> </r>", kCFXMLParserSkipWhitespace, {"cdata: "}},
      {"<r>&#32;&#9;</r>", kCFXMLParserSkipWhitespace, {}},
  };
  for (const Case& c : cases) {
    Document doc(c.xml, c.options);
    ASSERT_TRUE(doc.root) << c.xml;
    EXPECT_EQ(describe(doc.child(0)), c.children) << c.xml;
  }
}

TEST(XmlTreeText, ShortTextsMetAgainAreOneString) {
  // The expectations below compare the CFStringRef values themselves, not their characters, so
  // they tell whether two places share one string object. The short "same" is shared between
  // attribute values and a text node. The text of 200 characters is equal in both places but held
  // as two objects.
  std::string longText(200, 'L');
  Document doc("<r><a v=\"same\" w=\"unique\"/><a v=\"same\" w=\"" + longText + "\"/><t>same</t><t>" + longText +
               "</t></r>");
  ASSERT_TRUE(doc.root);
  TqXmlNode* r = doc.child(0);
  CFStringRef v0 = TqXmlNodeGetAttributeValue(childOf(r, 0), 0);
  CFStringRef v1 = TqXmlNodeGetAttributeValue(childOf(r, 1), 0);
  CFStringRef text = TqXmlNodeGetText(childOf(childOf(r, 2), 0));
  EXPECT_EQ(v0, v1) << "an attribute value met again";
  EXPECT_EQ(v0, text) << "a text node of the same text";
  CFStringRef long1 = TqXmlNodeGetAttributeValue(childOf(r, 1), 1);
  CFStringRef long2 = TqXmlNodeGetText(childOf(childOf(r, 3), 0));
  EXPECT_EQ(utf8(long1), utf8(long2));
  EXPECT_NE(long1, long2) << "long texts are kept apart";
}

// The body comes to 328,890 bytes, and each of its 20,000 lines has a reference and a line break
// that can split the character data. Exactly one child of r shows that the pieces were joined, and
// the comparison that none was lost or doubled.
TEST(XmlTreeText, LongTextDeliveredInManyPiecesIsOneNode) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "line &amp; " + std::to_string(i) + "\n";
  Document doc("<r>" + body + "</r>");
  ASSERT_TRUE(doc.root);
  ASSERT_EQ(TqXmlNodeGetChildCount(doc.child(0)), 1);
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "line & " + std::to_string(i) + "\n";
  EXPECT_EQ(utf8(TqXmlNodeGetText(childOf(doc.child(0), 0))), expected);
}

// Names and attributes ---------------------------------------------------------

TEST(XmlTreeNames, ElementNamesMatchWithoutRegardToCaseForAllOfUnicode) {
  // Folding works on characters, not bytes, so matching names may differ in their UTF-8 length:
  // the Kelvin sign has three bytes and k one, the small sharp s two bytes and the capital one
  // three. A folding never turns one character into two, which is why "strasse" does not match the
  // sharp s.
  struct Case {
    const char* element;
    const char* asked;
    bool equal;
  } cases[] = {
      {"Field", "field", true},
      {"FIELDS", "Fields", true},
      {"Field", "Fields", false},
      {"Field", "Fiel", false},
      {"\xC3\x89l\xC3\xA9ment", "\xC3\xA9L\xC3\x89MENT", true},                        // Élément, éLÉMENT
      {"\xCE\xA3\xCE\xBF\xCF\x82", "\xCF\x83\xCE\x9F\xCE\xA3", true},                  // Σος, σΟΣ
      {"\xD0\x9F\xD0\xBE\xD0\xBB\xD0\xB5", "\xD0\xBF\xD0\x9E\xD0\x9B\xD0\x95", true},  // Поле, пОЛЕ
      {"\xE2\x84\xAA"
       "elvin",
       "kelvin", true},  // the Kelvin sign folds to k
      {"stra\xC3\x9F"
       "e",
       "STRA\xE1\xBA\x9E"
       "E",
       true},  // ß and ẞ
      {"stra\xC3\x9F"
       "e",
       "strasse", false},          // no folding changes the length
      {"\xC4\xB1x", "ix", false},  // dotless ı is not i
  };
  for (const Case& c : cases) {
    Document doc(std::string("<") + c.element + "/>");
    ASSERT_TRUE(doc.root) << c.element;
    TqCFTempString asked(std::string_view{c.asked});
    EXPECT_EQ(TqXmlNodeIsElementNamed(doc.child(0), asked.ref()), c.equal) << c.element << " / " << c.asked;
    // The same answer for a name that a document hands out: the element of
    // the asked name in a second document, where XML's own tables take it as
    // a name (the capital sharp s came to Unicode after them).
    Document other(std::string("<") + c.asked + "/>");
    // A name that the parser refuses leaves root null. The comparison with the name as a text has
    // been made by then, so just the second form of the question is left out.
    if (!other.root) continue;
    CFStringRef handedOut = TqXmlNodeGetName(other.child(0));
    EXPECT_EQ(TqXmlNodeIsElementNamed(doc.child(0), handedOut), c.equal) << c.element << " / " << c.asked;
  }
}

// The name strings that a document hands out for its nodes and attributes,
// passed back, answer what the same names as texts of their own answer, for
// every element and attribute of the document; each name is one string.
TEST(XmlTreeNames, NamesHandedOutAnswerAsNamesAsTexts) {
  // The same letters are used on purpose in different roles and cases: elements field, FIELD and
  // Field, an instruction and a comment called field, and an attribute field. A lookup that mixed
  // up elements, attributes and instructions, or exact and folded names, would give a wrong answer
  // somewhere. Catalog's children are field at 0, FIELD at 1, Field at 2, the instruction at 3,
  // the comment at 4 and Other at 5.
  Document doc(
      "<Catalog a=\"1\" A=\"2\"><field/><FIELD b=\"3\"/><Field a=\"4\"><field/></Field>"
      "<?field data?><!--field--><Other field=\"5\"/></Catalog>");
  ASSERT_TRUE(doc.root);
  std::vector<TqXmlNode*> nodes;
  // The order of this walk does not matter, since the nodes are only gathered to be asked one by
  // one.
  std::vector<TqXmlNode*> walk{doc.root};
  while (!walk.empty()) {
    TqXmlNode* node = walk.back();
    walk.pop_back();
    nodes.push_back(node);
    for (int i = 0; i < TqXmlNodeGetChildCount(node); ++i) walk.push_back(childOf(node, i));
  }
  // Every name the document hands out, element and attribute names alike.
  std::vector<CFStringRef> handedOut;
  for (TqXmlNode* node : nodes) {
    // Nodes without a name give null and are left out. The instruction's name is gathered too, so
    // element lookups are also asked with a name that came from another kind of node.
    if (CFStringRef name = TqXmlNodeGetName(node)) handedOut.push_back(name);
    for (int i = 0; i < TqXmlNodeGetAttributeCount(node); ++i) handedOut.push_back(TqXmlNodeGetAttributeName(node, i));
  }
  for (CFStringRef name : handedOut) {
    // A separate string with the same characters. It is not the document's own name object, so the
    // lookup has to go by the text, and the two ways can be compared for each node, the document,
    // comment and instruction included.
    TqCFTempString text(TqCFStringGetUtf8(name));
    for (TqXmlNode* node : nodes) {
      EXPECT_EQ(TqXmlNodeIsElementNamed(node, name), TqXmlNodeIsElementNamed(node, text.ref())) << utf8(name);
      EXPECT_EQ(TqXmlNodeFindAttribute(node, name), TqXmlNodeFindAttribute(node, text.ref())) << utf8(name);
    }
  }
  // One string for each name as written: the three elements named field in lower case.
  TqXmlNode* catalog = doc.child(0);
  // Compares the string objects: both elements are written "field", one directly under Catalog and
  // one inside Field. FIELD matches them in a lookup but keeps a string of its own, because a name
  // is handed out as it was written.
  EXPECT_EQ(TqXmlNodeGetName(childOf(catalog, 0)), TqXmlNodeGetName(childOf(childOf(catalog, 2), 0)));
  EXPECT_NE(TqXmlNodeGetName(childOf(catalog, 0)), TqXmlNodeGetName(childOf(catalog, 1))) << "FIELD is written so";
  // Names of another document answer by their text here.
  Document second("<FiElD field=\"1\"/>");
  ASSERT_TRUE(second.root);
  // "FiElD" comes from another document and still matches "field", as element names ignore case.
  // The instruction at index 3 has the matching name too, but is not an element, so the answer is
  // false.
  EXPECT_TRUE(TqXmlNodeIsElementNamed(childOf(catalog, 0), TqXmlNodeGetName(second.child(0))));
  EXPECT_FALSE(TqXmlNodeIsElementNamed(childOf(catalog, 3), TqXmlNodeGetName(second.child(0)))) << "an instruction";
  CFStringRef fieldAttribute = TqXmlNodeGetAttributeName(second.child(0), 0);
  // Attribute names have to match exactly. The name "field" from the second document finds the
  // attribute of Other, with the value 5, and finds nothing on FIELD, whose one attribute is b.
  EXPECT_EQ(utf8(TqXmlNodeFindAttribute(childOf(catalog, 5), fieldAttribute)), "5");
  EXPECT_EQ(TqXmlNodeFindAttribute(childOf(catalog, 1), fieldAttribute), nullptr);
}

TEST(XmlTreeNames, AttributeNamesMatchExactlyAndKeepTheirOrder) {
  // Name and name are two attributes, since case counts here. The tab and the line break inside
  // the last value are each turned into a space by XML's attribute normalisation, so it reads "a b
  // c".
  Document doc("<r Name=\"upper\" name=\"lower\" b='two &amp; &quot;three&quot;' c=\"\" tab=\"a\tb\nc\"/>");
  TqXmlNode* r = doc.child(0);
  ASSERT_EQ(TqXmlNodeGetAttributeCount(r), 5);
  EXPECT_EQ(utf8(TqXmlNodeGetAttributeName(r, 0)), "Name");
  EXPECT_EQ(utf8(TqXmlNodeGetAttributeName(r, 4)), "tab");
  EXPECT_EQ(TqXmlNodeGetAttributeName(r, 5), nullptr);
  EXPECT_EQ(TqXmlNodeGetAttributeName(r, -1), nullptr);
  // Values by index, in the same order.
  EXPECT_EQ(utf8(TqXmlNodeGetAttributeValue(r, 0)), "upper");
  // An attribute written as `c=""` is present with an empty string. That differs from null, which
  // stands for an attribute that does not exist, and the cases below check both.
  EXPECT_EQ(utf8(TqXmlNodeGetAttributeValue(r, 3)), "");
  EXPECT_EQ(utf8(TqXmlNodeGetAttributeValue(r, 4)), "a b c");
  EXPECT_EQ(TqXmlNodeGetAttributeValue(r, 5), nullptr);
  EXPECT_EQ(TqXmlNodeGetAttributeValue(r, -1), nullptr);
  EXPECT_EQ(TqXmlNodeGetAttributeValue(nullptr, 0), nullptr);
  struct Case {
    const char* name;
    const char* value;  // null: absent
  } cases[] = {
      {"name", "lower"}, {"Name", "upper"}, {"NAME", nullptr}, {"b", "two & \"three\""},
      {"c", ""},         {"tab", "a b c"},  // attribute values are normalised
      {"", nullptr},
  };
  for (const Case& c : cases) {
    TqCFTempString name(std::string_view{c.name});
    CFStringRef value = TqXmlNodeFindAttribute(r, name.ref());
    if (!c.value) {
      EXPECT_EQ(value, nullptr) << c.name;
    } else {
      // Stops the test on null, because the next line reads the string's bytes.
      ASSERT_NE(value, nullptr) << c.name;
      EXPECT_EQ(utf8(value), c.value) << c.name;
    }
  }
  TqCFTempString name(L"name");
  EXPECT_EQ(TqXmlNodeFindAttribute(doc.root, name.ref()), nullptr);  // the document has no attributes
}

TEST(XmlTreeNames, LinesOfNodes) {
  Document doc("<r>\n  <a/>\n\n  <b>\n    text\n  </b>\n  <!-- c -->\n</r>\n");
  TqXmlNode* r = doc.child(0);
  EXPECT_EQ(TqXmlNodeGetLine(doc.root), 0);
  EXPECT_EQ(TqXmlNodeGetLine(r), 1);
  EXPECT_EQ(TqXmlNodeGetLine(childOf(r, 0)), 2);
  EXPECT_EQ(TqXmlNodeGetLine(childOf(r, 1)), 4);
  EXPECT_EQ(TqXmlNodeGetLine(childOf(childOf(r, 1), 0)), 4);  // the text starts right after <b>
  EXPECT_EQ(TqXmlNodeGetLine(childOf(r, 2)), 7);
  EXPECT_EQ(TqXmlNodeGetLine(nullptr), 0);
}

// Sets the largest document parsed in one piece for the length of a scope.
struct WholeDocumentLimit {
  // The limit lives in the host and not in this object, so it holds for each parse made while the
  // object exists, and two such objects must not overlap.
  explicit WholeDocumentLimit(std::uint64_t bytes) { TqHostTesting::setXmlWholeDocumentLimit(bytes); }
  WholeDocumentLimit(const WholeDocumentLimit&) = delete;
  WholeDocumentLimit& operator=(const WholeDocumentLimit&) = delete;
  // Zero brings back the host's own limit. Doing it in the destructor also covers a failed
  // assertion that leaves the test early, so later tests do not run with the changed limit.
  ~WholeDocumentLimit() { TqHostTesting::setXmlWholeDocumentLimit(0); }
};

// A text in UTF-16, with a byte order mark or without.
std::string utf16(const std::u16string& text, bool bigEndian, bool mark) {
  // The mark is written like any other character, so it takes the chosen byte order: FE FF for
  // big-endian, FF FE for little-endian. Characters beyond U+FFFF are already two units in the
  // u16string and come out as four bytes.
  std::string out;
  for (char16_t c : (mark ? u"\uFEFF" : u"") + text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// Every kind of line break, character references and entities that stand for
// line breaks, CDATA and comments inside runs, tags over several lines, with
// blank runs dropped and kept; characters of several bytes, tabs and line
// breaks at every place within sixteen bytes, a byte order mark and every
// encoding, whether the parser takes the document whole or in pieces (a
// document of several pieces with a line break cut in two by the end of the
// first piece): the positions of the tree are the parser's own.
TEST(XmlTreeNames, PositionsAreTheParsersOwnForEveryKindOfLineBreak) {
  std::string pieces = "<r>";
  while (pieces.size() < 262100) pieces += "<a>x</a>\r\n";
  // Each row has 10 bytes after the 3 of `<r>`, so the loop stops at 262,103 bytes and 40 spaces
  // are added to reach 262,143. The CR that follows is then byte 262,144, the last of the first
  // 256 KiB, and its LF is the first byte after them. Changing the row's text is harmless as long
  // as the loop does not pass 262,143.
  pieces += std::string(262143 - pieces.size(), ' ');  // the first piece ends between \r and \n
  pieces += "\r\n<b>after</b>\r\n  text\r\n</r>";
  // Line breaks and characters of one to four bytes at each place in a run of
  // eight bytes, and long lines of them between the nodes.
  std::string shifted = "<r>";
  // The pad grows by one byte a round, from 0 to 16, and stands before each break or multi-byte
  // character. Code that looks at several bytes at a time therefore meets them at each place of a
  // block, including across its end.
  for (int shift = 0; shift < 17; ++shift) {
    const std::string pad(static_cast<std::size_t>(shift), 'p');
    shifted += pad + "\r<a/>" + pad + "\r\n<b/>\t" + pad + "\n<c/>" + pad + "\xC3\xA9<d/>" + pad +
               "\xE2\x82\xAC\xF0\x9F\x98\x80 x\r\r\n\n<e>" + pad + "</e>\xC3\xA9\n\xC3\xA9" + pad +
               "\xF0\x9F\x98\x80<g/>";
  }
  // A round is 18 characters but 21 bytes long, with no line break. Column and offset drift apart
  // by 3 each time, 120 after all 40 rounds, so code that counts bytes as columns cannot agree
  // with the parser.
  for (int i = 0; i < 40; ++i) shifted += "\xC3\xA9\xE2\x82\xAC\t long text <f/>";
  shifted += "</r>";
  // Offsets count bytes of the input, not of the UTF-8 the tree hands out. In the ISO-8859-1 case
  // each \xA9 is one byte and one column; in UTF-16 a plain character takes two bytes. The UTF-16
  // case without a mark has to be recognised from the first bytes of its `<r>`.
  const std::string cases[] = {
      "<r>\n  <a/>\n\n  <b>\n    text\n  </b>\n  <!-- c -->\n</r>\n",
      "<r>\r\n  <a/>\r\n\r\n  <b>\r\n    text\r\n  </b>\r\n</r>",
      "<r>\r  <a/>\r\r  <b>\r    text\r  </b>\r</r>",
      "<r>&#10;\n  text&#xD;&#10;\n  <a/>&#13;\n  x</r>",
      "<r>\n<a/>&#10;\n  x<b/>&#xA;&#10;\n\n y</r>",
      "<!DOCTYPE r [<!ENTITY e \"\n\nx\n\">]>\n<r>\n  &e;\n  <a/>&e;</r>",
      "<r>\n\n<![CDATA[\n]]>\n text\n<![CDATA[a\nb]]>\n</r>",
      "<r>\n a<!--\n-->\n b\n<!--x--></r>",
      "<r\n a='1'\n>\n t<b\n\n/>\n\n  </r>",
      shifted,
      "\xEF\xBB\xBF<r>\xC3\xA9<a/>\n\xC3\xA9 <b/></r>",
      "<?xml version='1.0' encoding='utf-8'?>\n<r>\xC3\xA9\xC3\xA9<a/></r>",
      "<?xml version='1.0' encoding='US-ASCII'?>\r\n<r>\t<a/></r>",
      "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r>\xA9\xA9\xA9<a/>\n\xA9<b/></r>",
      utf16(u"<r>\n \u00E9\u20AC<a/>\r\n\U0001F600 <b/></r>", false, true),
      utf16(u"<r>\n \u00E9\u20AC<a/>\r\n\U0001F600 <b/></r>", true, true),
      utf16(u"<r>\n \u00E9\u20AC<a/>\r\n\U0001F600 <b/></r>", false, false),
      pieces,
  };
  // Zero keeps the host's own limit. One byte is less than any document here, so each of them is
  // then parsed in pieces.
  for (std::uint64_t whole : {std::uint64_t{0}, std::uint64_t{1}}) {
    WholeDocumentLimit limit(whole);  // the host's own limit, and pieces for any document
    for (const std::string& xml : cases) {
      for (unsigned options : {kCFXMLParserSkipWhitespace, 0u}) {
        Document doc(xml, options);
        ASSERT_TRUE(doc.root) << xml.substr(0, 60);
        // The expected list comes from a fresh run of Expat over the same bytes. Its second
        // argument has to follow the options: with SkipWhitespace both lists leave out blank runs,
        // with 0 both keep them.
        EXPECT_EQ(treeLines(doc.root), parserLines(xml, options != 0))
            << xml.substr(0, 60) << " options " << options << (whole ? " in pieces" : "");
      }
    }
  }
}

TEST(XmlTreeNames, ColumnsAndOffsetsOfNodes) {
  // Columns count characters (the two-byte "\xC3\xA9" is one), offsets count bytes;
  // a line ends at LF, at CR LF and at a lone CR alike.
  const std::string xml = "<r>\n  <a x=\"\xC3\xA9\"/><b>t</b>\r\n <!--c-->\r<![CDATA[d]]>\n\t<?p q?></r>";
  Document doc(xml);
  ASSERT_TRUE(doc.root) << TqUt::toUtf8(doc.result.description);
  TqXmlNode* r = doc.child(0);
  struct Case {
    TqXmlNode* node;
    int line;
    int column;
    // Checking the input at the offset, instead of a number, keeps the cases readable and valid
    // when the text before a node is changed.
    std::string startsWith;  // what the input holds at the offset
  } cases[] = {
      {r, 1, 1, "<r>"},
      {childOf(r, 0), 2, 3, "<a "},
      {childOf(r, 1), 2, 13, "<b>"},
      {childOf(childOf(r, 1), 0), 2, 16, "t</b>"},
      {childOf(r, 2), 3, 2, "<!--c"},
      {childOf(r, 3), 4, 1, "<![CDATA["},
      {childOf(r, 4), 5, 2, "<?p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startsWith);
    EXPECT_EQ(TqXmlNodeGetLine(c.node), c.line);
    EXPECT_EQ(TqXmlNodeGetColumn(c.node), c.column);
    int offset = TqXmlNodeGetOffset(c.node);
    // A negative offset has to stop the test here: converted to size_t it would become a huge
    // position, for which compare throws.
    ASSERT_GE(offset, 0);
    EXPECT_EQ(xml.compare(static_cast<std::size_t>(offset), c.startsWith.size(), c.startsWith), 0);
  }
  // For the offset "no position" is -1 and not 0, since 0 is a real offset, that of r in this
  // document.
  EXPECT_EQ(TqXmlNodeGetColumn(doc.root), 0);
  EXPECT_EQ(TqXmlNodeGetOffset(doc.root), -1);
  EXPECT_EQ(TqXmlNodeGetColumn(nullptr), 0);
  EXPECT_EQ(TqXmlNodeGetOffset(nullptr), -1);
}

// References ---------------------------------------------------------------------

TEST(XmlTreeReferences, AnyNodeKeepsItsDocumentAliveUntilTheLastRelease) {
  // Counts are compared with the value found at the start, so documents that are alive for other
  // reasons do not disturb the test.
  int before = TqHostTesting::counters().liveXmlDocuments;
  TqXmlNode* doc = TqXmlParseMemory("<r><a>text</a></r>", kCFXMLParserSkipWhitespace);
  ASSERT_TRUE(doc);
  EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, before + 1);
  TqXmlNode* a = childOf(childOf(doc, 0), 0);
  // The reference is taken on an inner element, but it counts for the whole document: after the
  // next release the tree is still complete and a's child can be read. Releasing a, not the
  // document node, then ends it.
  EXPECT_EQ(CFRetain(a), a);
  CFRelease(doc);
  EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, before + 1);
  EXPECT_EQ(utf8(TqXmlNodeGetText(childOf(a, 0))), "text");  // still readable through the node held
  CFRelease(a);
  EXPECT_EQ(TqHostTesting::counters().liveXmlDocuments, before);
  // The casts give the null the node's type, as CFRelease and CFRetain are used with strings and
  // URLs as well.
  CFRelease(static_cast<TqXmlNode*>(nullptr));
  EXPECT_EQ(CFRetain(static_cast<TqXmlNode*>(nullptr)), nullptr);
}

// Files, errors and encodings -----------------------------------------------------

TEST(XmlTreeFiles, WhatCannotBeParsedSaysWhyAndWhere) {
  struct Case {
    const char* name;
    std::string xml;
    TqXmlStatus status;
    int line;
  } cases[] = {
      {"empty file", "", TqXmlStatus::Malformed, 1},
      {"ends mid-tag", "<FieldCatalog>\n<Torquel", TqXmlStatus::Malformed, 2},
      {"unclosed element", "<r>\n<a>\n</r>", TqXmlStatus::Malformed, 3},
      {"invalid UTF-8", "<r>\n\xC3\x28</r>", TqXmlStatus::Malformed, 2},
      {"a lone continuation byte", "<r>\x80</r>", TqXmlStatus::Malformed, 1},
      {"two top-level elements", "<a/><b/>", TqXmlStatus::Malformed, 1},
      {"undeclared entity", "<r>&nope;</r>", TqXmlStatus::Malformed, 1},
      {"byte undefined in windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x81</r>",
       TqXmlStatus::Malformed, 1},
      {"multi-byte encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r/>", TqXmlStatus::UnsupportedEncoding,
       1},
      {"stateful encoding", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r/>", TqXmlStatus::UnsupportedEncoding, 1},
      {"encoding without XML's own characters", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r/>",
       TqXmlStatus::UnsupportedEncoding, 1},
      {"encoding unknown to the system", "<?xml version=\"1.0\" encoding=\"x-no-such-thing\"?><r/>",
       TqXmlStatus::UnsupportedEncoding, 1},
      {"an encoding name that does not begin with a letter", "<?xml version=\"1.0\" encoding=\"8859-1\"?><r/>",
       TqXmlStatus::Malformed, 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.write("bad.xml", c.xml);
    // A new result for each case, so that a status, line or text from the case before cannot pass
    // for this one's.
    TqXmlParseResult result;
    TqXmlNode* doc = TqXmlParseFile(folder.wide(path).c_str(), kCFXMLParserSkipWhitespace, &result);
    EXPECT_EQ(doc, nullptr) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.line, c.line) << c.name;
    EXPECT_FALSE(result.description.empty()) << c.name;
  }
}

// Files up to 2 GB are read, beyond 256 MB in pieces, however much memory the
// parser's buffer could hold at once; a larger one is refused as too large
// without being read.
// (Sparse files: their holes read as zero bytes, which no XML document holds.)
TEST(XmlTreeFiles, TheLimitIsTwoGigabytesAndALargerFileIsTooLarge) {
  TempFolder folder;
  // The border is one byte wide: 2,147,483,646 bytes are taken, while 2,147,483,647, the largest
  // 32-bit int, is refused.
  struct Case {
    const char* name;
    off_t size;
    TqXmlStatus status;
  } cases[] = {
      {"just over 1 GiB", (off_t{1} << 30) + 1, TqXmlStatus::Malformed},
      {"the largest taken", off_t{2147483646}, TqXmlStatus::Malformed},
      {"one byte more", off_t{2147483647}, TqXmlStatus::TooLarge},
      {"4 GiB", off_t{1} << 32, TqXmlStatus::TooLarge},
  };
  for (const Case& c : cases) {
    std::string path = folder.path() + "/sparse.xml";
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "<r>", 3), 3);
    ASSERT_EQ(::ftruncate(fd, c.size), 0) << c.name;
    ::close(fd);
    TqXmlParseResult result;
    EXPECT_EQ(TqXmlParseFile(folder.wide(path).c_str(), kCFXMLParserSkipWhitespace, &result), nullptr) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name << ": " << TqUt::toUtf8(result.description);
    // The two outcomes are told apart by more than the status: a refused file has the fixed
    // description, while a file that was read reports a line of the parse.
    if (c.status == TqXmlStatus::TooLarge) {
      EXPECT_EQ(result.description, L"file too large") << c.name;
    } else {
      EXPECT_EQ(result.line, 1) << c.name << ": read, and parsed up to the hole";
    }
    std::remove(path.c_str());
  }
}

// A file large enough to be read in parts on several threads gives the
// document that the same bytes give from memory, every node where it is.
TEST(XmlTreeFiles, ALargeFileReadInPartsIsTheDocumentOfItsBytes) {
  std::string xml = "<r>\n";
  for (int i = 0; xml.size() < std::size_t{20} * 1024 * 1024; ++i)
    xml += "  <item n=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</item>\n";
  xml += "  <last>end</last>\n";
  // The four bytes of `</r>` added next leave the size odd. The extra space falls into a blank run
  // before the end tag, which is skipped, so the element last stays r's last child.
  if (xml.size() % 2 == 0) xml += ' ';  // an odd size, so that the parts are not all alike
  xml += "</r>";                        // and the last byte ends the document
  TempFolder folder;
  const std::string path = folder.write("large.xml", xml);
  Document fromMemory(xml);
  TqXmlParseResult result;
  TqXmlNode* fromFile = TqXmlParseFile(folder.wide(path).c_str(), kCFXMLParserSkipWhitespace, &result);
  ASSERT_NE(fromFile, nullptr) << TqUt::toUtf8(result.description);
  ASSERT_NE(fromMemory.root, nullptr);
  const Strings lines = treeLines(fromFile);
  // Compares kind, line, column and offset of the listed nodes. A part put in the wrong place,
  // missing or read twice would move the nodes after it.
  EXPECT_EQ(lines, treeLines(fromMemory.root));
  EXPECT_EQ(describe(childOf(fromFile, 0)).back(), "element:last");
  CFRelease(fromFile);
}

TEST(XmlTreeFiles, AStrayEndTagOrAnEarlyEndNamesTheOpenElement) {
  std::string longName(300, 'n');
  std::string utf16;
  // Each ASCII character followed by a zero byte is UTF-16 in little-endian order. The matching
  // mark FF FE is put in front in the case below.
  for (char c : std::string("<r>\n<a></r>")) utf16 += std::string{c, '\0'};
  // For a mismatch the position is that of the name inside the end tag. In `<a><b></c >` the c is
  // the ninth character; with the long name, 302 characters of start tag and `</` put the x at
  // column 305. The element named is the innermost one still open: Torquel, not FieldCatalog.
  // Names longer than 200 characters are cut there and get three dots.
  struct Case {
    const char* name;
    std::string xml;
    int line;
    int column;
    std::string description;
  } cases[] = {
      {"mismatched tag", "<FieldCatalog>\n  <Field>\n  </Fields>", 3, 5,
       "mismatched tag: Field opened at line 2, closed by Fields"},
      {"end tag with blanks", "<a><b></c >", 1, 9, "mismatched tag: b opened at line 1, closed by c"},
      {"long names are cut", "<" + longName + "></x>", 1, 305,
       "mismatched tag: " + longName.substr(0, 200) + "... opened at line 1, closed by x"},
      {"UTF-16 input names the open element only", "\xFF\xFE" + utf16, 2, 6, "mismatched tag: a opened at line 2"},
      {"the input ends inside elements", "<FieldCatalog>\n<Torquel>\n", 3, 1,
       "no element found: Torquel opened at line 2 is not closed"},
      {"an empty input has no element open", "", 1, 1, "no element found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc(c.xml);
    EXPECT_EQ(doc.root, nullptr);
    EXPECT_EQ(doc.result.status, TqXmlStatus::Malformed);
    EXPECT_EQ(doc.result.line, c.line);
    EXPECT_EQ(doc.result.column, c.column);
    EXPECT_EQ(TqUt::toUtf8(doc.result.description), c.description);
  }
}

TEST(XmlTreeFiles, PathsThatAreNotReadableFiles) {
  TempFolder folder;
  std::string fifo = folder.path() + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Two links that point at each other, so following either never reaches a file. A link can be
  // made before its target exists, which allows making them one after the other.
  std::string loop = folder.path() + "/loop";
  ASSERT_EQ(::symlink((loop + ".other").c_str(), loop.c_str()), 0);
  ASSERT_EQ(::symlink(loop.c_str(), (loop + ".other").c_str()), 0);
  // NotAFile is for paths that exist but are no plain file, CannotOpen for paths the system itself
  // cannot resolve; those carry the system's own error text. The pipe has no writer, so a plain
  // blocking open for reading would hang the test.
  struct Case {
    std::string path;
    TqXmlStatus status;
    const wchar_t* description;
  } cases[] = {
      {"", TqXmlStatus::NoPath, L"no path"},
      {folder.path() + "/missing.xml", TqXmlStatus::CannotOpen, L"No such file or directory"},
      {folder.path(), TqXmlStatus::NotAFile, L"is a folder"},
      {"/dev/null", TqXmlStatus::NotAFile, L"not a plain file"},
      {"/dev/zero", TqXmlStatus::NotAFile, L"not a plain file"},  // refused before a byte is read
      {fifo, TqXmlStatus::NotAFile, L"not a plain file"},         // never waits for a writer
      {loop, TqXmlStatus::CannotOpen, L"Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    TqXmlParseResult result;
    EXPECT_EQ(TqXmlParseFile(folder.wide(c.path).c_str(), kCFXMLParserSkipWhitespace, &result), nullptr) << c.path;
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.line, 0) << c.path;
    EXPECT_EQ(result.description, c.description) << c.path;
  }
  // Both the path and the result may be null.
  EXPECT_EQ(TqXmlParseFile(nullptr, 0, nullptr), nullptr);
}

TEST(XmlTreeFiles, EncodingsOfTheParserAndSingleByteOnes) {
  // Unlike the utf16 function above, this one begins with a byte order mark in each case, which
  // tells the parser the byte order.
  auto utf16 = [](const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  // Whatever the input's encoding, texts come out as UTF-8. The single-byte cases use bytes whose
  // meaning depends on the table chosen: \x80 is the euro sign in windows-1252, and so is \xA4 in
  // ISO-8859-15, while \xC1 is a Cyrillic letter in KOI8-R.
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;  // UTF-8
  } cases[] = {
      {"UTF-8", "<r>\xE2\x82\xAC</r>", "\xE2\x82\xAC"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<r>\xC3\xA9</r>", "\xC3\xA9"},
      {"UTF-16LE", utf16(u"<r>\u00E9\u20AC</r>", false), "\xC3\xA9\xE2\x82\xAC"},
      {"UTF-16BE", utf16(u"<r>\u00E9\u20AC</r>", true), "\xC3\xA9\xE2\x82\xAC"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>", "\xC3\xA9"},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>plain</r>", "plain"},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80\x93\xE9</r>",
       "\xE2\x82\xAC\xE2\x80\x9C\xC3\xA9"},
      {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><r>\xA4</r>", "\xE2\x82\xAC"},
      {"KOI8-R", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><r>\xC1</r>", "\xD0\xB0"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.write("enc.xml", c.bytes);
    TqXmlParseResult result;
    TqXmlNode* doc = TqXmlParseFile(folder.wide(path).c_str(), kCFXMLParserSkipWhitespace, &result);
    ASSERT_NE(doc, nullptr) << c.name << ": " << TqUt::toUtf8(result.description);
    EXPECT_EQ(utf8(TqXmlNodeGetText(childOf(childOf(doc, 0), 0))), c.text) << c.name;
    CFRelease(doc);
  }
}

TEST(XmlTreeFiles, TheURLFormReadsTheFileAtTheURL) {
  TempFolder folder;
  // The space in the name has to survive the way from path to URL and back to a path, or the file
  // would not be found.
  std::string path = folder.write("via url.xml", "<r>ok</r>");
  CFStringRef text = CreateCFStringFromUTF32(folder.wide(path).c_str());
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
  // The URL does not need the string it was made from, and below, the document does not need the
  // URL, so each is released as soon as the next exists.
  CFRelease(text);
  TqXmlNode* doc = CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserSkipWhitespace, 1);
  CFRelease(url);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(utf8(TqXmlNodeGetText(childOf(childOf(doc, 0), 0))), "ok");
  CFRelease(doc);
  EXPECT_EQ(CFXMLTreeCreateWithDataFromURL(nullptr, nullptr, 0, 1), nullptr);
}

// Hostile files --------------------------------------------------------------------

TEST(XmlTreeHostile, NothingOutsideTheFileIsRead) {
  TempFolder folder;
  std::string secret = folder.write("secret.txt", "SECRET");
  std::string dtd = folder.write("secret.dtd", "<!ENTITY leak \"SECRET\">");
  // In these cases the reference is passed over and the parse goes on, so "a" and "b" remain. With
  // an external subset or parameter entity left unread, `&leak;` may be declared there, so it is
  // no error. In a document without a document type, an undeclared entity such as `&nope;` makes
  // the parse fail.
  struct Case {
    const char* name;
    std::string xml;
  } cases[] = {
      {"external general entity", "<!DOCTYPE r [<!ENTITY ext SYSTEM \"" + secret + "\">]><r>a&ext;b</r>"},
      {"external document type", "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r>a&leak;b</r>"},
      {"external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r>a&leak;b</r>"},
  };
  for (const Case& c : cases) {
    std::string path = folder.write("doc.xml", c.xml);
    TqXmlParseResult result;
    TqXmlNode* doc = TqXmlParseFile(folder.wide(path).c_str(), kCFXMLParserSkipWhitespace, &result);
    ASSERT_NE(doc, nullptr) << c.name << ": " << TqUt::toUtf8(result.description);
    std::string all;
    // The document type comes first, so r is the last child.
    TqXmlNode* r = childOf(doc, TqXmlNodeGetChildCount(doc) - 1);
    for (int i = 0; i < TqXmlNodeGetChildCount(r); ++i) all += utf8(TqXmlNodeGetText(childOf(r, i)));
    EXPECT_EQ(all.find("SECRET"), std::string::npos) << c.name;
    // Stricter than the search above: it also fails if something other than the secret is put in
    // the reference's place, or if text around it is lost.
    EXPECT_EQ(all, "ab") << c.name;
    CFRelease(doc);
  }
}

TEST(XmlTreeHostile, EntityExpansionStopsAtTheAmplificationLimit) {
  // Each level refers ten times to the one below, so lol9 stands for a billion copies of "lol", 3
  // GB of text from a document of less than a kilobyte. The parse has to stop during the
  // expansion, and reports EntityLimit instead of Malformed.
  std::string lol = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    lol += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) lol += "&lol" + std::to_string(i - 1) + ";";
    lol += "\">";
  }
  lol += "]><lolz>&lol9;</lolz>";
  TqXmlParseResult result;
  EXPECT_EQ(TqXmlParseMemory(lol, kCFXMLParserSkipWhitespace, &result), nullptr);
  EXPECT_EQ(result.status, TqXmlStatus::EntityLimit);
  // A modest internal entity is expanded.
  Document doc("<!DOCTYPE r [<!ENTITY two \"&one;&one;\"><!ENTITY one \"x\">]><r>&two;</r>");
  ASSERT_TRUE(doc.root);
  // The document type is child 0, so r is child 1. Entity two refers to one before one is
  // declared, which works because references inside a value are resolved when the entity is used.
  EXPECT_EQ(utf8(TqXmlNodeGetText(childOf(doc.child(1), 0))), "xx");
}

// Nesting and names are limited, so that what the parser and the tree keep for
// them stays in proportion to the document: the deepest nesting taken (10000
// levels) builds and goes without recursion, one level more and a million
// levels are refused as too large with the reason; so with names beyond 65536.
TEST(XmlTreeHostile, NestingAndNamesBeyondTheirLimitsAreRefused) {
  auto nested = [](int depth) {
    std::string xml;
    // A level takes 7 bytes, 3 for its start tag and 4 for its end tag; the 16 more leave room for
    // the word in the middle.
    xml.reserve(static_cast<std::size_t>(depth) * 7 + 16);
    for (int i = 0; i < depth; ++i) xml += "<a>";
    xml += "deep";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml;
  };
  {
    Document doc(nested(10000));
    ASSERT_TRUE(doc.root) << TqUt::toUtf8(doc.result.description);
    TqXmlNode* node = doc.child(0);
    // Counts the outermost element as level 1. The loop ends at the innermost one, whose first
    // child is the text and not an element.
    int levels = 1;
    while (TqXmlNodeGetKind(childOf(node, 0)) == TqXmlNodeKind::Element) {
      node = childOf(node, 0);
      ++levels;
    }
    EXPECT_EQ(levels, 10000);
    EXPECT_EQ(utf8(TqXmlNodeGetText(childOf(node, 0))), "deep");
    // Holding the deepest node keeps the document; giving it back frees it.
    CFRetain(node);
    CFRelease(doc.root);
    // The destructor would otherwise release the document a second time. The last reference is
    // then the one on the innermost node, so releasing it takes down all 10000 levels.
    doc.root = nullptr;
    CFRelease(node);
  }
  // Names: the element's own and its attributes' (a0 ... a<n-2>), distinct.
  auto named = [](int names) {
    // The element's name r counts as one of the names, so there are names - 1 attributes: 65536
    // names give 65535 of them, a0 to a65534.
    std::string xml = "<r";
    for (int i = 0; i < names - 1; ++i) xml += " a" + std::to_string(i) + "=\"\"";
    return xml + "/>";
  };
  {
    Document doc(named(65536));
    ASSERT_TRUE(doc.root) << TqUt::toUtf8(doc.result.description);
    EXPECT_EQ(TqXmlNodeGetAttributeCount(doc.child(0)), 65535);
  }
  // The first and last case are one step past the limits accepted above, so the borders are
  // checked from both sides. The status is TooLarge, as these documents are well-formed.
  struct Case {
    const char* name;
    std::string xml;
    const wchar_t* description;
  } refused[] = {
      {"10001 levels", nested(10001), L"elements nested more than 10000 levels deep"},
      {"a million levels", nested(1000000), L"elements nested more than 10000 levels deep"},
      {"65537 names", named(65537), L"more than 65536 distinct names"},
  };
  for (const Case& c : refused) {
    Document doc(c.xml);
    EXPECT_EQ(doc.root, nullptr) << c.name;
    EXPECT_EQ(doc.result.status, TqXmlStatus::TooLarge) << c.name;
    EXPECT_EQ(doc.result.description, c.description) << c.name;
  }
}

TEST(XmlTreeHostile, AHundredMegabyteAttribute) {
  const std::size_t size = 100u * 1024 * 1024;
  std::string xml = "<r name=\"";
  xml.append(size, 'x');
  xml += "\"/>";
  TempFolder folder;
  std::string path = folder.write("big.xml", xml);
  // The file now holds the data. Clearing alone would keep the string's 100 MB allocated;
  // shrink_to_fit asks for them back before the parse needs memory for its own copy.
  xml.clear();
  xml.shrink_to_fit();
  TqXmlNode* doc = TqXmlParseFile(folder.wide(path).c_str(), kCFXMLParserSkipWhitespace, nullptr);
  ASSERT_NE(doc, nullptr);
  TqCFTempString name(L"name");
  CFStringRef value = TqXmlNodeFindAttribute(childOf(doc, 0), name.ref());
  ASSERT_NE(value, nullptr);
  // Size and content are checked without building a second string of 100 MB, and a failure prints
  // a number instead of the whole value. No character other than x, together with the right size,
  // means the value is complete.
  EXPECT_EQ(TqCFStringGetUtf8(value).size(), size);
  EXPECT_EQ(TqCFStringGetUtf8(value).find_first_not_of('x'), std::string_view::npos);
  CFRelease(doc);
}

// Strings, URLs and case folding -------------------------------------------------

TEST(PlatformStrings, ConversionsAndComparisons) {
  int before = TqHostTesting::counters().liveCFObjects;
  // wchar_t holds a full code point here, so U+1F600 is one element. 0xD800 is half of a surrogate
  // pair and no character; it is replaced by U+FFFD, as the comparison below expects.
  const wchar_t wide[] = {L'a', 0xE9, 0x20AC, 0x1F600, 0xD800, L'z', 0};
  CFStringRef s = CreateCFStringFromUTF32(wide);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TqHostTesting::counters().liveCFObjects, before + 1);
  // The length counts characters: six, although U+1F600 would be two units in UTF-16 and the UTF-8
  // form has 14 bytes.
  EXPECT_EQ(CFStringGetLength(s), 6);
  CStdStr back(L"unchanged");
  EXPECT_TRUE(CFString2CString(s, back));
  EXPECT_EQ(back, CStdStr(std::wstring{L'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, L'z'}));
  EXPECT_EQ(CFRetain(s), s);
  // Two releases, one for the reference from creation and one for the CFRetain above.
  CFRelease(s);
  CFRelease(s);
  EXPECT_EQ(TqHostTesting::counters().liveCFObjects, before);
  EXPECT_EQ(CreateCFStringFromUTF32(nullptr), nullptr);
  EXPECT_FALSE(CFString2CString(nullptr, back));
  // A failed conversion leaves the target as it was instead of clearing it.
  EXPECT_EQ(back, CStdStr(std::wstring{L'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, L'z'}));

  // Without flags the order goes by character code, so "abc" comes after "ABC", as a is 0x61 and A
  // is 0x41. A string that is the beginning of another comes before it. The case-insensitive flag
  // covers letters outside ASCII, even those of four bytes.
  struct Case {
    const char* a;
    const char* b;
    CFStringCompareFlags flags;
    CFComparisonResult result;
  } cases[] = {
      {"abc", "abc", 0, kCFCompareEqualTo},
      {"abc", "ABC", 0, kCFCompareGreaterThan},
      {"abc", "ABC", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"ab", "abc", kCFCompareCaseInsensitive, kCFCompareLessThan},
      {"\xC3\xA9", "\xC3\x89", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", kCFCompareCaseInsensitive, kCFCompareEqualTo},  // Deseret
      {"", "", kCFCompareCaseInsensitive, kCFCompareEqualTo},
  };
  for (const Case& c : cases) {
    TqCFTempString a(std::string_view{c.a}), b(std::string_view{c.b});
    EXPECT_EQ(CFStringCompare(a.ref(), b.ref(), c.flags), c.result) << c.a << " / " << c.b;
  }
  TqCFTempString empty(std::string_view{});
  // In comparisons null counts as an empty string.
  EXPECT_EQ(CFStringCompare(nullptr, empty.ref(), 0), kCFCompareEqualTo);
}

TEST(PlatformStrings, TemporaryStringsOfAnyLength) {
  std::wstring longName(500, L'\x00E9');
  TqCFTempString big(longName.c_str());
  EXPECT_EQ(CFStringGetLength(big.ref()), 500);
  // The cast picks the constructor for wide strings, as there is one for string views too. A null
  // text gives a null reference, not an empty string.
  TqCFTempString none(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(none.ref(), nullptr);
  TqCFTempString shortName(L"Field");
  EXPECT_EQ(TqCFStringGetUtf8(shortName.ref()), "Field");
  // The temporary object owns its string, so a release by a caller must not end it; the next line
  // reads it again to show that it is still there.
  CFRelease(shortName.ref());  // borrowed: left alone
  EXPECT_EQ(TqCFStringGetUtf8(shortName.ref()), "Field");
}

TEST(PlatformStrings, FileURLs) {
  int before = TqHostTesting::counters().liveCFObjects;
  CFStringRef path = CreateCFStringFromUTF32(L"/some/folder/TqFields.fdc");
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
  ASSERT_NE(url, nullptr);
  EXPECT_FALSE(CFURLHasDirectoryPath(url));
  // The returned path is a new string that the caller has to release, apart from the URL. The
  // count at the end of the test would show it if either were left over.
  CFStringRef back = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  EXPECT_EQ(TqCFStringGetUtf8(back), "/some/folder/TqFields.fdc");
  CFRelease(back);
  CFRelease(url);
  CFStringRef empty = CreateCFStringFromUTF32(L"");
  // An empty path, an unknown path style and a null path each give null. The final count also
  // shows that these refused calls leave no object behind.
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, empty, kCFURLPOSIXPathStyle, false), nullptr);
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, path, 2, false), nullptr);  // another path style
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, nullptr, kCFURLPOSIXPathStyle, false), nullptr);
  CFRelease(empty);
  CFRelease(path);
  EXPECT_EQ(TqHostTesting::counters().liveCFObjects, before);
}

TEST(CaseFolding, SimpleFoldingsOfOneCharacter) {
  // Folding does not always go to the smaller letter: Cherokee U+AB70 folds to the capital U+13A0,
  // which folds to itself. The dotted capital İ stays as it is, since its full folding has two
  // characters and one character cannot hold it. A value past the last code point, 0x110000, also
  // comes back unchanged.
  struct Case {
    char32_t c;
    char32_t folded;
  } cases[] = {
      {U'A', U'a'},   {U'z', U'z'},   {U'0', U'0'},       {0xC0, 0xE0},    // À
      {0xB5, 0x3BC},  {0x3A3, 0x3C3}, {0x3C2, 0x3C3},     {0x212A, U'k'},  // µ Σ ς K
      {0x1E9E, 0xDF}, {0xDF, 0xDF},   {0x130, 0x130},     {0x131, 0x131},  // ẞ ß İ ı
      {0x100, 0x101}, {0x101, 0x101}, {0x10400, 0x10428}, {0x13A0, 0x13A0}, {0xAB70, 0x13A0}, {0x110000, 0x110000},
  };
  // Both sides are compared as plain integers, so a failure shows numbers instead of characters
  // that may not print, with the tested code point in hexadecimal.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<std::uint32_t>(TqUt::foldCase(c.c)), static_cast<std::uint32_t>(c.folded))
        << std::hex << static_cast<std::uint32_t>(c.c);
}
