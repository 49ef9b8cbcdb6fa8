// The terminal editor: the event loop, the keys and the mouse, the drawing.
#include "TerminalEditor.h"

#include <csignal>

#include <algorithm>
#include <map>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/base/StringUtil.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldEvaluation.h>
#include <tqhost/runtime/FieldDialogSettings.h>
#include <tqhost/runtime/MessageBoxes.h>
#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSActionTable.h>
#include <tqhost/toolkit/NSArray.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSString.h>

namespace TqEdit {
namespace {

using TqTerminal::colorOf;
using TqTerminal::control;
using TqTerminal::Key;

// Runs a loop that draws a frame, waits for one key and turns it into a user action on the token
// field, until Ctrl-Q, a failed read or a stop signal ends it. The text, the selection and the
// open menu are asked of the toolkit anew for each frame; what is kept here is the scroll
// position, the highlighted entry and where the last frame put things. Mouse clicks are resolved
// against that stored geometry, so a frame must be drawn before a click is handled. An open menu
// takes the keys before the field does. Leaving the loop commits what is typed.
constexpr int kFieldLeft = 2;  // the field's margin on either side

extern "C" void requestStop(int) { tqHostRequestStop(); }

// While it lives, every terminating signal the program can catch ends the
// event loop (interrupting the wait for a key) instead of the program, so that
// what is typed is committed and printed.
class StopSignals {
public:
  static constexpr int kSignals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
                                     SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE};
  StopSignals() {
    tqHostClearStop();
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait for a key returns
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &old_[i]);
  }
  ~StopSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }

private:
  struct sigaction old_[std::size(kSignals)]{};
};

// The keys that move the caret, as the toolkit's key bindings read them.
struct CaretKey {
  int code;
  unichar key;
  NSUInteger flags;
};
// Shift is expressed in two ways: curses has a separate code for a shifted arrow, the toolkit the
// same key with a flag. KEY_SLEFT, for instance, becomes the left arrow with the Shift flag.
const CaretKey kCaretKeys[] = {
    {KEY_LEFT, NSLeftArrowFunctionKey, 0},
    {KEY_RIGHT, NSRightArrowFunctionKey, 0},
    {KEY_HOME, NSHomeFunctionKey, 0},
    {KEY_END, NSEndFunctionKey, 0},
    {KEY_SLEFT, NSLeftArrowFunctionKey, NSEventModifierFlagShift},
    {KEY_SRIGHT, NSRightArrowFunctionKey, NSEventModifierFlagShift},
    {KEY_SHOME, NSHomeFunctionKey, NSEventModifierFlagShift},
    {KEY_SEND, NSEndFunctionKey, NSEventModifierFlagShift},
};

bool isPrintable(const Key& key) { return key.ok && key.isCharacter && key.code >= 0x20 && key.code != 0x7F; }

// A text on one line: line breaks and tabs become blanks.
std::wstring oneLine(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'\n' || c == L'\r' || c == L'\t') c = L' ';
  }
  return text;
}

// Text broken into rows of `columns` columns: anywhere, or after a blank where
// a row holds one (`atWords`); the first `most` rows of them.
std::vector<std::wstring> wrapped(const std::wstring& text, int columns, bool atWords = false,
                                  std::size_t most = static_cast<std::size_t>(-1)) {
  std::vector<std::wstring> rows;
  std::wstring_view rest(text);
  while (!rest.empty() && rows.size() < most) {
    std::size_t n = std::max<std::size_t>(1, TqTerminal::charactersFitting(rest, columns));
    if (atWords && n < rest.size()) {
      const std::size_t blank = rest.substr(0, n + 1).find_last_of(L' ');
      if (blank != std::wstring_view::npos && blank > 0) n = blank + 1;
    }
    rows.emplace_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  if (rows.empty()) rows.emplace_back();
  return rows;
}

attr_t attributesOfMessage(unsigned style) {
  // The icon is a value in bits 4 to 7 of the style, not a flag, so those bits are compared as a
  // whole.
  if ((style & 0xF0) == MB_ICONERROR) return colorOf(TqTerminal::kPairError) | A_BOLD;
  if ((style & 0xF0) == MB_ICONWARNING) return colorOf(TqTerminal::kPairWarning) | A_BOLD;
  return A_NORMAL;
}

// Counts the controller's commits: the field's code and what the drawing shows
// change only with one, and are read again only then.
class CommitWatch : public NSObject {
public:
  std::uint64_t commits = 0;
  void fieldEdited(NSObject*) { ++commits; }
  const NSActionTable& actions() const override {
    static const NSActionTable table(&NSObject::actions(),
                                     {NSActionTable::action("fieldEdited:", &CommitWatch::fieldEdited)});
    return table;
  }
};

// What a token whose value is empty shows, dimmed, so that the caret can be put
// against it: the catalog's display name of its field (the field whose code
// begins with the same word), else that word.
std::wstring placeholderOf(const NSTokenField::ShownPiece& piece) {
  auto* token = dynamic_cast<TqOCField*>(piece.object);
  TqField* wrapper = token ? token->getPointer() : nullptr;
  TqDbField* opened = wrapper ? wrapper->openObject() : nullptr;
  if (!opened) return L"";
  // The code as a parent holds it, which the host keeps made: read in place,
  // and copied only for a word not seen before.
  std::wstring_view code = opened->getFieldCode(TqDbField::kCodeForParent);
  if (code.size() >= 4 && code.starts_with(L"<<") && code.ends_with(L">>")) code = code.substr(2, code.size() - 4);
  auto firstWord = [](std::wstring_view text) {
    const std::size_t from = text.find_first_not_of(L" <");
    if (from == std::wstring_view::npos) return std::wstring_view();
    const std::size_t to = text.find_first_of(L" \\\">", from + 1);
    return text.substr(from, to == std::wstring_view::npos ? std::wstring_view::npos : to - from);
  };
  // The names found, by the whole code (a field of the catalog) and by the first word.
  static std::map<std::wstring, std::wstring, std::less<>> byCode;
  static std::map<std::wstring, std::wstring, std::less<>> names;
  const std::wstring_view wordInCode = firstWord(code);
  auto known = wordInCode.empty() ? names.end() : names.find(wordInCode);
  auto same = wordInCode.empty() || known != names.end() ? byCode.end() : byCode.find(code);
  if (wordInCode.empty() || known != names.end() || same != byCode.end()) {
    wrapper->closeObject(opened);
    if (known != names.end()) return known->second;
    return same != byCode.end() ? same->second : L"";
  }
  const std::wstring word(wordInCode);
  const std::wstring codeText(code);
  wrapper->closeObject(opened);
  std::wstring name = word.substr(word.front() == L'\\' ? 1 : 0);
  if (CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog()) {
    // The field whose code is this one, else the first whose code begins with its word.
    CTqFdUiField* exact = nullptr;
    if (catalog->GetField(codeText.c_str(), &exact, nullptr, 0) && exact) {
      exact->displayName.LoadFromResource(nullptr);
      if (const wchar_t* shown = exact->displayName.GetText(); shown && *shown)
        return byCode.emplace(codeText, shown).first->second;
    }
    for (int i = 0; i < catalog->GetFieldCount(); ++i) {
      CTqFdUiField* field = catalog->GetFieldAt(i);
      if (!field) continue;
      field->fieldCode.LoadFromResource(nullptr);
      const wchar_t* text = field->fieldCode.GetText();
      if (!text || firstWord(text) != word) continue;
      field->displayName.LoadFromResource(nullptr);
      if (const wchar_t* shown = field->displayName.GetText(); shown && *shown) name = shown;
      break;
    }
  }
  names.emplace(word, name);
  return name;
}

// The first item of a menu that can be chosen from `from` on, going by `step`; -1 when none.
int choosableItem(NSMenu* menu, int from, int step) {
  // A null menu, a start outside the menu or separators all the way give -1. In a menu of entry,
  // separator, entry, going from 1 by 1 gives 2 and going from 1 by -1 gives 0.
  for (int i = from; menu && i >= 0 && i < menu->numberOfItems(); i += step) {
    if (!menu->itemAtIndex(i)->isSeparatorItem()) return i;
  }
  return -1;
}

// "1 field and 3 characters": the fields and characters of a range of the shown pieces.
std::wstring countOf(const std::vector<NSTokenField::ShownPiece>& pieces, NSRange range) {
  NSUInteger fields = 0;
  NSUInteger characters = 0;
  for (const NSTokenField::ShownPiece& piece : pieces) {
    const NSUInteger from = std::max(piece.start, range.location);
    const NSUInteger to = std::min(piece.start + piece.width, NSMaxRange(range));
    if (from >= to) continue;
    if (piece.isText)
      characters += to - from;
    else
      ++fields;
  }
  auto counted = [](NSUInteger n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
  };
  if (fields == 0) return counted(characters, L"character", L"characters");
  if (characters == 0) return counted(fields, L"field", L"fields");
  return counted(fields, L"field", L"fields") + L" and " + counted(characters, L"character", L"characters");
}

// The host field's code of a token; "" when it is no field or cannot be opened.
std::wstring codeOfToken(NSObject* token) {
  auto* object = dynamic_cast<TqOCField*>(token);
  TqField* wrapper = object ? object->getPointer() : nullptr;
  if (!wrapper) return {};
  TqDbField* field = wrapper->openObject();
  if (!field) return {};
  std::wstring code = field->getFieldCode(0);
  wrapper->closeObject(field);
  return code;
}

// Where a text holds a marker that makes no field: a start with no end after
// it, or an end with no start before it; "" when none.
std::wstring unclosedMarkerIn(const std::wstring& text) {
  int open = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text.compare(i, 2, L"<<") == 0) {
      ++open;
      ++i;
    } else if (text.compare(i, 2, L">>") == 0) {
      if (open == 0) return L">>";
      --open;
      ++i;
    }
  }
  return open > 0 ? L"<<" : L"";
}

}  // namespace

TerminalEditor::TerminalEditor(EditorInterface& interface, StatusLine& status)
    : interface_(interface), status_(status), user_(interface.tokenField()) {}

bool TerminalEditor::run() {
  StopSignals signals;
  user_.click();  // the field is edited from the start, the caret at its end
  for (;;) {
    TqEventCycle cycle;  // what one turn autoreleases goes at its end
    draw();
    if (tqHostStopRequested()) break;
    const Key key = TqTerminal::readKey(stdscr);
    if (!key.ok) break;  // the terminal went away, or the program is asked to stop
    status_.keyPressed();
    notice_.clear();
    if (!handle(key)) {
      quit();
      return true;
    }
  }
  quit();
  return false;
}

void TerminalEditor::quit() {
  // What is typed and not yet committed is committed as the field is left.
  user_.closeMenu();
  user_.leave();
}

bool TerminalEditor::handle(const Key& key) {
  if (key.isKey(KEY_RESIZE)) return true;
  if (key.is(control('q'))) return false;
  if (helpOpen_) return handleHelpKey(key);
  if (user_.openMenu()) return handleMenuKey(key);
  const Command command = commandOf(editorKeys(), key);
  switch (command) {
    case Command::kMouse: handleMouse(); return true;
    case Command::kHelp:
      helpOpen_ = true;
      helpScroll_ = 0;
      return true;
    case Command::kRevert: revert(); return true;
    case Command::kCommit:
      // Return and Tab commit: they end editing, which hands the tokens to the controller.
      if (user_.isEditing()) restingCaret_ = user_.selection().location;
      if (user_.pressKey(key.is(L'\t') ? L'\t' : L'\r'))
        notice_ = L"Committed: the drawing shows the field. Type or click to go on editing, ^Q to quit.";
      return true;
    default: break;
  }
  if (key.isKey(KEY_BTAB)) {
    if (user_.isEditing()) restingCaret_ = user_.selection().location;
    user_.pressKey(L'\t');
    return true;
  }
  // Every other key acts in the field: back into it first, where the caret was.
  if (!user_.resume()) return true;
  restingCaret_ = NSNotFound;
  for (const CaretKey& caret : kCaretKeys) {
    if (key.isKey(caret.code)) {
      user_.pressKey(caret.key, caret.flags);
      return true;
    }
  }
  switch (command) {
    case Command::kCut:
    case Command::kCopy: {
      const NSRange selection = user_.selection();
      const std::wstring what = countOf(interface_.tokenField()->shownPiecesInRange(selection), selection);
      const bool cut = command == Command::kCut;
      if (selection.length == 0)
        notice_ = cut ? L"Nothing to cut: select with Shift and the arrows, or drag."
                      : L"Nothing to copy: select with Shift and the arrows, or drag.";
      else if (cut ? user_.cut() : user_.copy())
        notice_ = (cut ? L"Cut " : L"Copied ") + what + L".";
      return true;
    }
    case Command::kPaste: {
      const NSUInteger before = user_.selection().location;
      const NSUInteger lengthBefore = interface_.tokenField()->textLength();
      const NSUInteger replaced = user_.selection().length;
      user_.paste();
      const NSUInteger after = std::max(before, user_.selection().location);
      if (after == before && interface_.tokenField()->textLength() + replaced == lengthBefore)
        notice_ = L"Nothing to paste: cut or copy something first.";
      else
        notice_ =
            L"Pasted " +
            countOf(interface_.tokenField()->shownPiecesInRange({before, after - before}), {before, after - before}) +
            L".";
      return true;
    }
    case Command::kUndo: notice_ = user_.undo() ? L"Undone. ^Y redoes it." : L"Nothing to undo."; return true;
    case Command::kRedo: notice_ = user_.redo() ? L"Redone." : L"Nothing to redo."; return true;
    case Command::kInsertField:
      // The text menu's insert entry, chosen without showing the menu.
      if (user_.openTextMenu(user_.selection().location) && !user_.chooseItemWithAction(SEL("insertField:")))
        user_.closeMenu();
      return true;
    case Command::kMenu:
      if (NSMenu* menu = user_.openContextMenu()) menuChoice_ = choosableItem(menu, 0, 1);
      return true;
    case Command::kDelete:
      if (key.isKey(KEY_DC))
        user_.pressForwardDelete();
      else
        user_.pressDelete();
      return true;
    default: break;
  }
  if (isPrintable(key)) {
    const wchar_t typed = static_cast<wchar_t>(key.code);
    user_.type(std::wstring_view(&typed, 1));
  }
  return true;  // any other key is ignored
}

void TerminalEditor::revert() {
  if (!user_.isEditing()) return;
  TqEventCycle::run([this] {
    NSTokenField* field = interface_.tokenField();
    const NSUInteger caret = user_.selection().location;
    field->setObjectValue(interface_.controller()->valueForKey(L"fieldTokens"));
    user_.click(std::min(caret, field->textLength()));
  });
  notice_ = L"Reverted to the field as last committed.";
}

bool TerminalEditor::handleHelpKey(const Key& key) {
  if (key.isKey(KEY_DOWN) || key.isKey(KEY_NPAGE))
    ++helpScroll_;
  else if (key.isKey(KEY_UP) || key.isKey(KEY_PPAGE))
    helpScroll_ = std::max(0, helpScroll_ - 1);
  else if (!key.isKey(KEY_MOUSE))
    helpOpen_ = false;
  return true;
}

bool TerminalEditor::handleMenuKey(const Key& key) {
  NSMenu* menu = user_.openMenu();
  const int n = static_cast<int>(menu->numberOfItems());
  switch (commandOf(menuKeys(), key)) {
    case Command::kRevert: user_.closeMenu(); break;
    case Command::kMouse: handleMouse(); break;
    case Command::kCommit:
      if (menuChoice_ >= 0) choose(menuChoice_);
      break;
    case Command::kCaret:
      if (key.isKey(KEY_UP)) {
        const int up = choosableItem(menu, menuChoice_ - 1, -1);
        if (up >= 0) menuChoice_ = up;
      } else if (key.isKey(KEY_DOWN)) {
        const int down = choosableItem(menu, menuChoice_ + 1, 1);
        if (down >= 0) menuChoice_ = down;
      } else if (key.isKey(KEY_HOME)) {
        menuChoice_ = choosableItem(menu, 0, 1);
      } else {
        menuChoice_ = choosableItem(menu, n - 1, -1);
      }
      break;
    default: break;
  }
  return true;
}

void TerminalEditor::choose(int index) {
  // The menu closes on the screen before its command runs, which may open a dialog over the editor.
  menuHidden_ = true;
  // This frame lacks the menu while user_ still has it open, as the choice below is made on the
  // open menu.
  draw();
  menuHidden_ = false;
  user_.chooseItemAtIndex(index);
}

void TerminalEditor::handleMouse() {
  MEVENT event{};
  if (getmouse(&event) != OK) return;
  const bool left = (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0;
  const bool right = (event.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) != 0;
  if (NSMenu* menu = user_.openMenu()) {
    if (!left && !right) return;
    // A click on an entry chooses it; a click elsewhere closes the menu.
    const int index = event.y - menuTop_ - 1;
    const bool inside = event.x > menuLeft_ && event.x < menuLeft_ + menuWidth_ - 1 && index >= 0 &&
                        index < static_cast<int>(menu->numberOfItems());
    if (inside && !menu->itemAtIndex(index)->isSeparatorItem())
      choose(index);
    else if (!inside)
      user_.closeMenu();
    return;
  }
  handleFieldMouse(event);
}

void TerminalEditor::handleFieldMouse(const MEVENT& event) {
  const bool press = (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0;
  const bool twice = (event.bstate & BUTTON1_DOUBLE_CLICKED) != 0;
  const bool right = (event.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) != 0;
  const bool release = (event.bstate & BUTTON1_RELEASED) != 0;
  const bool inField = layout_ && event.y >= fieldTop_ && event.y < fieldTop_ + fieldRows_;
  const int row = event.y - fieldTop_ + scrollTop_;
  const int column = event.x - kFieldLeft;
  if (release) {
    // The button went up elsewhere than it went down: a drag, which selects between them.
    const NSUInteger from = dragFrom_;
    dragFrom_ = NSNotFound;
    if (from == NSNotFound || !layout_) return;
    const NSUInteger to = layout_->positionAt(row, column);
    if (to != from) user_.select(std::min(from, to), std::max(from, to) - std::min(from, to));
    return;
  }
  dragFrom_ = NSNotFound;
  if (!press && !twice && !right) return;
  if (!inField) {
    if (press) {
      if (user_.isEditing()) restingCaret_ = user_.selection().location;
      user_.leave();  // a click elsewhere in the window leaves the field
    }
    return;
  }
  if (twice) {
    const NSUInteger position = layout_->cellAt(row, column);
    if (position != NSNotFound) editTokenAt(position);
    return;
  }
  if (press) {
    restingCaret_ = NSNotFound;
    const NSUInteger position = layout_->positionAt(row, column);
    if (user_.click(position) && (event.bstate & BUTTON1_PRESSED)) dragFrom_ = position;
    return;
  }
  NSUInteger position = layout_->cellAt(row, column);
  if (position == NSNotFound) position = layout_->positionAt(row, column);
  if (NSMenu* menu = user_.openContextMenuAt(position)) menuChoice_ = choosableItem(menu, 0, 1);
}

void TerminalEditor::editTokenAt(NSUInteger position) {
  for (const NSTokenField::ShownPiece& piece : shownPieces_) {
    if (piece.isText || piece.start != position || piece.index == NSNotFound) continue;
    if (!user_.openTokenMenu(piece.index)) return;
    menuHidden_ = true;
    draw();
    menuHidden_ = false;
    if (!user_.chooseItemWithAction(SEL("editField:"))) user_.closeMenu();
    return;
  }
}

std::wstring TerminalEditor::problemAtCaret() {
  if (!user_.isEditing()) return {};
  const NSRange selection = user_.selection();
  // Only the pieces at the caret: a long field costs no more than a short one.
  const NSUInteger from = selection.location > 0 ? selection.location - 1 : 0;
  const std::vector<NSTokenField::ShownPiece> pieces =
      interface_.tokenField()->shownPiecesInRange(NSRange{from, NSMaxRange(selection) + 1 - from});
  // The token at the caret: the one selected, else the one after the caret, else the one before it.
  const NSTokenField::ShownPiece* token = nullptr;
  for (const NSTokenField::ShownPiece& piece : pieces) {
    if (!piece.isText && piece.start == selection.location && selection.length <= 1) token = &piece;
  }
  for (const NSTokenField::ShownPiece& piece : pieces) {
    if (!token && !piece.isText && selection.length == 0 && piece.start + 1 == selection.location) token = &piece;
  }
  if (token) {
    const std::wstring code = codeOfToken(token->object);
    const std::wstring reason =
        code.empty() ? L"" : tqdbUnevaluableReason(code.c_str(), tqdbHostApplicationServices()->workingDatabase());
    if (!reason.empty()) return L"This field shows ####: " + reason;
  }
  // A marker typed into the text piece at the caret that makes no field.
  for (const NSTokenField::ShownPiece& piece : pieces) {
    if (!piece.isText) continue;
    const std::wstring marker = unclosedMarkerIn(piece.text);
    if (marker == L"<<") return L"The text's \"<<\" has no \">>\" after it: it stays text and makes no field.";
    if (marker == L">>") return L"The text's \">>\" has no \"<<\" before it: it stays text and makes no field.";
  }
  return {};
}

std::wstring TerminalEditor::hint() {
  if (!notice_.empty()) return notice_;
  return problemAtCaret();
}

// ---- drawing

int TerminalEditor::statusRows(int width, const std::wstring& hint) const {
  int rows = 0;
  for (const StatusLine::Message& message : status_.shown())
    rows += static_cast<int>(wrapped(oneLine(message.text), width - 2, true).size());
  if (rows == 0 && !hint.empty()) rows = static_cast<int>(wrapped(hint, width - 2, true).size());
  return std::clamp(rows, 1, std::max(1, LINES / 4));
}

int TerminalEditor::drawWrapped(int top, int maxRows, const std::wstring& label, const std::wstring& text,
                                attr_t attributes) {
  const int labelColumns = TqTerminal::columnsOf(label);
  const int columns = std::max(1, COLS - 2 - labelColumns);
  // One row more than shown tells that the text goes on. A line break or a tab
  // takes the one column of the blank it is shown as, so the rows are cut
  // from the text as it stands and only they are put on one line.
  std::vector<std::wstring> rows = wrapped(text, columns, false, static_cast<std::size_t>(std::max(0, maxRows)) + 1);
  for (std::wstring& row : rows) row = oneLine(std::move(row));
  if (static_cast<int>(rows.size()) > maxRows) {
    rows.resize(static_cast<std::size_t>(maxRows));
    rows.back() = TqTerminal::fitted(rows.back() + L"\u2026\u2026", columns);
  }
  TqTerminal::drawText(stdscr, top, 1, label, labelColumns, A_BOLD);
  for (std::size_t i = 0; i < rows.size(); ++i)
    TqTerminal::drawText(stdscr, top + static_cast<int>(i), 1 + labelColumns, rows[i], columns, attributes);
  return static_cast<int>(rows.size());
}

void TerminalEditor::drawField(int top, int rows) {
  NSTokenField* field = interface_.tokenField();
  const int width = std::max(4, COLS - 2 * kFieldLeft);
  // The layout follows the field's changes since the last frame: the rows are
  // laid out again from the change on, and only the rows on screen are drawn.
  const std::uint64_t version = field->contentVersion();
  if (!layout_ || layout_->width() != width) {
    layout_.emplace([field](NSRange range) { return field->shownPiecesInRange(range); }, field->textLength(), width,
                    placeholderOf);
  } else if (version != layoutVersion_) {
    layout_->update(field->changeSince(layoutVersion_), field->textLength());
  }
  layoutVersion_ = version;
  fieldTop_ = top;
  fieldRows_ = rows;
  const bool editing = user_.isEditing();
  const NSRange selection = editing ? user_.selection() : NSRange{NSNotFound, 0};
  // Scrolled so that the caret shows.
  const auto [caretRow, caretColumn] = layout_->caretAt(editing ? selection.location : 0);
  if (editing) {
    if (caretRow < scrollTop_) scrollTop_ = caretRow;
    if (caretRow >= scrollTop_ + rows) scrollTop_ = caretRow - rows + 1;
  }
  scrollTop_ = std::clamp(scrollTop_, 0, std::max(0, std::max(layout_->rows(), caretRow + 1) - rows));
  caretY_ = top + caretRow - scrollTop_;
  caretX_ = kFieldLeft + caretColumn;
  // The pieces on screen, for the menu's place.
  const NSUInteger shownFrom = layout_->rowStart(scrollTop_);
  shownPieces_ = field->shownPiecesInRange(NSRange{shownFrom, layout_->rowStart(scrollTop_ + rows) - shownFrom});

  bool any = false;
  for (int row = scrollTop_; row < scrollTop_ + rows && row < layout_->rows(); ++row) {
    const std::vector<Cell> cells = layout_->rowCells(row);
    const int y = top + row - scrollTop_;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      if (cell.width == 0) continue;  // drawn with the character before it
      any = true;
      std::wstring text = cell.text;
      for (std::size_t k = i + 1; k < cells.size() && cells[k].width == 0; ++k) text += cells[k].text;
      const bool selected =
          selection.length > 0 && cell.position >= selection.location && cell.position < NSMaxRange(selection);
      attr_t attributes = cell.token ? colorOf(TqTerminal::kPairToken) : A_NORMAL;
      if (cell.placeholder) attributes |= A_DIM;
      if (selected) attributes |= A_REVERSE;
      TqTerminal::drawText(stdscr, y, kFieldLeft + cell.column, text, cell.width, attributes);
    }
  }
  if (!any && layout_->length() == 0 && !editing)
    TqTerminal::drawText(stdscr, top, kFieldLeft, L"(empty)", COLS - 2 * kFieldLeft, A_DIM);
}

void TerminalEditor::drawMenu() {
  NSMenu* menu = menuHidden_ ? nullptr : user_.openMenu();
  if (!menu) return;
  const int n = static_cast<int>(menu->numberOfItems());
  int widest = 8;
  for (int i = 0; i < n; ++i) widest = std::max(widest, TqTerminal::columnsOf(menu->itemAtIndex(i)->title()->view()));
  menuWidth_ = std::min(widest + 4, COLS);
  // Below the token whose menu it is, else below the caret.
  int anchorY = caretY_;
  int anchorX = caretX_;
  NSObject* subject = nullptr;
  for (int i = 0; i < n && !subject; ++i) subject = menu->itemAtIndex(i)->representedObject();
  for (const NSTokenField::ShownPiece& piece : shownPieces_) {
    if (!subject || piece.object != subject) continue;
    const auto [row, column] = layout_->caretAt(piece.start);
    anchorY = fieldTop_ + row - scrollTop_;
    anchorX = kFieldLeft + column;
  }
  // Never over the status lines and the key bar.
  const int bottom = LINES - TqTerminal::statusAreaRows();
  const int height = n + 2;
  menuTop_ = anchorY + 1;
  if (menuTop_ + height > bottom) menuTop_ = std::max(1, anchorY - height);
  menuLeft_ = std::max(0, std::min(anchorX - 1, COLS - menuWidth_));
  WINDOW* box = derwin(stdscr, std::max(1, std::min(height, bottom - menuTop_)), menuWidth_, menuTop_, menuLeft_);
  if (!box) return;
  wbkgdset(box, colorOf(TqTerminal::kPairMenu));
  werase(box);
  TqTerminal::drawFrame(box, L"", colorOf(TqTerminal::kPairMenu));
  for (int i = 0; i < n; ++i) {
    NSMenuItem* item = menu->itemAtIndex(i);
    if (item->isSeparatorItem()) {
      mvwhline(box, i + 1, 1, ACS_HLINE, menuWidth_ - 2);
      continue;
    }
    const attr_t attributes =
        i == menuChoice_ ? colorOf(TqTerminal::kPairChoice) | A_BOLD : colorOf(TqTerminal::kPairMenu);
    TqTerminal::fill(box, i + 1, 1, menuWidth_ - 2, attributes);
    TqTerminal::drawText(box, i + 1, 2, item->title()->view(), menuWidth_ - 4, attributes);
  }
  delwin(box);
}

void TerminalEditor::drawHelp(int top, int bottom) {
  std::vector<std::wstring> lines;
  const std::string help = keysHelp();
  std::size_t at = 0;
  while (at < help.size()) {
    const std::size_t end = help.find('\n', at);
    for (std::wstring& row : wrapped(TqUt::fromUtf8(help.substr(at, end - at)), std::max(1, COLS - 2), true))
      lines.push_back(std::move(row));
    at = end == std::string::npos ? help.size() : end + 1;
  }
  const int height = std::max(3, bottom - top);
  WINDOW* box = derwin(stdscr, height, COLS, top, 0);
  if (!box) return;
  wbkgdset(box, colorOf(TqTerminal::kPairMenu));
  werase(box);
  TqTerminal::drawFrame(box, L"Keys", colorOf(TqTerminal::kPairMenu));
  const int rows = height - 2;
  helpScroll_ = std::clamp(helpScroll_, 0, std::max(0, static_cast<int>(lines.size()) - rows));
  for (int i = 0; i < rows && helpScroll_ + i < static_cast<int>(lines.size()); ++i)
    TqTerminal::drawText(box, 1 + i, 1, lines[static_cast<std::size_t>(helpScroll_ + i)], COLS - 2,
                         colorOf(TqTerminal::kPairMenu));
  delwin(box);
}

void TerminalEditor::drawKeyBar() {
  std::vector<std::wstring> entries;
  if (helpOpen_)
    entries = {L"Up/Down scroll", L"any key closes"};
  else if (user_.openMenu() && !menuHidden_)
    entries = barEntries(menuKeys());
  else
    entries = barEntries(editorKeys());
  TqTerminal::drawKeyBar(stdscr, TqTerminal::keyBarRow(), COLS, entries.data(), entries.size(), kQuitBarEntry);
}

void TerminalEditor::readStoredTexts() {
  auto* watch = dynamic_cast<CommitWatch*>(commitWatch_.get());
  if (!watch) {
    commitWatch_ = adopt(alloc<CommitWatch>());
    watch = static_cast<CommitWatch*>(commitWatch_.get());
    interface_.controller()->setTarget(watch);
    interface_.controller()->setDidEditAction(SEL("fieldEdited:"));
  }
  // A commit, or a new value shown (an insertion writes the field after its commit).
  const bool reloaded = !layout_ || interface_.tokenField()->changeSince(layoutVersion_).everything;
  if (watch->commits == seenCommits_ && !reloaded) return;
  seenCommits_ = watch->commits;
  storedCode_ = interface_.code();
  storedShownText_ = interface_.shownText();
}

void TerminalEditor::draw() {
  const int width = COLS;
  const int height = LINES;
  werase(stdscr);
  const attr_t bar = colorOf(TqTerminal::kPairBar) | (has_colors() ? A_NORMAL : A_REVERSE);

  TqTerminal::fill(stdscr, 0, 0, width, bar);
  TqTerminal::drawText(stdscr, 0, 1, L"tqfields edit \u2014 a field of a text object in " + interface_.drawingName(),
                       width - 2, bar | A_BOLD);

  // From the bottom up: the key bar, the status lines, the code and what the drawing shows.
  const std::wstring note = status_.shown().empty() ? hint() : L"";
  const int statusCount = statusRows(width, note);
  const int keyRow = TqTerminal::keyBarRow();
  const int statusTop = keyRow - statusCount;
  readStoredTexts();
  const std::wstring& code = storedCode_;
  const int codeRows = std::clamp(static_cast<int>(wrapped(code, std::max(1, width - 9), false, 3).size()), 1, 3);
  const int codeTop = statusTop - codeRows;
  const int showsRow = codeTop - 1;
  const int ruleRow = showsRow - 1;
  const int fieldTop = 2;
  drawField(fieldTop, std::max(1, ruleRow - fieldTop));

  mvwhline(stdscr, ruleRow, 0, ACS_HLINE, width);
  TqTerminal::drawText(stdscr, ruleRow, 2, user_.isEditing() ? L" editing " : L" committed ", width - 4, A_DIM);
  drawWrapped(showsRow, 1, L"Shows: ", storedShownText_, A_NORMAL);
  drawWrapped(codeTop, codeRows, L"Code:  ", code, A_NORMAL);

  drawKeyBar();

  // The messages, their last rows when they do not all fit; else the hint.
  std::vector<std::pair<std::wstring, attr_t>> rows;
  for (const StatusLine::Message& message : status_.shown()) {
    for (std::wstring& row : wrapped(oneLine(message.text), width - 2, true))
      rows.emplace_back(std::move(row), attributesOfMessage(message.style));
  }
  if (rows.empty()) {
    for (std::wstring& row : wrapped(note, width - 2, true)) rows.emplace_back(std::move(row), A_BOLD);
  }
  const std::size_t first = rows.size() > static_cast<std::size_t>(statusCount) ? rows.size() - statusCount : 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    std::wstring text = i == first && first > 0 ? L"\u2026" + rows[i].first : rows[i].first;
    TqTerminal::drawText(stdscr, statusTop + static_cast<int>(i - first), 1, text, width - 2, rows[i].second);
  }
  status_.drawn();

  drawMenu();
  if (helpOpen_) drawHelp(1, height - TqTerminal::statusAreaRows());
  // The caret shows where typing goes on, after a commit too.
  bool showCaret = !helpOpen_ && (menuHidden_ || !user_.openMenu()) && user_.selection().length == 0;
  if (showCaret && !user_.isEditing()) {
    const NSUInteger resting =
        std::min(restingCaret_ == NSNotFound ? layout_->length() : restingCaret_, layout_->length());
    const auto [row, column] = layout_->caretAt(resting);
    caretY_ = fieldTop_ + row - scrollTop_;
    caretX_ = kFieldLeft + column;
  }
  showCaret = showCaret && caretY_ >= fieldTop_ && caretY_ < fieldTop_ + fieldRows_;
  curs_set(showCaret ? 1 : 0);
  if (showCaret) wmove(stdscr, caretY_, std::min(caretX_, width - 1));
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace TqEdit
