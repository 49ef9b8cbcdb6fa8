// The parts of tqfields worth testing on their own: quoting, the splitting,
// number reading and name suggestions of lint, the places of attributes in a
// file's bytes, and the streamed JSON list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <tqhost/base/CStdContainer.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/StringUtil.h>
#include "Json.h"
#include "LintSource.h"
#include "LintText.h"
#include "Text.h"

namespace TqTool {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Position. A failed comparison of places then reads 2:6 instead of a dump of bytes.
void PrintTo(const Position& p, std::ostream* out) { *out << p.line << ":" << p.column; }
}  // namespace TqTool

using namespace TqTool;

namespace {

TEST(ToolText, QuotedTextsAreEscapedAsJsonStrings) {
  struct Case {
    // A std::wstring and not a pointer, because one text holds a NUL that would end a C string;
    // that row passes its length, 6, for the same reason.
    std::wstring text;
    std::string quoted;
  } cases[] = {
      {L"", "\"\""},
      {L"plain", "\"plain\""},
      {L"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
      {L"a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
      {std::wstring(L"\x01\x1F\x7F\x80\x9F", 5), "\"\\u0001\\u001F\\u007F\\u0080\\u009F\""},
      {L"\u2028\u2029", "\"\\u2028\\u2029\""},
      {L"caf\u00E9 \u20AC \U0001F600", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {std::wstring(1, static_cast<wchar_t>(0xD800)), "\"\xEF\xBF\xBD\""},    // a surrogate is no character
      {std::wstring(1, static_cast<wchar_t>(0x110000)), "\"\xEF\xBF\xBD\""},  // nor is a value past U+10FFFF
      {std::wstring(L"nul\0in", 6), "\"nul\\u0000in\""},
  };
  for (const Case& c : cases) EXPECT_EQ(doubleQuoted(c.text), c.quoted) << c.quoted;
}

TEST(ToolText, ShownTextsAreSingleQuotedAndCut) {
  EXPECT_EQ(shown(L"fieldFromat"), "'fieldFromat'");
  EXPECT_EQ(shown(L"it's\n"), "'it's\\n'");
  // The limit is 60 characters without the quotes and dots: 61 are cut to 60 and get dots, exactly
  // 60 stay whole.
  EXPECT_EQ(shown(std::wstring(61, L'x')), "'" + std::string(60, 'x') + "...'");
  EXPECT_EQ(shown(std::wstring(60, L'x')), "'" + std::string(60, 'x') + "'");
  // Only what is shown of a UTF-8 text is read, and a character is never cut in two.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "\xC3\xA9";
  // The limit counts characters, not bytes: 3 keeps six bytes here, as each character takes two.
  EXPECT_EQ(shownUtf8(many, 3), "'\xC3\xA9\xC3\xA9\xC3\xA9...'");
  // Four bytes but two characters, so nothing is cut and no dots follow.
  EXPECT_EQ(shownUtf8("\xC3\xA9\xC3\xA9", 2), "'\xC3\xA9\xC3\xA9'");
}

TEST(LintText, PiecesAreCutAsTheHostsSplitterCutsThem) {
  // The lists of a catalog: unit types (",", option 11) and category names (",;", option 15).
  const wchar_t* texts[] = {L"",
                            L",",
                            L"Distance",
                            L"Distance,Area",
                            L" Distance , Area ",
                            L"Distance,,Area,",
                            L"\t\nDistance\r\n",
                            L"\"Quoted\";\" inner \" ; \"\"",
                            L"\"",
                            L"a;b,c;;d",
                            L"  ;  ,  ",
                            L"one \"two\" three, \"four\"",
                            L"x\u3000y"};
  // Each row describes one behaviour twice, for forEachPiece by its flag and for the host's
  // splitter by its options, so the two must be changed together.
  struct Style {
    const wchar_t* delimiters;
    bool unquote;
    int options;
  } styles[] = {{L",", false, 11}, {L",;", true, 15}};
  for (const Style& style : styles) {
    for (const wchar_t* text : texts) {
      CStdContainer<CStdStr> expected;
      // The expected pieces come from the host's splitter itself rather than from a table, so the
      // test holds for whatever that splitter does with odd spaces, quotes and empty pieces.
      TqUt::ParseDelimitedString(text, style.delimiters, expected, style.options);
      std::vector<std::wstring> pieces;
      forEachPiece(text, style.delimiters, style.unquote, [&](std::wstring_view p) { pieces.emplace_back(p); });
      // This has to be an ASSERT: the loop below indexes expected by the positions of pieces, and
      // a differing count could run past its end.
      ASSERT_EQ(pieces.size(), static_cast<std::size_t>(expected.GetSize())) << TqUt::toUtf8(text);
      for (std::size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(pieces[i], expected[static_cast<int>(i)].str()) << TqUt::toUtf8(text);
    }
  }
}

// The sign is kept apart from the magnitude, so -1 is negative with magnitude 1. The limit is that
// of 64 unsigned bits: 18446744073709551615 fits, while one more is still a plain integer but has
// fits64 false.
TEST(LintText, IntegersAsTheirTextSaysThem) {
  struct Case {
    const wchar_t* text;
    bool plain;
    bool negative;
    bool fits64;
    std::uint64_t magnitude;
  } cases[] = {
      {L"12", true, false, true, 12},
      {L" +7 ", true, false, true, 7},
      {L"-1", true, true, true, 1},
      {L"0", true, false, true, 0},
      {L"18446744073709551615", true, false, true, UINT64_MAX},
      {L"18446744073709551616", true, false, false, 0},
      {L"12x", false, false, true, 12},
      {L"abc", false, false, true, 0},
      {L"", false, false, false, 0},
      {L"-", false, true, false, 0},
      {L"1.5", false, false, true, 1},
      {L"0x10", false, false, true, 0},
      {L"1 2", false, false, true, 1},
  };
  for (const Case& c : cases) {
    DecimalInteger n = readDecimalInteger(c.text);
    EXPECT_EQ(n.plain, c.plain) << TqUt::toUtf8(c.text);
    // For a text that is no plain integer the other fields are not compared, so those columns
    // promise nothing about "12x" or "-".
    if (!c.plain) continue;
    EXPECT_EQ(n.negative, c.negative) << TqUt::toUtf8(c.text);
    EXPECT_EQ(n.fits64, c.fits64) << TqUt::toUtf8(c.text);
    // A number too big for 64 bits has no magnitude to compare; the 0 in its row is a filler.
    if (c.fits64) {
      EXPECT_EQ(n.magnitude, c.magnitude) << TqUt::toUtf8(c.text);
    }
  }
}

// Overflow and underflow are told apart from bad syntax: 1e400 and 1e-400 are both plain numbers.
// A written zero such as 0.000 is no underflow, though its value is 0 as well.
TEST(LintText, NumbersAsTheirTextSaysThem) {
  struct Case {
    const wchar_t* text;
    bool plain;
    bool overflow;
    bool underflow;
    double value;
  } cases[] = {
      {L"12", true, false, false, 12},    {L" -0.5 ", true, false, false, -0.5}, {L".25", true, false, false, 0.25},
      {L"3.", true, false, false, 3},     {L"1e3", true, false, false, 1000},    {L"+2.5E-1", true, false, false, 0.25},
      {L"0", true, false, false, 0},      {L"0.000", true, false, false, 0},     {L"1e400", true, true, false, 0},
      {L"1e-400", true, false, true, 0},  {L"twelve", false, false, false, 0},   {L"nan", false, false, false, 0},
      {L"inf", false, false, false, 0},   {L"0x10", false, false, false, 0},     {L"1,5", false, false, false, 0},
      {L"1e", false, false, false, 0},    {L".", false, false, false, 0},        {L"", false, false, false, 0},
      {L"12 ft", false, false, false, 0}, {L"--1", false, false, false, 0},
  };
  for (const Case& c : cases) {
    DecimalNumber n = readDecimalNumber(c.text);
    EXPECT_EQ(n.plain, c.plain) << TqUt::toUtf8(c.text);
    if (!c.plain) continue;
    EXPECT_EQ(n.overflow, c.overflow) << TqUt::toUtf8(c.text);
    EXPECT_EQ(n.underflow, c.underflow) << TqUt::toUtf8(c.text);
    // The value is left open after an overflow, but after an underflow it is compared and has to
    // be 0.
    if (!c.overflow) {
      // The comparison is exact, without a tolerance, so the reader must return the very double
      // that the compiler makes of the literal.
      EXPECT_EQ(n.value, c.value) << TqUt::toUtf8(c.text);
    }
  }
}

TEST(LintText, TheNearestKnownNameWhenOneIsClose) {
  const std::vector<std::string> field = {"fieldId",         "name",        "fieldType",  "evalId",
                                          "fieldFormatType", "fieldFormat", "evalOption", "visible"};
  struct Case {
    const char* name;
    const char* nearest;  // null: none is close enough
  } cases[] = {
      {"fieldFromat", "fieldFormat"},  // two letters swapped
      {"evalid", "evalId"},            // case only
      {"nam", "name"},
      {"Visible", "visible"},
      {"fieldFormatTyp", "fieldFormatType"},
      {"fieldformattype", "fieldFormatType"},
      {"color", nullptr},
      {"x", nullptr},
      {"", nullptr},
      {"fieldIdfieldIdfieldIdfieldIdfieldIdfieldIdfieldIdfieldIdfieldIdfieldId", nullptr},  // too long to look at
  };
  for (const Case& c : cases) {
    // An empty optional means that no name is close enough, which is different from finding an
    // empty name.
    std::optional<std::string> found = nearestName(c.name, field);
    if (!c.nearest)
      EXPECT_FALSE(found) << c.name << " -> " << found.value_or("");
    else
      EXPECT_EQ(found.value_or("(none)"), c.nearest) << c.name;
  }
  EXPECT_EQ(nearestName("Feilds", {"Fields", "Categories", "DataTypes", "Units", "FormatTypes"}).value_or(""),
            "Fields");
  EXPECT_TRUE(equalIgnoringCase("evalId", "EVALID"));
  // A name that only begins with the other is not equal to it; the lengths count too.
  EXPECT_FALSE(equalIgnoringCase("evalId", "evalIds"));
}

// The places of the attributes of the first element named `name` of a document.
std::vector<Position> attributePlaces(std::string xml, const char* name) {
  // The parsed catalog owns the bytes that the positions are read from, so it has to live until
  // of() has returned.
  std::unique_ptr<ParsedCatalog> parsed = parseCatalogText(std::move(xml));
  // ASSERT_TRUE cannot be used here, since it returns without a value; hence the EXPECT and the
  // separate return.
  EXPECT_TRUE(parsed->document) << TqUt::toUtf8(parsed->result.description);
  if (!parsed->document) return {};
  TqCFTempString wanted(TqUt::fromUtf8(name).c_str());
  std::vector<TqXmlNode*> stack = {parsed->document};
  while (!stack.empty()) {
    TqXmlNode* node = stack.back();
    stack.pop_back();
    if (TqXmlNodeIsElementNamed(node, wanted.ref())) {
      AttributePositions positions(parsed->bytes.get());
      return positions.of(node);
    }
    // Children are pushed from last to first, so the first is popped first and the walk follows
    // the order of the document. That makes the element found the first one in the text.
    for (int i = TqXmlNodeGetChildCount(node) - 1; i >= 0; --i) stack.push_back(TqXmlNodeGetChildAtIndex(node, i));
  }
  return {};
}

TEST(AttributePlaces, EachAttributeIsFoundInItsStartTag) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<Position> places;
  } cases[] = {
      {"one line", "<r>\n  <a x=\"1\" yy='2'/></r>", {{2, 6}, {2, 12}}},
      {"a tag over lines", "<r><a\n   x=\"1\"\r\n\ty = \"2\"\r  z='3'/></r>", {{2, 4}, {3, 2}, {4, 3}}},
      {"values with line breaks and quotes",
       "<a x=\"one\ntwo ' three\" y='a \"b\"'  z=\"\"/>",
       {{1, 4}, {2, 14}, {2, 25}}},
      {"characters count, not bytes",
       "<r>\xC3\xA9<a \xC3\xA9=\"\xE2\x82\xAC\xE2\x82\xAC\" b=\"\"/></r>",
       {{1, 8}, {1, 15}}},
      {"after a byte order mark",
       "\xEF\xBB\xBF<a x=\"1\"/>",
       {
           {1, 5},
       }},
      {"a single-byte encoding counts bytes",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a x=\"\xE9\xE9\" y=\"\"/>",
       {{2, 4}, {2, 11}}},
      {"an attribute defaulted by the document type is at its element",
       "<!DOCTYPE a [<!ATTLIST a d CDATA 'v'>]>\n<a x=\"1\"/>",
       {{2, 4}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(attributePlaces(c.xml, "a"), c.places);
  }
}

// In UTF-16 the attribute gets the place of its element's "<", 2:2, and not its own, which would
// be 2:5.
TEST(AttributePlaces, UTF16FilesGiveTheElementsPlace) {
  std::string xml = "\xFF\xFE";
  // The zero byte after each ASCII character makes it little-endian UTF-16, matching the mark FF
  // FE. The braces matter: with parentheses the string would be c copies of a zero byte.
  for (char c : std::string("<r>\n <a x=\"1\"/></r>")) xml += std::string{c, '\0'};
  EXPECT_EQ(attributePlaces(xml, "a"), (std::vector<Position>{{2, 2}}));
}

TEST(ToolJson, AListIsWrittenOneElementAtATime) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The inner scope is part of the test: no call ends the list, and the closing brackets and the
    // newline have to be in the file once the writer is destroyed.
    JsonObjectWriter writer(out);
    writer.beginList("findings");
    writer.element({{"line", 1}, {"message", "a \"quoted\" text"}});
    // FF can't occur in UTF-8, so it has to come out as U+FFFD for the output to stay valid JSON.
    writer.element({{"line", nullptr}, {"message", std::string("bad \xFF byte")}});
  }
  std::rewind(out);
  char buffer[256] = {};
  std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, n),
            "{\"findings\":[{\"line\":1,\"message\":\"a \\\"quoted\\\" text\"},"
            "{\"line\":null,\"message\":\"bad \xEF\xBF\xBD byte\"}]}\n");
  std::FILE* empty = std::tmpfile();
  {
    // A list without elements must still come out as a complete document.
    JsonObjectWriter writer(empty);
    writer.beginList("findings");
  }
  std::rewind(empty);
  n = std::fread(buffer, 1, sizeof buffer - 1, empty);
  std::fclose(empty);
  // The length n is needed here, as the buffer still holds the rest of the first list behind the
  // shorter text.
  EXPECT_EQ(std::string(buffer, n), "{\"findings\":[]}\n");
}

}  // namespace
