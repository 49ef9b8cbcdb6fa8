// The editor's one table of keys.
#include "EditorKeys.h"

#include <algorithm>
#include <string_view>

namespace TqEdit {
namespace {

using TqTerminal::control;

// Keeps the key tables of the editor and its menus, and derives from them the command of a key,
// the entries of the bar and the help text. A row of the editor's table feeds all three, so a
// changed binding needs its key names and texts changed in the same row. Order matters: the first
// matching row wins, and bar and help follow the table.
constexpr KeyPress ch(wint_t c) { return {true, static_cast<int>(c)}; }
constexpr KeyPress key(int code) { return {false, code}; }

// The bar's entries come in the table's order, the first most worth keeping
// on a narrow terminal.
const KeyBinding kEditorKeys[] = {
    {Command::kHelp, {key(KEY_F(1))}, "F1", L"F1 keys", "show the keys"},
    {Command::kMenu,
     {key(KEY_F(2)), key(KEY_F(22))},
     "F2 or Shift-F10",
     L"F2 menu",
     "the context menu of the token at the caret, or of the text (the right mouse button opens it where it points)"},
    {Command::kInsertField,
     {ch(control('f'))},
     "Ctrl-F",
     L"^F insert",
     "insert a field from the catalog at the caret (type to filter the fields by name)"},
    {Command::kUndo, {ch(control('z'))}, "Ctrl-Z", L"^Z undo", "undo the last change"},
    {Command::kRedo, {ch(control('y'))}, "Ctrl-Y", L"^Y redo", "redo what was undone"},
    {Command::kCommit,
     {ch(L'\r'), ch(L'\n'), key(KEY_ENTER), ch(L'\t')},
     "Enter or Tab",
     L"Enter commit",
     "commit: leave the field, which writes it into the drawing"},
    {Command::kRevert,
     {ch(TqTerminal::kEscape)},
     "Esc",
     L"Esc revert",
     "close a menu or a dialog; else drop what was typed since the last commit"},
    {Command::kCut, {ch(control('x'))}, "Ctrl-X", L"^X cut", "cut the selection"},
    {Command::kCopy, {ch(control('c'))}, "Ctrl-C", L"^C copy", "copy the selection (copied field tokens stay fields)"},
    {Command::kPaste, {ch(control('v'))}, "Ctrl-V", L"^V paste", "paste what was cut or copied"},
    {Command::kType, {}, "typing", nullptr, "types text; commas and blanks stay in the text"},
    {Command::kCaret, {}, "Left Right Home End", nullptr, "move the caret; with Shift they select"},
    {Command::kDelete,
     {key(KEY_BACKSPACE), ch(0x7F), ch(0x08), key(KEY_DC)},
     "Backspace Delete",
     nullptr,
     "delete the selection, or before or after the caret"},
    {Command::kMouse,
     {key(KEY_MOUSE)},
     "mouse",
     nullptr,
     "click puts the caret, drag selects, double click edits a token, right click opens the menu"},
    {Command::kQuit,
     {ch(control('q'))},
     "Ctrl-Q",
     nullptr,
     "quit: commit what is typed and print the field code (in a menu or dialog too)"},
};

// Shares the editor's commands, but with its own keys: Tab does not commit here, and the caret row
// lists its keys, so commandOf() can match them.
const KeyBinding kMenuKeys[] = {
    {Command::kCaret,
     {key(KEY_UP), key(KEY_DOWN), key(KEY_HOME), key(KEY_END)},
     "Up Down",
     L"Up/Down choose",
     "choose"},
    {Command::kCommit, {ch(L'\r'), ch(L'\n'), key(KEY_ENTER)}, "Enter", L"Enter run", "run the choice"},
    {Command::kRevert, {ch(TqTerminal::kEscape)}, "Esc", L"Esc close", "close"},
    {Command::kMouse, {key(KEY_MOUSE)}, "mouse", nullptr, "a click on an entry chooses it, elsewhere closes"},
    {Command::kQuit, {ch(control('q'))}, "Ctrl-Q", nullptr, "quit"},
};

}  // namespace

// The span views a static array, so callers may hold it for as long as the program runs.
std::span<const KeyBinding> editorKeys() { return kEditorKeys; }
std::span<const KeyBinding> menuKeys() { return kMenuKeys; }

Command commandOf(std::span<const KeyBinding> table, const TqTerminal::Key& key) {
  for (const KeyBinding& binding : table) {
    for (const KeyPress& press : binding.presses) {
      // Unused places are zero, so code 0 ends a row early; a full row, such as the editor's four
      // commit keys, ends with the array. A row without presses, such as typing, never matches.
      if (press.code == 0) break;
      if (press.character ? key.is(static_cast<wint_t>(press.code)) : key.isKey(press.code)) return binding.command;
    }
  }
  return Command::kNone;
}

std::vector<std::wstring> barEntries(std::span<const KeyBinding> table) {
  std::vector<std::wstring> entries;
  for (const KeyBinding& binding : table)
    if (binding.bar) entries.emplace_back(binding.bar);
  return entries;
}

std::string keysHelp() {
  // Each row: its keys in a column of their own, what they do wrapped after it.
  constexpr std::size_t kKeyColumns = 24;
  constexpr std::size_t kLineColumns = 80;
  std::string help;
  for (const KeyBinding& binding : kEditorKeys) {
    std::string line = "  " + std::string(binding.keys);
    line.resize(std::max(kKeyColumns, line.size() + 1), ' ');
    std::string_view does(binding.does);
    while (!does.empty()) {
      std::size_t n = does.size();
      if (line.size() + n > kLineColumns) {
        // After a 24-column indent 56 columns remain, so the cut falls on the last blank at or
        // before index 56 and the line stays within 80. With no blank to cut at, the rest goes out
        // whole, even if too long.
        n = does.rfind(' ', kLineColumns - line.size());
        if (n == std::string_view::npos || n == 0) n = does.size();
      }
      help += line + std::string(does.substr(0, n)) + '\n';
      // The extra one skips the blank at the cut; the minimum keeps the last piece, which has none
      // after it, from running past the end.
      does.remove_prefix(std::min(does.size(), n + 1));
      line.assign(kKeyColumns, ' ');
    }
  }
  // This line is fixed text, not built from kMenuKeys, so a change to the menu keys must be
  // repeated here.
  help += "In menus and dialogs Up and Down choose, Enter runs the choice, Esc closes, Ctrl-Q quits.\n";
  return help;
}

}  // namespace TqEdit
