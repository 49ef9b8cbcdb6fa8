// tqfields edit in its user's locale: the catalog browser lists under each
// category the fields that name it in another case beyond ASCII (accented
// Latin, Greek with its final sigma, Cyrillic), whatever locale the
// environment names, and a field inserted from it keeps its code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TerminalSession.h"

namespace tool_test {
namespace {

const std::string kBase = TQ_SOURCE_ROOT "/tests/tools/data/locale";

std::unique_ptr<TerminalSession> startEditorIn(const std::vector<std::string>& locale) {
  TerminalSession::Options options;
  // Empty values are unset ones for the locale; those given come after.
  options.environment = {"LANG=", "LC_ALL=", "LC_CTYPE=", "LC_COLLATE=", "TQHOST_CLOCK=2026-03-14 09:30"};
  options.environment.insert(options.environment.end(), locale.begin(), locale.end());
  return std::make_unique<TerminalSession>(std::vector<std::string>{tqfieldsPath(), "--base", kBase, "edit", "Hi "},
                                           options);
}

class EditLocale : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
  void SetUp() override {
    if (std::string(TQ_TMUX_PROGRAM).empty()) GTEST_FAIL() << "tmux is needed to run the editor in a terminal";
  }
};

TEST_P(EditLocale, TheBrowserListsTheFieldsThatNameACategoryInAnotherCase) {
  auto editor = startEditorIn(GetParam());
  ASSERT_TRUE(editor->started());
  ASSERT_TRUE(editor->waitForText("Hi")) << editor->screen();
  struct Case {
    int downs;             // the category's place in the browser
    std::string category;  // its display name
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {0, "Latin Category", {"Latin Field", "Kniga Field"}},  // CAFÉ and café name Café
      {1, "Greek Category", {"Omega Field"}},                 // ΣΟΣ names Σος
      {2, "Cyrillic Category", {"Kniga Field"}},              // ЖУРНАЛ names Журнал
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    editor->keys({"C-f"});
    ASSERT_TRUE(editor->waitForText("> Latin Category")) << editor->screen();
    for (int i = 0; i < c.downs; ++i) editor->keys({"Down"});
    ASSERT_TRUE(editor->waitForText("> " + c.category)) << editor->screen();
    editor->keys({"Enter"});
    ASSERT_TRUE(editor->waitForText("> " + c.fields.front())) << editor->screen();
    for (const std::string& field : c.fields)
      EXPECT_NE(editor->screen().find(field), std::string::npos) << field << "\n" << editor->screen();
    editor->keys({"Escape"});
    ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
  }
  // The Cyrillic field inserted with its format: its code stands in the printed code as the catalog has it.
  editor->keys({"C-f"});
  ASSERT_TRUE(editor->waitForText("> Latin Category")) << editor->screen();
  editor->keys({"Down", "Down"});
  ASSERT_TRUE(editor->waitForText("> Cyrillic Category")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("> Kniga Field")) << editor->screen();
  editor->keys({"Enter"});
  // Its format type, named журнал by the field, is the catalog's Журнал.
  ASSERT_TRUE(editor->waitForText("> Cyrillic Format")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
  // Its Cyrillic value draws as itself in every environment, not as '?'.
  EXPECT_TRUE(editor->waitForText("\u043A\u043D\u0438\u0433\u0430")) << editor->screen();
  editor->keys({"C-q"});
  ASSERT_TRUE(editor->waitForExit()) << editor->screen();
  EXPECT_EQ(editor->exitStatus(), 0);
  EXPECT_FALSE(hasSanitizerReport(editor->err())) << editor->err();
  EXPECT_EQ(editor->out(), "Hi <<\\TqText \"книга\">>\n");
}

// The classic locale named, none named, and a UTF-8 one.
INSTANTIATE_TEST_SUITE_P(Environments, EditLocale,
                         ::testing::Values(std::vector<std::string>{"LC_ALL=C"}, std::vector<std::string>{},
                                           std::vector<std::string>{"LANG=C.UTF-8"}));

}  // namespace
}  // namespace tool_test
