// tqfields code: the items a code splits into and the code written back, as printed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "TqfieldsRun.h"

namespace {

// Runs the code command of tqfields on texts and compares its exit status and output with exact
// expectations. Each test starts the program afresh through runTqfields, so they share no state
// and may run in any order. Plain output is a code line, a text or field line for each item in
// order, then composed and value; the part after the label is a JSON string. The --json form
// carries the same data as one document.
TEST(CodeCommand, PrintsTheItemsTheComposedCodeAndTheValueEachQuotedAndEscaped) {
  struct Case {
    std::string code;
    std::string printed;
  };
  // Marks that don't form a pair stay text, so "a >> b << c" is one text item. An unknown field
  // keeps its code but has the value "####". An empty code has no item lines, yet still its code,
  // composed and value lines.
  const Case cases[] = {
      {"Sheet <<\\TqText \"A1\">> of <<\\TqText \"A9\">>",
       "code \"Sheet <<\\\\TqText \\\"A1\\\">> of <<\\\\TqText \\\"A9\\\">>\"\n"
       "text \"Sheet \"\n"
       "field \"<<\\\\TqText \\\"A1\\\">>\"\n"
       "text \" of \"\n"
       "field \"<<\\\\TqText \\\"A9\\\">>\"\n"
       "composed \"Sheet <<\\\\TqText \\\"A1\\\">> of <<\\\\TqText \\\"A9\\\">>\"\n"
       "value \"Sheet A1 of A9\"\n"},
      {"a >> b << c",
       "code \"a >> b << c\"\n"
       "text \"a >> b << c\"\n"
       "composed \"a >> b << c\"\n"
       "value \"a >> b << c\"\n"},
      {"<<\\TqNoSuch>>",
       "code \"<<\\\\TqNoSuch>>\"\n"
       "field \"<<\\\\TqNoSuch>>\"\n"
       "composed \"<<\\\\TqNoSuch>>\"\n"
       "value \"####\"\n"},
      {"", "code \"\"\ncomposed \"\"\nvalue \"\"\n"},
      {"say \"hi\\\"\tnow",
       "code \"say \\\"hi\\\\\\\"\\tnow\"\n"
       "text \"say \\\"hi\\\\\\\"\\tnow\"\n"
       "composed \"say \\\"hi\\\\\\\"\\tnow\"\n"
       "value \"say \\\"hi\\\\\\\"\\tnow\"\n"},
      // A line break, a control character, DEL and a C1 control stay on their line; other text is UTF-8.
      {"one\ntwo\x01<<\\TqText \"\x7F\xC2\x85\xC3\xA9\">>",
       "code \"one\\ntwo\\u0001<<\\\\TqText \\\"\\u007F\\u0085\xC3\xA9\\\">>\"\n"
       "text \"one\\ntwo\\u0001\"\n"
       "field \"<<\\\\TqText \\\"\\u007F\\u0085\xC3\xA9\\\">>\"\n"
       "composed \"one\\ntwo\\u0001<<\\\\TqText \\\"\\u007F\\u0085\xC3\xA9\\\">>\"\n"
       "value \"one two\\u0001\\u007F\\u0085\xC3\xA9\"\n"},  // the value shows the line break as a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TqfieldsOutcome outcome = runTqfields({"code", "--", c.code});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.printed);
  }
}

TEST(CodeCommand, EveryPrintedLineHoldsOneJsonString) {
  // The quoted part of each line reads back, as a JSON string, to the text it stands for.
  const std::string code = "tab\there <<\\TqText \"x\ny\">>\x1F end";
  TqfieldsOutcome outcome = runTqfields({"code", code});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines = linesOf(outcome.out);
  // Six lines: code, the text up to the field, the field, the text after it, composed and value. A
  // raw line break from inside the field would raise the count.
  ASSERT_EQ(lines.size(), 6u) << outcome.out;
  for (const std::string& line : lines) {
    // The labels hold no blank, so the first one ends the label, whatever blanks the quoted text
    // has.
    const std::size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    nlohmann::json parsed;
    EXPECT_NO_THROW(parsed = nlohmann::json::parse(line.substr(blank + 1))) << line;
  }
  // 5 is the length of "code" and its blank.
  EXPECT_EQ(nlohmann::json::parse(lines[0].substr(5)).get<std::string>(), code);
}

TEST(CodeCommand, SeparatesSeveralCodesByABlankLine) {
  TqfieldsOutcome outcome = runTqfields({"code", "x", "y"});
  EXPECT_EQ(outcome.status, 0);
  // The blank line stands between two codes only; none follows the last.
  EXPECT_EQ(outcome.out,
            "code \"x\"\ntext \"x\"\ncomposed \"x\"\nvalue \"x\"\n\n"
            "code \"y\"\ntext \"y\"\ncomposed \"y\"\nvalue \"y\"\n");
}

TEST(CodeCommand, JsonGivesEachCodeWithItsItems) {
  TqfieldsOutcome outcome = runTqfields({"code", "--json", "Sheet <<\\TqText \"A1\">>", ""});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Comparing parsed documents leaves the order of members and the spacing free, but the items
  // must keep their order.
  nlohmann::json document = nlohmann::json::parse(outcome.out);
  nlohmann::json expected = nlohmann::json::parse(R"({"codes": [
    {"code": "Sheet <<\\TqText \"A1\">>",
     "items": [{"kind": "text", "text": "Sheet "}, {"kind": "field", "code": "<<\\TqText \"A1\">>"}],
     "composed": "Sheet <<\\TqText \"A1\">>", "value": "Sheet A1"},
    {"code": "", "items": [], "composed": "", "value": ""}]})");
  EXPECT_EQ(document, expected);
}

TEST(CodeCommand, WithoutACodeItFailsWithUsage) {
  TqfieldsOutcome outcome = runTqfields({"code"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  // The usage goes to standard error, so a reader of standard output gets nothing.
  EXPECT_NE(outcome.err.find("Usage: tqfields [--base DIR] code [--json] [--file FILE] [CODE...]"), std::string::npos)
      << outcome.err;
}

}  // namespace
