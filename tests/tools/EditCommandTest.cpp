// tqfields edit driven as a person drives it: the real program in a real
// terminal (tmux), keys sent, the screen read, and the printed code checked.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TerminalSession.h"

namespace tool_test {
namespace {

namespace fs = std::filesystem;
using Keys = std::vector<std::string>;

const std::string kDate = "3/14/2026";  // today, as the tests fix it
const std::string kDateCode = "<<\\TqDate \\f \"M/d/yyyy\">>";

std::vector<std::string> editorEnvironment() {
  return {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TQHOST_CLOCK=2026-03-14 09:30"};
}

// The editor on a code, in a terminal of 80 by 24.
std::unique_ptr<TerminalSession> startEditor(const std::vector<std::string>& args,
                                             TerminalSession::Options options = {}) {
  std::vector<std::string> argv = {tqfieldsPath(), "edit"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment = editorEnvironment();
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  options.environment = environment;
  return std::make_unique<TerminalSession>(argv, options);
}

// The line of the screen that starts with `label` (after the margin); "" when none does.
std::string lineOf(const std::string& screen, const std::string& label) {
  std::size_t at = screen.find("\n " + label);
  if (at == std::string::npos) return {};
  std::size_t end = screen.find('\n', at + 1);
  std::string line = screen.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The code as the editor shows it: the row labelled "Code:" and the rows it wraps onto.
std::string shownCode(const std::string& screen) {
  std::string line = lineOf(screen, "Code:");
  if (line.empty()) return line;
  std::string code = line.substr(std::string(" Code:  ").size());
  std::size_t at = screen.find(line);
  at = screen.find('\n', at);
  while (at != std::string::npos && screen.compare(at + 1, 8, "        ") == 0) {
    std::size_t end = screen.find('\n', at + 1);
    std::string row = screen.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    code += row;
    at = end;
  }
  return code;
}

// The field as the editor shows it: the third row of the screen, without its margin.
std::string fieldRow(const std::string& screen) {
  std::size_t start = 0;
  for (int row = 0; row < 2 && start != std::string::npos; ++row) start = screen.find('\n', start) + 1;
  std::size_t end = screen.find('\n', start);
  std::string line = screen.substr(start, end - start);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line.size() >= 2 ? line.substr(2) : line;
}

// Quits with Ctrl-Q and gives what the program printed; checks that it ended
// well and that no sanitizer reported anything.
std::string quitAndRead(TerminalSession& editor) {
  editor.keys({"C-q"});
  EXPECT_TRUE(editor.waitForExit()) << editor.screen();
  EXPECT_EQ(editor.exitStatus(), 0);
  EXPECT_FALSE(hasSanitizerReport(editor.err())) << editor.err();
  return editor.out();
}

class EditCommand : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::string(TQ_TMUX_PROGRAM).empty()) GTEST_FAIL() << "tmux is needed to run the editor in a terminal";
  }
};

TEST_F(EditCommand, ASessionFromTypingToQuittingEndsInThePrintedCode) {
  auto editor = startEditor({"Sheet <<\\TqText \"A1\">> of"});
  ASSERT_TRUE(editor->started());
  ASSERT_TRUE(editor->waitForText("Sheet \u27E8A1\u27E9 of")) << editor->screen();  // the sub-field as a token
  std::string screen = editor->screen();
  EXPECT_EQ(lineOf(screen, "Shows:"), " Shows: Sheet A1 of");
  EXPECT_EQ(shownCode(screen), "Sheet <<\\TqText \"A1\">> of");
  EXPECT_NE(screen.find("F2 menu"), std::string::npos) << "the help line";

  // The text menu of the text at the start: the toolkit's entries and the library's insert entry.
  editor->keys({"Home", "S-F10"});
  ASSERT_TRUE(editor->waitForText("Insert Field...")) << editor->screen();
  screen = editor->screen();
  for (const char* entry : {"Cut", "Copy", "Paste"}) EXPECT_NE(screen.find(entry), std::string::npos) << entry;
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Insert Field...")) << editor->screen();

  // Typed text, commas and blanks included, shows at once and is not yet in the drawing.
  editor->keys({"End"});
  editor->type(" 9, printed ");
  ASSERT_TRUE(editor->waitForText("of 9, printed")) << editor->screen();
  EXPECT_EQ(lineOf(editor->screen(), "Shows:"), " Shows: Sheet A1 of");

  // A date field from the catalog browser, inserted at the caret.
  editor->keys({"C-f"});
  ASSERT_TRUE(editor->waitForText("Insert Field")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("> Date ")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("Shows: " + kDate)) << editor->screen();
  EXPECT_NE(editor->screen().find("\\TqDate \\f \"M/d/yyyy\""), std::string::npos) << editor->screen();
  // Its formats, each with a sample, the catalog's own chosen.
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Date: format (Date)")) << editor->screen();
  EXPECT_TRUE(std::regex_search(editor->screen(), std::regex("> " + kDate + " +M/d/yyyy"))) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("printed \u27E8" + kDate + "\u27E9")) << editor->screen();
  screen = editor->screen();
  EXPECT_EQ(lineOf(screen, "Shows:"), " Shows: Sheet A1 of 9, printed " + kDate);
  EXPECT_EQ(shownCode(screen), "Sheet <<\\TqText \"A1\">> of 9, printed " + kDateCode);

  // The token with the text around it copied, and pasted twice at the end.
  editor->type(".");
  ASSERT_TRUE(editor->waitForText("\u27E9.")) << editor->screen();
  editor->keys({"S-Left", "S-Left", "S-Left", "C-c", "End"});
  editor->type(" |");
  editor->keys({"C-v", "C-v"});
  const std::string token = "\u27E8" + kDate + "\u27E9";
  ASSERT_TRUE(editor->waitForText(token + ". | " + token + ". " + token + ".")) << editor->screen();
  EXPECT_EQ(shownCode(editor->screen()),
            "Sheet <<\\TqText \"A1\">> of 9, printed " + kDateCode + ". | " + kDateCode + ". " + kDateCode + ".")
      << "pasted tokens stay fields";

  // The last copy converted to text from its token menu.
  editor->keys({"End", "Left", "F2"});
  ASSERT_TRUE(editor->waitForText("Convert Field to Text")) << editor->screen();
  screen = editor->screen();
  for (const char* entry : {"Edit Field...", "Update Field"}) EXPECT_NE(screen.find(entry), std::string::npos) << entry;
  editor->keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(editor->waitForText(token + ". | " + token + ". " + kDate + ".")) << editor->screen();

  // The other copy updated: it stays a field showing today.
  editor->keys({"End"});
  for (int i = 0; i < 12; ++i) editor->keys({"Left"});
  editor->keys({"F2"});
  ASSERT_TRUE(editor->waitForText("Update Field")) << editor->screen();
  editor->keys({"Down", "Enter"});
  ASSERT_TRUE(editor->waitUntilGone("Update Field")) << editor->screen();

  // Enter commits: the drawing shows what was edited.
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText(" committed ")) << editor->screen();
  EXPECT_EQ(lineOf(editor->screen(), "Shows:"),
            " Shows: Sheet A1 of 9, printed " + kDate + ". | " + kDate + ". " + kDate + ".");
  EXPECT_EQ(quitAndRead(*editor),
            "Sheet <<\\TqText \"A1\">> of 9, printed " + kDateCode + ". | " + kDateCode + ". " + kDate + ".\n");
}

TEST_F(EditCommand, CancellingTheCatalogBrowserChangesNothing) {
  auto editor = startEditor({"Hello <<\\TqText \"A\">>"});
  ASSERT_TRUE(editor->waitForText("Hello \u27E8A\u27E9")) << editor->screen();
  editor->keys({"C-f"});
  ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
  editor->keys({"Down", "Enter"});
  ASSERT_TRUE(editor->waitForText("> Author")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
  EXPECT_EQ(fieldRow(editor->screen()), "Hello \u27E8A\u27E9");
  EXPECT_EQ(quitAndRead(*editor), "Hello <<\\TqText \"A\">>\n");
}

TEST_F(EditCommand, TypingInTheBrowserFindsFieldsAndTheirFormatsComeBeforeTheyGoIn) {
  auto editor = startEditor({"x "});
  ASSERT_TRUE(editor->waitForText("^Q quit")) << editor->screen();
  editor->keys({"C-f"});
  ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
  editor->type("exten");
  ASSERT_TRUE(editor->waitForText("> Filename Without Extension")) << editor->screen();
  // The way back: Backspace to the list, typing again, Esc to the list.
  editor->keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
  ASSERT_TRUE(editor->waitForText("Categories")) << editor->screen();
  editor->type("path");
  ASSERT_TRUE(editor->waitForText("> Full Path")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitForText("Categories")) << editor->screen();
  editor->type("without");
  ASSERT_TRUE(editor->waitForText("> Filename Without Extension")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("format (Filename)")) << editor->screen();
  EXPECT_TRUE(std::regex_search(editor->screen(), std::regex("> File name without extension +e\\.g\\. Drawing1\\b")))
      << editor->screen();
  editor->keys({"Escape"});  // back to the list, then the format step again
  ASSERT_TRUE(editor->waitForText("> Filename Without Extension")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("format (Filename)")) << editor->screen();
  editor->keys({"Down", "Enter"});
  ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "x <<\\TqFileName \\f \"path\">>\n");
}

TEST_F(EditCommand, TheEditDialogEditsTheSubFieldsCodeAndOffersItsFormats) {
  auto editor = startEditor({"Due " + kDateCode});
  ASSERT_TRUE(editor->waitForText("Due \u27E8" + kDate + "\u27E9")) << editor->screen();
  editor->keys({"End", "F2"});
  ASSERT_TRUE(editor->waitForText("Edit Field...")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  EXPECT_TRUE(std::regex_search(editor->screen(), std::regex("> " + kDate + " +M/d/yyyy"))) << editor->screen();
  // The next format: the code's format switch changes and the dialog shows the result.
  editor->keys({"Down"});
  ASSERT_TRUE(editor->waitForText("Code:  \\TqDate \\f \"MM/dd/yyyy\"")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("Shows: 03/14/2026")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Due \u27E803/14/2026\u27E9")) << editor->screen();
  // Escape leaves the field as it was.
  editor->keys({"F2"});
  ASSERT_TRUE(editor->waitForText("Edit Field...")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  editor->type("xyz");
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Format (Date):")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "Due <<\\TqDate \\f \"MM/dd/yyyy\">>\n");
}

TEST_F(EditCommand, AResizeKeepsTheContentAndWrapsIt) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  auto editor = startEditor({words + " <<\\TqText \"mu\">>"});
  ASSERT_TRUE(editor->waitForText("lambda \u27E8mu\u27E9")) << editor->screen();
  editor->type(" nu");
  ASSERT_TRUE(editor->waitForText("\u27E8mu\u27E9 nu")) << editor->screen();
  editor->resize(30, 14);
  // The text wraps at blanks to the narrow terminal (26 columns between the
  // margins): "epsilon" does not fit after "delta" and starts the next row. Nothing is lost.
  ASSERT_TRUE(editor->waitFor([&](const std::string& shown) {
    return fieldRow(shown) == "alpha beta gamma delta" && shown.find("\u27E8mu\u27E9 nu") != std::string::npos;
  })) << editor->screen();
  editor->resize(100, 30);
  ASSERT_TRUE(editor->waitForText(words + " \u27E8mu\u27E9 nu")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), words + " <<\\TqText \"mu\">> nu\n");
}

TEST_F(EditCommand, ASubFieldWithoutAValueShowsItsNameAndTheCaretStandsBesideIt) {
  auto editor = startEditor({"Report <<\\TqDocProp \\p \"Title\">> end"});
  ASSERT_TRUE(editor->waitForText("Report \u27E8Title\u27E9 end")) << editor->screen();
  // The caret goes to just after the token, and typing lands there.
  editor->keys({"Left", "Left", "Left", "Left"});
  editor->type("X");
  ASSERT_TRUE(editor->waitForText("\u27E8Title\u27E9X end")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "Report <<\\TqDocProp \\p \"Title\">>X end\n");
}

TEST_F(EditCommand, QuittingCommitsWhatIsTypedAndAScriptGetsTheCode) {
  TerminalSession::Options options;
  options.substitution = true;  // code=$(tqfields edit ...)
  auto editor = startEditor({"Rev"}, options);
  ASSERT_TRUE(editor->waitForText("Rev")) << editor->screen();
  editor->type(". C, final");
  ASSERT_TRUE(editor->waitForText("Rev. C, final")) << editor->screen();
  EXPECT_EQ(shownCode(editor->screen()), "Rev") << "typed, not yet committed";
  EXPECT_EQ(quitAndRead(*editor), "Rev. C, final\n");
}

TEST_F(EditCommand, EveryStopSignalKeepsWhatIsTyped) {
  // Sent with kill: in raw mode Ctrl-C and Ctrl-\\ are keys, not signals.
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    auto editor = startEditor({"Hi"});
    ASSERT_TRUE(editor->waitForText("Hi")) << editor->screen();
    editor->type(" there");
    ASSERT_TRUE(editor->waitForText("Hi there")) << editor->screen();
    const int program = editor->programId();
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, signal), 0);
    ASSERT_TRUE(editor->waitForExit()) << editor->screen();
    EXPECT_EQ(editor->exitStatus(), 1) << "stopped, not quit";
    EXPECT_EQ(editor->out(), "Hi there\n");
    EXPECT_FALSE(hasSanitizerReport(editor->err())) << editor->err();
  }
}

TEST_F(EditCommand, WideAndCombiningCharactersKeepTheirColumns) {
  auto editor = startEditor({"<<\\TqText \"A\">>"});
  ASSERT_TRUE(editor->waitForText("\u27E8A\u27E9")) << editor->screen();
  editor->type("\u4E2D\u6587e\u0301|");  // two wide characters, e with a combining acute
  ASSERT_TRUE(editor->waitForText("\u27E8A\u27E9\u4E2D\u6587")) << editor->screen();
  // The bar after them stands where their columns end: A's token takes 3, the
  // wide characters 2 each, e with its accent 1.
  std::string row = fieldRow(editor->screen());
  EXPECT_NE(row.find("\u27E8A\u27E9\u4E2D\u6587e\u0301|"), std::string::npos) << row;
  editor->keys({"Left", "BSpace", "BSpace"});  // the accent, then e
  ASSERT_TRUE(editor->waitForText("\u4E2D\u6587|")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "<<\\TqText \"A\">>\u4E2D\u6587|\n");
}

// A mouse button pressed and released at a cell of the screen (from 0), as the
// terminal reports it to a program that asked for the mouse (X10 encoding).
std::string mouseEvent(int code, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(33 + column) +
         static_cast<char>(33 + row);
}
std::string mouseClick(int button, int column, int row) {
  return mouseEvent(button, column, row) + mouseEvent(3, column, row);
}

TEST_F(EditCommand, TheMouseClicksAndOpensTheMenuWhereItPoints) {
  auto editor = startEditor({"Sheet <<\\TqText \"A1\">> of"});
  ASSERT_TRUE(editor->waitForText("Sheet \u27E8A1\u27E9 of")) << editor->screen();
  // The field's text starts at column 2 of row 2: the token takes columns 8 to 11.
  editor->type(mouseClick(2, 9, 2));  // the right button on the token
  ASSERT_TRUE(editor->waitForText("Convert Field to Text")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Convert Field to Text")) << editor->screen();
  editor->type(mouseClick(2, 4, 2));  // the right button on the text: the text menu
  ASSERT_TRUE(editor->waitForText("Insert Field...")) << editor->screen();
  editor->type(mouseClick(0, 70, 20));  // a click outside the menu closes it
  ASSERT_TRUE(editor->waitUntilGone("Insert Field...")) << editor->screen();
  editor->type(mouseClick(0, 4, 2));  // the left button on the first "e": the caret before it
  editor->type("X");
  ASSERT_TRUE(editor->waitForText("ShXeet")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "ShXeet <<\\TqText \"A1\">> of\n");
}

TEST_F(EditCommand, WithoutATerminalTheEditorRefusesAndChangesNothing) {
  RunOptions options;
  options.newSession = true;  // no controlling terminal
  options.environment = editorEnvironment();
  RunResult run = runProgram({tqfieldsPath(), "edit", "Hello"}, options);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("tqfields edit: no terminal to draw on"), std::string::npos) << run.err;
  EXPECT_FALSE(hasSanitizerReport(run.err)) << run.err;
}

TEST_F(EditCommand, ATerminalThatCannotBeDrawnOnIsRefused) {
  struct Case {
    const char* term;
    const char* reason;
  };
  const Case cases[] = {{"TERM=dumb", "cannot move the cursor"},
                        {"TERM=no-such-terminal", "'no-such-terminal' is unknown"},
                        {"TERM=", "TERM is not set"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalSession::Options options;
    options.environment = {c.term};
    auto editor = startEditor({"Hello"}, options);
    ASSERT_TRUE(editor->waitForExit());
    EXPECT_EQ(editor->exitStatus(), 2);
    EXPECT_EQ(editor->out(), "");
    EXPECT_NE(editor->err().find(std::string("tqfields edit: no terminal to draw on: ")), std::string::npos)
        << editor->err();
    EXPECT_NE(editor->err().find(c.reason), std::string::npos) << editor->err();
  }
}

// A code longer than a command line may be (over 128 KiB), read from a file:
// one line break at the file's end is not part of it.
TEST_F(EditCommand, ALongCodeIsReadFromAFile) {
  TempFolder folder("tq-edit-file");
  std::string words;
  for (int i = 0; words.size() < 140 * 1024; ++i) {
    const std::string n = std::to_string(i);
    words.append("w").append(n).append(" <<\\TqText \"").append(n).append("\">> ");
  }
  const std::string code = words + "Sheet <<\\TqText \"A1\">> of";
  const std::string path = folder.path() + "/title.code";
  {
    std::ofstream file(path, std::ios::binary);
    file << code << "\r\n";
  }
  auto editor = startEditor({"--file", path});
  ASSERT_TRUE(editor->started());
  ASSERT_TRUE(editor->waitForText("Sheet \u27E8A1\u27E9 of")) << editor->screen();
  editor->type("!");
  ASSERT_TRUE(editor->waitForText("\u27E8A1\u27E9 of!")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), code + "!\n");
}

// In a field of thousands of sub-fields, the first screen shows its end; the
// tokens far from it show their values (and a token without one its name)
// when the caret goes there, and edits at both ends land where they are typed.
TEST_F(EditCommand, ALongFieldShowsItsFarTokensWhenTheCaretGoesThereAndEditsLandAtBothEnds) {
  TempFolder folder("tq-edit-far");
  std::string code = "Start <<\\TqDocProp \\p \"Title\">> ";
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    code.append("w").append(n).append(" <<\\TqText \"v").append(n).append("\">> ");
  }
  code += "Sheet <<\\TqText \"A1\">> of";
  const std::string path = folder.path() + "/far.code";
  std::ofstream(path, std::ios::binary) << code;
  auto editor = startEditor({"--file", path});
  ASSERT_TRUE(editor->started());
  ASSERT_TRUE(editor->waitForText("\u27E8v2999\u27E9 Sheet \u27E8A1\u27E9 of")) << editor->screen();
  editor->keys({"Home"});
  ASSERT_TRUE(editor->waitForText("Start \u27E8Title\u27E9 w0 \u27E8v0\u27E9 w1 \u27E8v1\u27E9")) << editor->screen();
  editor->type("X");
  ASSERT_TRUE(editor->waitForText("XStart \u27E8Title\u27E9 w0")) << editor->screen();
  editor->keys({"End"});
  editor->type("!");
  ASSERT_TRUE(editor->waitForText("\u27E8A1\u27E9 of!")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "X" + code + "!\n");
}

// What --file cannot be used with, or cannot read, is a usage error before any terminal is opened.
TEST_F(EditCommand, ACodeFileThatCannotBeUsedIsAUsageError) {
  TempFolder folder("tq-edit-file");
  const std::string code = folder.path() + "/a.code";
  std::ofstream(code) << "Hello\n";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--file", folder.path() + "/missing.code"}, "missing.code: cannot open the file"},
      {{"--file", folder.path()}, "cannot read the file"},
      {{"--file", code, "Hello"}, "excludes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> argv = {tqfieldsPath(), "edit"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    RunOptions options;
    options.environment = editorEnvironment();
    RunResult run = runProgram(argv, options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(hasSanitizerReport(run.err)) << run.err;
  }
}

TEST_F(EditCommand, HelpListsTheKeys) {
  RunResult run = runProgram({tqfieldsPath(), "edit", "--help"});
  EXPECT_EQ(run.status, 0);
  // Every key of the editor's table, as the key bar and the man page list them too.
  for (const char* text :
       {"Usage: tqfields [--base DIR] edit [CODE]", "Ctrl-Q", "F1", "F2 or Shift-F10", "Ctrl-F", "Enter or Tab",
        "Ctrl-X", "Ctrl-C", "Ctrl-V", "Ctrl-Z", "Ctrl-Y", "Esc", "double click edits"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  RunResult man = runProgram({tqfieldsPath(), "--man"});
  EXPECT_EQ(man.status, 0);
  for (const char* text : {"Ctrl\\-Z", "Ctrl\\-Y", "F1"}) EXPECT_NE(man.out.find(text), std::string::npos) << text;
  RunResult list = runProgram({tqfieldsPath(), "--help"});
  EXPECT_NE(list.out.find("edit"), std::string::npos) << list.out;
}

TEST_F(EditCommand, NoUnexpectedInputEndsTheEditor) {
  auto editor = startEditor({"Sheet <<\\TqText \"A1\">> of"});
  ASSERT_TRUE(editor->waitForText("Sheet \u27E8A1\u27E9 of")) << editor->screen();
  // A click whose press and release arrive apart, then a resize: the case that ended the editor.
  editor->type(mouseEvent(0, 4, 2));
  editor->type(mouseEvent(3, 4, 2));
  editor->resize(60, 20);
  ASSERT_TRUE(editor->waitFor([](const std::string& shown) { return shown.find("^Q quit") != std::string::npos; }));
  // A lone release, a press outside the field, an unknown escape sequence and unbound keys.
  editor->type(mouseEvent(3, 30, 10));
  editor->type("\x1b[99~");
  editor->keys({"F12", "C-b", "C-t"});
  editor->resize(80, 24);
  // With a menu open, and in a dialog: a resize, a lone release, an unknown sequence.
  editor->keys({"F2"});
  ASSERT_TRUE(editor->waitForText("Insert Field...")) << editor->screen();
  editor->type(mouseEvent(3, 30, 10) + "\x1b[99~");
  editor->resize(70, 22);
  ASSERT_TRUE(editor->waitForText("Insert Field...")) << editor->screen();
  editor->keys({"End", "Enter"});  // the insert entry, the last: the catalog browser
  ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
  editor->type(mouseEvent(3, 30, 10) + "\x1b[99~");
  editor->resize(80, 24);
  ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
  editor->type("!");
  ASSERT_TRUE(editor->waitForText("!")) << editor->screen();
  // The click put the caret before the first "e"; nothing else was typed.
  EXPECT_EQ(quitAndRead(*editor), "Sh!eet <<\\TqText \"A1\">> of\n");
}

TEST_F(EditCommand, CtrlQQuitsFromEveryDialogAndEscRevertsTyping) {
  // From every dialog and each of its steps, the typing kept.
  struct Case {
    const char* where;
    std::vector<std::string> keys;  // after typing at the start
    const char* shown;
  };
  const Case cases[] = {
      {"the browser", {"C-f"}, "> Date & Time"},
      {"the browser's search", {"C-f", "f", "i", "l", "e"}, "> Filename"},
      {"the format step", {"C-f", "Enter", "Enter"}, "Date: format (Date)"},
      {"the edit dialog", {"End", "F2", "Enter"}, "Format (Date):"},
      {"the edit dialog's question", {"End", "F2", "Enter", "BSpace", "Enter"}, "Apply a code that shows ####?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto editor = startEditor({"Due " + kDateCode});
    ASSERT_TRUE(editor->waitForText("Due \u27E8" + kDate + "\u27E9")) << editor->screen();
    editor->keys({"Home"});
    editor->type("X");
    editor->keys(c.keys);
    ASSERT_TRUE(editor->waitForText(c.shown)) << editor->screen();
    EXPECT_EQ(quitAndRead(*editor), "XDue " + kDateCode + "\n");
  }
  // Esc with nothing open drops what was typed since the last commit, and only that.
  auto editor = startEditor({"Rev"});
  ASSERT_TRUE(editor->waitForText("Rev")) << editor->screen();
  editor->type(" A");
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText(" committed ")) << editor->screen();
  editor->type(" typo");
  ASSERT_TRUE(editor->waitForText("Rev A typo")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitForText("Reverted")) << editor->screen();
  EXPECT_EQ(fieldRow(editor->screen()), "Rev A");
  EXPECT_EQ(quitAndRead(*editor), "Rev A\n");
}

TEST_F(EditCommand, TheKeyBarShowsTheKeysOfWhatIsOnTopAndF1AllOfThem) {
  auto editor = startEditor({"Due " + kDateCode});
  ASSERT_TRUE(editor->waitForText("Due \u27E8" + kDate + "\u27E9")) << editor->screen();
  auto bar = [&] {
    std::string shown = editor->screen();
    std::size_t end = shown.find_last_not_of("\n ");
    std::size_t start = shown.rfind('\n', end);
    return shown.substr(start + 1, end - start);
  };
  EXPECT_NE(bar().find("F2 menu"), std::string::npos) << bar();
  EXPECT_NE(bar().find("^Q quit"), std::string::npos) << bar();
  editor->keys({"F2"});
  ASSERT_TRUE(editor->waitForText("Esc close")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  EXPECT_NE(bar().find("Up/Down format"), std::string::npos) << bar();
  EXPECT_EQ(bar().find("F2 menu"), std::string::npos) << bar();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Format (Date):")) << editor->screen();
  // On a narrow terminal the bar keeps the first entries that fit, and quitting.
  editor->resize(24, 16);
  ASSERT_TRUE(editor->waitFor([&](const std::string&) { return bar().find("^Q quit") != std::string::npos; }))
      << editor->screen();
  EXPECT_NE(bar().find("F1 keys"), std::string::npos) << bar();
  EXPECT_EQ(bar().find("^V paste"), std::string::npos) << bar();
  editor->resize(80, 24);
  ASSERT_TRUE(editor->waitFor([&](const std::string&) { return bar().find("Enter commit") != std::string::npos; }))
      << editor->screen();
  editor->keys({"F1"});
  ASSERT_TRUE(editor->waitForText("Keys")) << editor->screen();
  for (const char* key : {"Ctrl-Z", "Ctrl-Y", "Ctrl-F", "F2 or Shift-F10"})
    EXPECT_NE(editor->screen().find(key), std::string::npos) << key << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Ctrl-Y")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "Due " + kDateCode + "\n");
}

// The rows of the screen from `first` on (from 0).
std::string rowsFrom(const std::string& screen, int first) {
  std::size_t at = 0;
  for (int row = 0; row < first && at != std::string::npos; ++row) at = screen.find('\n', at) + 1;
  return at == std::string::npos ? "" : screen.substr(at);
}

TEST_F(EditCommand, DialogsAndMenusLeaveTheStatusLinesFreeAndLongNamesEndInAnEllipsis) {
  TerminalSession::Options options;
  options.columns = 50;
  options.rows = 20;  // the last 6 rows: the status lines and the key bar
  auto editor = startEditor({"Due " + kDateCode}, options);
  ASSERT_TRUE(editor->waitForText("^Q quit")) << editor->screen();
  editor->keys({"C-v"});  // something on the status line
  ASSERT_TRUE(editor->waitForText("Nothing to paste")) << editor->screen();
  const std::vector<std::vector<std::string>> openings = {{"End", "F2"}, {"Enter"}, {"Escape", "C-f"}};
  const char* shown[] = {"Convert Field to Text", "Format (Date):", "Insert Field"};
  for (std::size_t i = 0; i < openings.size(); ++i) {
    SCOPED_TRACE(shown[i]);
    editor->keys(openings[i]);
    ASSERT_TRUE(editor->waitForText(shown[i])) << editor->screen();
    const std::string bottom = rowsFrom(editor->screen(), 20 - 6);
    for (const char* frame : {"\u2502", "\u2514", "\u2518"})
      EXPECT_EQ(bottom.find(frame), std::string::npos) << "a window over the status lines:\n" << editor->screen();
  }
  // In the narrow browser a category's name is cut with an ellipsis.
  ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
  EXPECT_NE(editor->screen().find("Document Inf\u2026"), std::string::npos) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "Due " + kDateCode + "\n");
}

TEST_F(EditCommand, CopyCutAndPasteSayWhatTheyDidAndACommitSaysHowToGoOn) {
  auto editor = startEditor({"ab <<\\TqText \"A1\">>"});
  ASSERT_TRUE(editor->waitForText("ab \u27E8A1\u27E9")) << editor->screen();
  editor->keys({"C-v"});
  ASSERT_TRUE(editor->waitForText("Nothing to paste")) << editor->screen();
  editor->keys({"S-Left", "S-Left", "C-c"});
  ASSERT_TRUE(editor->waitForText("Copied 1 field and 1 character.")) << editor->screen();
  editor->keys({"End", "C-v"});
  ASSERT_TRUE(editor->waitForText("Pasted 1 field and 1 character.")) << editor->screen();
  editor->keys({"Home", "S-Right", "C-x"});
  ASSERT_TRUE(editor->waitForText("Cut 1 character.")) << editor->screen();
  // After Enter the caret stays where it was (before "b", after the margin).
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Type or click to go on editing")) << editor->screen();
  EXPECT_TRUE(editor->waitFor([&](const std::string&) { return editor->cursorShown() && editor->cursorColumn() == 2; }))
      << editor->cursorColumn();
  EXPECT_EQ(quitAndRead(*editor), "b <<\\TqText \"A1\">> <<\\TqText \"A1\">>\n");
}

TEST_F(EditCommand, TheEditorSaysWhyAFieldCannotBeEvaluated) {
  struct Case {
    const char* code;
    const char* reason;
  };
  const Case cases[] = {
      {"<<\\TqNoSuchField>>", "the field \\TqNoSuchField is unknown"},
      {"<<\\TqDate \\f \"M/d>>", "the quote before \"M/d\" is never closed"},
      {"<<\\TqObjProp \\p \"Length\">>", "an object field without its object"},
      {"<<\\TqText A1>>", "\"A1\" is not in quotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto editor = startEditor({std::string("x ") + c.code});
    ASSERT_TRUE(editor->waitForText("Shows: x ####")) << editor->screen();
    // With the caret against the token, the status line names the reason.
    ASSERT_TRUE(editor->waitForText(c.reason)) << editor->screen();
    editor->keys({"Home"});
    ASSERT_TRUE(editor->waitUntilGone(c.reason)) << editor->screen();
    EXPECT_EQ(quitAndRead(*editor), std::string("x ") + c.code + "\n");
  }
  // A marker typed by hand that makes no field is pointed out.
  auto editor = startEditor({"a"});
  ASSERT_TRUE(editor->waitForText("a")) << editor->screen();
  editor->type(" <<b");
  ASSERT_TRUE(editor->waitForText("has no \">>\" after it")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "a <<b\n");
}

TEST_F(EditCommand, TheEditDialogShowsWhyAndAsksBeforeApplyingACodeThatCannotBeEvaluated) {
  auto editor = startEditor({"Due " + kDateCode});
  ASSERT_TRUE(editor->waitForText("Due \u27E8" + kDate + "\u27E9")) << editor->screen();
  editor->keys({"End", "F2", "Enter"});
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  editor->keys({"BSpace"});  // the closing quote of the picture
  ASSERT_TRUE(editor->waitForText("Shows ####: the quote before \"M/d/yyyy\" is never closed")) << editor->screen();
  editor->keys({"Enter"});
  ASSERT_TRUE(editor->waitForText("Apply a code that shows ####?")) << editor->screen();
  editor->keys({"Escape"});  // back to the code, not out of the dialog
  ASSERT_TRUE(editor->waitUntilGone("Apply a code")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  editor->keys({"Enter", "Enter"});
  ASSERT_TRUE(editor->waitUntilGone("Format (Date):")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("Shows: Due ####")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "Due <<\\TqDate \\f \"M/d/yyyy>>\n");
}

// The highlighted entry stays on the screen when the choice moves below the
// last row a list shows: the catalog browser's fields, the edit dialog's formats.
TEST_F(EditCommand, MovingPastTheLastVisibleRowKeepsTheChoiceOnScreen) {
  {
    auto editor = startEditor({""});
    ASSERT_TRUE(editor->waitForText("^Q quit")) << editor->screen();
    editor->keys({"C-f"});
    ASSERT_TRUE(editor->waitForText("> Date & Time")) << editor->screen();
    editor->keys({"Down", "Enter"});  // Document Information: 11 fields, more than the list shows
    ASSERT_TRUE(editor->waitForText("> Author")) << editor->screen();
    for (int i = 0; i < 10; ++i) editor->keys({"Down"});
    ASSERT_TRUE(editor->waitForText("> File Size")) << editor->screen();
    EXPECT_EQ(editor->screen().find("Author"), std::string::npos) << "scrolled: " << editor->screen();
    editor->keys({"Escape"});
    ASSERT_TRUE(editor->waitUntilGone("Insert Field")) << editor->screen();
    EXPECT_EQ(quitAndRead(*editor), "\n");
  }
  auto editor = startEditor({kDateCode});
  ASSERT_TRUE(editor->waitForText("\u27E8" + kDate + "\u27E9")) << editor->screen();
  editor->keys({"F2", "Enter"});
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  for (int i = 0; i < 14; ++i) editor->keys({"Down"});  // 15 formats, the last
  ASSERT_TRUE(editor->waitForText("Code:  \\TqDate \\f \"yyyy-MM-dd'T'HH:mm\"")) << editor->screen();
  EXPECT_TRUE(std::regex_search(editor->screen(), std::regex("> 2026-03-14T09:30 +yyyy-MM-dd'T'HH:mm")))
      << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Format (Date):")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), kDateCode + "\n");
}

TEST_F(EditCommand, TheEditDialogReadsTheFormatSwitchAsTheEvaluatorDoes) {
  struct Case {
    const char* code;   // the sub-field's code
    const char* key;    // pressed in the format list
    const char* after;  // the dialog's code after the key
  };
  const Case cases[] = {
      // A format not in the list: Up picks the last one.
      {"\\TqDate \\f \"yyyy\"", "Up", "\\TqDate \\f \"yyyy-MM-dd'T'HH:mm\""},
      // A word that starts as the switch does is no switch: no format is shown,
      // and choosing one adds the switch and keeps the word.
      {"\\TqDate \\File", "Down", "\\TqDate \\File \\f \"M/d/yyyy\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto editor = startEditor({std::string("<<") + c.code + ">>"});
    ASSERT_TRUE(editor->waitForText("^Q quit")) << editor->screen();
    editor->keys({"F2", "Enter"});
    ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
    EXPECT_FALSE(std::regex_search(editor->screen(), std::regex("> \\S"))) << "no format chosen\n" << editor->screen();
    editor->keys({c.key});
    ASSERT_TRUE(editor->waitForText(std::string("Code:  ") + c.after)) << editor->screen();
    editor->keys({"Escape"});
    ASSERT_TRUE(editor->waitUntilGone("Format (Date):")) << editor->screen();
    EXPECT_EQ(quitAndRead(*editor), std::string("<<") + c.code + ">>\n");
  }
}

TEST_F(EditCommand, UpMovesTheChoiceOfAnOpenMenu) {
  auto editor = startEditor({kDateCode});
  ASSERT_TRUE(editor->waitForText("\u27E8" + kDate + "\u27E9")) << editor->screen();
  // Down to Update, Up back to Edit: Enter opens the edit dialog.
  editor->keys({"F2"});
  ASSERT_TRUE(editor->waitForText("Update Field")) << editor->screen();
  editor->keys({"Down", "Up", "Enter"});
  ASSERT_TRUE(editor->waitForText("Format (Date):")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Format (Date):")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), kDateCode + "\n");
}

TEST_F(EditCommand, AClickOnTheRightHalfOfACellPutsTheCaretAfterIt) {
  struct Case {
    const char* code;
    int column;  // of the screen (the field starts at 2)
    int caret;   // the column the caret goes to
    const char* shown;
  };
  const Case cases[] = {
      {"\u4E2D\u6587", 3, 4, "\u4E2DX\u6587"},             // the right half of a wide character
      {"\u4E2D\u6587", 2, 2, "X\u4E2D\u6587"},             // its left half
      {"<<\\TqText \"AB\">>z", 4, 6, "\u27E8AB\u27E9Xz"},  // the middle column of a token four wide
      {"<<\\TqText \"AB\">>z", 3, 2, "X\u27E8AB\u27E9z"},  // the column before it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.column));
    auto editor = startEditor({c.code});
    ASSERT_TRUE(editor->waitForText("^Q quit")) << editor->screen();
    editor->keys({"End"});
    editor->type(mouseClick(0, c.column, 2));
    ASSERT_TRUE(editor->waitFor([&](const std::string&) { return editor->cursorColumn() == c.caret; }));
    editor->type("X");
    ASSERT_TRUE(editor->waitForText(c.shown)) << editor->screen();
    quitAndRead(*editor);
  }
}

TEST_F(EditCommand, DragSelectsAndADoubleClickOnATokenEditsIt) {
  auto editor = startEditor({"abcdef <<\\TqText \"A1\">>"});
  ASSERT_TRUE(editor->waitForText("abcdef \u27E8A1\u27E9")) << editor->screen();
  // Pressed before "b", released before "e": typing replaces "bcd".
  editor->type(mouseEvent(0, 3, 2));
  ASSERT_TRUE(editor->waitFor([&](const std::string&) { return editor->cursorColumn() == 3; }));
  editor->type(mouseEvent(3, 6, 2));
  editor->keys({"C-c"});
  ASSERT_TRUE(editor->waitForText("Copied 3 characters.")) << editor->screen();
  editor->type("X");
  ASSERT_TRUE(editor->waitForText("aXef")) << editor->screen();
  // Two clicks on the token: its edit dialog.
  editor->type(mouseClick(0, 9, 2) + mouseClick(0, 9, 2));
  ASSERT_TRUE(editor->waitForText("Edit Field")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("Code:  \\TqText \"A1\"")) << editor->screen();
  editor->keys({"Escape"});
  ASSERT_TRUE(editor->waitUntilGone("Edit Field")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "aXef <<\\TqText \"A1\">>\n");
}

// A session that types, deletes, pastes, converts and changes a format, each
// step committed: Ctrl-Z undoes each back to the start and Ctrl-Y redoes each,
// the code right at every step.
TEST_F(EditCommand, EveryStepOfASessionUndoesAndRedoes) {
  auto editor = startEditor({"A " + kDateCode});
  ASSERT_TRUE(editor->waitForText("A \u27E8" + kDate + "\u27E9")) << editor->screen();
  struct Step {
    const char* what;
    std::vector<std::string> keys;
    std::string typed;
  };
  const Step steps[] = {
      {"typing", {"End"}, "B"},
      {"deleting", {"Home", "DC"}, ""},
      {"pasting a token", {"End", "S-Left", "S-Left", "C-c", "End", "C-v"}, ""},
      {"converting to text", {"End", "Left", "F2", "Down", "Down", "Enter"}, ""},
      {"changing the format", {"Home", "Right", "F2", "Enter", "Down", "Enter"}, ""},
  };
  const std::string date2 = "<<\\TqDate \\f \"MM/dd/yyyy\">>";
  const std::vector<std::string> codes = {
      "A " + kDateCode,
      "A " + kDateCode + "B",
      " " + kDateCode + "B",
      " " + kDateCode + "B" + kDateCode + "B",
      " " + kDateCode + "B" + kDate + "B",
      " " + date2 + "B" + kDate + "B",
  };
  auto codeIs = [&](const std::string& code) {
    return editor->waitFor([&](const std::string& shown) { return shownCode(shown) == code; });
  };
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(steps[k].what);
    editor->keys(steps[k].keys);
    if (!steps[k].typed.empty()) editor->type(steps[k].typed);
    if (std::string(steps[k].what) != "converting to text" && std::string(steps[k].what) != "changing the format")
      editor->keys({"Enter"});
    ASSERT_TRUE(codeIs(codes[k + 1])) << editor->screen();
  }
  for (std::size_t k = std::size(steps); k-- > 0;) {
    SCOPED_TRACE(std::string("undoing ") + steps[k].what);
    editor->keys({"C-z"});
    ASSERT_TRUE(codeIs(codes[k])) << editor->screen();
  }
  editor->keys({"C-z"});
  ASSERT_TRUE(editor->waitForText("Nothing to undo.")) << editor->screen();
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(std::string("redoing ") + steps[k].what);
    editor->keys({"C-y"});
    ASSERT_TRUE(codeIs(codes[k + 1])) << editor->screen();
  }
  editor->keys({"C-y"});
  ASSERT_TRUE(editor->waitForText("Nothing to redo.")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), codes.back() + "\n");
}

// ---- message boxes of the library's start-up, with the resource module missing

// The program with the libraries (by their SONAMEs) and the dialog module in its
// folder beside them, and no resource module.
class WithoutResourceModule : public EditCommand {
protected:
  void SetUp() override {
    EditCommand::SetUp();
    const fs::path lib = TQ_BUILD_LIB_DIR;
    libraries_ = fs::path(folder_.path()) / "lib";
    fs::create_directories(libraries_);
    // The libraries under their SONAMEs (libX.so.<soversion>), which the program asks the loader for.
    for (const fs::directory_entry& entry : fs::directory_iterator(lib)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_symlink() && (name.starts_with("libTqFdUi.so.") || name.starts_with("libTqHost.so.")))
        fs::copy_file(fs::canonical(entry.path()), libraries_ / name);
    }
    fs::create_directories(libraries_ / "tqfields");
    fs::copy_file(fs::path(TQ_BUILD_MODULE_DIR) / "TqField.bundle", libraries_ / "tqfields" / "TqField.bundle");
  }
  std::string libraryPath() const { return "LD_LIBRARY_PATH=" + libraries_.string(); }

  TempFolder folder_{"tq_nores_"};
  fs::path libraries_;
};

const std::string kFatal = "FATAL ERROR: Unable to load file 'TqFieldRes.dll'. No such file or directory.";

TEST_F(WithoutResourceModule, ShowPrintsTheCatalogAndTheFatalMessageOnce) {
  RunOptions options;
  options.environment = {libraryPath()};
  RunResult run = runProgram({tqfieldsPath(), "show"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Field catalog "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "[error] " + kFatal + "\nPress OK to abort.\n");
}

TEST_F(WithoutResourceModule, TheEditorShowsTheFatalMessageInItsStatusLine) {
  TerminalSession::Options options;
  options.environment = {libraryPath()};
  auto editor = startEditor({"Hello"}, options);
  ASSERT_TRUE(editor->waitForText("FATAL ERROR: Unable to load file 'TqFieldRes.dll'.")) << editor->screen();
  ASSERT_TRUE(editor->waitForText("Press OK to abort.")) << editor->screen();
  EXPECT_EQ(quitAndRead(*editor), "Hello\n");
  EXPECT_EQ(editor->err(), "") << "shown on the screen, so not again on standard error";
}

// ---- the host's fixed clock

TEST(HostClock, TheFixedTimeIsTodayForDateFormats) {
  RunOptions options;
  options.environment = {"TQHOST_CLOCK=2026-03-14 09:30"};
  RunResult run = runProgram({tqfieldsPath(), "formats", "--format-type", "Date"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Saturday, March 14, 2026"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("9:30 AM"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tool_test
