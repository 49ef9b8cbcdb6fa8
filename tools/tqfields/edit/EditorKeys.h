// The editor's one table of keys: what each key does, as the event loop
// dispatches it, as the key bar shows it and as --help and the man page list it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "terminal/TerminalText.h"

namespace TqEdit {

// What a key asks the editor to do.
enum class Command {
  kNone,
  kQuit,         // commit what is typed and quit
  kHelp,         // show the keys
  kCommit,       // leave the field, which writes it into the drawing
  kRevert,       // close what is open, else drop what was typed since the last commit
  kMenu,         // the context menu at the caret
  kInsertField,  // insert a field from the catalog at the caret
  kCut,
  kCopy,
  kPaste,
  kUndo,
  kRedo,
  kCaret,   // move the caret (with Shift: select)
  kDelete,  // delete backwards or forwards
  kType,    // a character typed
  kMouse,   // a mouse event
};

// One way of pressing a key: a character (Ctrl-letters included) or a curses key code.
struct KeyPress {
  bool character = false;
  int code = 0;
};

// One row of the table.
struct KeyBinding {
  Command command;
  KeyPress presses[4];  // the keys that give the command (code 0 ends the list)
  const char* keys;     // the keys as the help names them
  const wchar_t* bar;   // its entry in the key bar ("^Z undo"); null when it has none
  const char* does;     // what it does, as the help says it
};

// The editor's keys, in the order the help lists them. Typing, the caret keys,
// deleting and the mouse are rows of their own; their keys are matched by the
// event loop (any character, the arrows...).
std::span<const KeyBinding> editorKeys();
// The keys of an open menu, and of the keys window.
std::span<const KeyBinding> menuKeys();

// The command of a key in a table; kNone when the table has none for it.
Command commandOf(std::span<const KeyBinding> table, const TqTerminal::Key& key);
// The key bar's entries of a table, in its order, without quitting, which the
// bar always shows last.
std::vector<std::wstring> barEntries(std::span<const KeyBinding> table);
inline constexpr const wchar_t* kQuitBarEntry = L"^Q quit";

// The keys as --help and the man page list them: one line per row of the
// editor's table, then a line on menus and dialogs.
std::string keysHelp();

}  // namespace TqEdit
