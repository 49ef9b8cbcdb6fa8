// The terminal editor: the event loop, the keys and the mouse, the drawing.
#include "TerminalEditor.h"

#include <csignal>

#include <algorithm>
#include <map>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqhost/runtime/MessageBoxes.h>
#include <tqhost/toolkit/EventCycle.h>
#include <tqhost/toolkit/NSActionTable.h>
#include <tqhost/toolkit/NSEvent.h>
#include <tqhost/toolkit/NSMenu.h>
#include <tqhost/toolkit/NSMenuItem.h>
#include <tqhost/toolkit/NSString.h>

namespace TqEdit {
namespace {

using TqTerminal::colorOf;
using TqTerminal::control;
using TqTerminal::Key;

constexpr int kFieldLeft = 2;  // the field's margin on either side

volatile std::sig_atomic_t gStopRequested = 0;
extern "C" void requestStop(int) { gStopRequested = 1; }

// While it lives, SIGTERM and SIGHUP end the event loop (interrupting the wait
// for a key) instead of the program, so that what is typed is kept.
class StopSignals {
public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait for a key returns
    sigaction(SIGTERM, &action, &oldTerm_);
    sigaction(SIGHUP, &action, &oldHangUp_);
  }
  ~StopSignals() {
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGHUP, &oldHangUp_, nullptr);
  }

private:
  struct sigaction oldTerm_ {};
  struct sigaction oldHangUp_ {};
};

// The keys that move the caret, as the toolkit's key bindings read them.
struct CaretKey {
  int code;
  unichar key;
  NSUInteger flags;
};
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

bool isEnter(const Key& key) { return key.is(L'\r') || key.is(L'\n') || key.isKey(KEY_ENTER); }
bool isMenuKey(const Key& key) { return key.isKey(KEY_F(2)) || key.isKey(KEY_F(22)); }  // F2, Shift-F10
bool isBackspace(const Key& key) { return key.isKey(KEY_BACKSPACE) || key.is(0x7F) || key.is(0x08); }
bool isPrintable(const Key& key) { return key.ok && key.isCharacter && key.code >= 0x20 && key.code != 0x7F; }

// A text on one line: line breaks and tabs become blanks.
std::wstring oneLine(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'\n' || c == L'\r' || c == L'\t') c = L' ';
  }
  return text;
}

// Text broken into rows of `columns` columns: anywhere, or after a blank where
// a row holds one (`atWords`).
std::vector<std::wstring> wrapped(const std::wstring& text, int columns, bool atWords = false) {
  std::vector<std::wstring> rows;
  std::wstring_view rest(text);
  while (!rest.empty()) {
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
  if (!token) return L"";
  std::wstring code = token->fieldCodeText()->stdWString();
  if (code.size() >= 4 && code.starts_with(L"<<") && code.ends_with(L">>")) code = code.substr(2, code.size() - 4);
  auto firstWord = [](std::wstring_view text) {
    const std::size_t from = text.find_first_not_of(L" <");
    if (from == std::wstring_view::npos) return std::wstring();
    const std::size_t to = text.find_first_of(L" \\\">", from + 1);
    return std::wstring(text.substr(from, to == std::wstring_view::npos ? std::wstring_view::npos : to - from));
  };
  const std::wstring word = firstWord(code);
  if (word.empty()) return L"";
  static std::map<std::wstring, std::wstring> names;
  auto known = names.find(word);
  if (known != names.end()) return known->second;
  std::wstring name = word.substr(word.front() == L'\\' ? 1 : 0);
  if (CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog()) {
    // The field whose code is this one, else the first whose code begins with its word.
    CTqFdUiField* same = nullptr;
    if (catalog->GetField(code.c_str(), &same, nullptr, 0) && same) {
      same->displayName.LoadFromResource(nullptr);
      if (const wchar_t* shown = same->displayName.GetText(); shown && *shown) return shown;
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
  for (int i = from; menu && i >= 0 && i < menu->numberOfItems(); i += step) {
    if (!menu->itemAtIndex(i)->isSeparatorItem()) return i;
  }
  return -1;
}

}  // namespace

TerminalEditor::TerminalEditor(EditorInterface& interface, StatusLine& status)
    : interface_(interface), status_(status), user_(interface.tokenField()) {}

const char* TerminalEditor::keysHelp() {
  return "keys:\n"
         "  typing                 types text; commas and blanks stay in the text\n"
         "  Left Right Home End    move the caret; with Shift they select\n"
         "  Backspace Delete       delete the selection, or before or after the caret\n"
         "  Ctrl-X Ctrl-C Ctrl-V   cut, copy and paste (copied field tokens stay fields)\n"
         "  F2 or Shift-F10        the context menu of the token at the caret, or of the text\n"
         "                         (the right mouse button opens it where it points)\n"
         "  Ctrl-F                 insert a field from the catalog at the caret\n"
         "  Enter or Tab           commit: leave the field, which writes it into the drawing\n"
         "  Esc                    close a menu or a dialog\n"
         "  Ctrl-Q                 quit: commit what is typed and print the field code\n"
         "In menus and dialogs Up and Down choose, Enter runs the choice, Esc closes.\n";
}

bool TerminalEditor::run() {
  StopSignals signals;
  gStopRequested = 0;
  user_.click();  // the field is edited from the start, the caret at its end
  for (;;) {
    TqEventCycle cycle;  // what one turn autoreleases goes at its end
    draw();
    if (gStopRequested) break;
    const Key key = TqTerminal::readKey(stdscr);
    if (!key.ok) break;  // the terminal went away, or the program is asked to stop
    status_.keyPressed();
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
  if (user_.openMenu()) return handleMenuKey(key);
  if (key.isKey(KEY_MOUSE)) {
    handleMouse();
    return true;
  }
  if (key.is(TqTerminal::kEscape)) return true;
  // Return and Tab commit: they end editing, which hands the tokens to the controller.
  if (isEnter(key)) {
    user_.pressKey(L'\r');
    return true;
  }
  if (key.is(L'\t') || key.isKey(KEY_BTAB)) {
    user_.pressKey(L'\t');
    return true;
  }
  // Every other key acts in the field: back into it first, where the caret was.
  if (!user_.resume()) return true;
  for (const CaretKey& caret : kCaretKeys) {
    if (key.isKey(caret.code)) {
      user_.pressKey(caret.key, caret.flags);
      return true;
    }
  }
  if (key.is(control('x'))) {
    user_.cut();
  } else if (key.is(control('c'))) {
    user_.copy();
  } else if (key.is(control('v'))) {
    user_.paste();
  } else if (key.is(control('f'))) {
    // The text menu's insert entry, chosen without showing the menu.
    if (user_.openTextMenu(user_.selection().location) && !user_.chooseItemWithAction(SEL("insertField:")))
      user_.closeMenu();
  } else if (isMenuKey(key)) {
    if (NSMenu* menu = user_.openContextMenu()) menuChoice_ = choosableItem(menu, 0, 1);
  } else if (isBackspace(key)) {
    user_.pressDelete();
  } else if (key.isKey(KEY_DC)) {
    user_.pressForwardDelete();
  } else if (isPrintable(key)) {
    const wchar_t typed = static_cast<wchar_t>(key.code);
    user_.type(std::wstring_view(&typed, 1));
  }
  return true;
}

bool TerminalEditor::handleMenuKey(const Key& key) {
  NSMenu* menu = user_.openMenu();
  const int n = static_cast<int>(menu->numberOfItems());
  if (key.is(TqTerminal::kEscape)) {
    user_.closeMenu();
  } else if (key.isKey(KEY_MOUSE)) {
    handleMouse();
  } else if (key.isKey(KEY_UP)) {
    int up = choosableItem(menu, menuChoice_ - 1, -1);
    if (up >= 0) menuChoice_ = up;
  } else if (key.isKey(KEY_DOWN)) {
    int down = choosableItem(menu, menuChoice_ + 1, 1);
    if (down >= 0) menuChoice_ = down;
  } else if (key.isKey(KEY_HOME) || key.isKey(KEY_PPAGE)) {
    menuChoice_ = choosableItem(menu, 0, 1);
  } else if (key.isKey(KEY_END) || key.isKey(KEY_NPAGE)) {
    menuChoice_ = choosableItem(menu, n - 1, -1);
  } else if (isEnter(key) && menuChoice_ >= 0) {
    choose(menuChoice_);
  }
  return true;
}

void TerminalEditor::choose(int index) {
  // The menu closes on the screen before its command runs, which may open a dialog over the editor.
  menuHidden_ = true;
  draw();
  menuHidden_ = false;
  user_.chooseItemAtIndex(index);
}

void TerminalEditor::handleMouse() {
  MEVENT event{};
  if (getmouse(&event) != OK) return;
  const bool left = (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0;
  const bool right = (event.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) != 0;
  if (!left && !right) return;
  if (NSMenu* menu = user_.openMenu()) {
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
  if (!layout_ || event.y < fieldTop_ || event.y >= fieldTop_ + fieldRows_) {
    if (left) user_.leave();  // a click elsewhere in the window leaves the field
    return;
  }
  const int row = event.y - fieldTop_ + scrollTop_;
  const int column = event.x - kFieldLeft;
  if (left) {
    user_.click(layout_->positionAt(row, column));
    return;
  }
  NSUInteger position = layout_->cellAt(row, column);
  if (position == NSNotFound) position = layout_->positionAt(row, column);
  if (NSMenu* menu = user_.openContextMenuAt(position)) menuChoice_ = choosableItem(menu, 0, 1);
}

// ---- drawing

int TerminalEditor::statusRows(int width) const {
  int rows = 0;
  for (const StatusLine::Message& message : status_.shown())
    rows += static_cast<int>(wrapped(oneLine(message.text), width - 2, true).size());
  return std::clamp(rows, 1, std::max(1, LINES / 4));
}

int TerminalEditor::drawWrapped(int top, int maxRows, const std::wstring& label, const std::wstring& text,
                                attr_t attributes) {
  const int labelColumns = TqTerminal::columnsOf(label);
  const int columns = std::max(1, COLS - 2 - labelColumns);
  std::vector<std::wstring> rows = wrapped(oneLine(text), columns);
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
  const int height = n + 2;
  menuTop_ = anchorY + 1;
  if (menuTop_ + height > LINES - 1) menuTop_ = std::max(1, anchorY - height);
  menuLeft_ = std::max(0, std::min(anchorX - 1, COLS - menuWidth_));
  WINDOW* box = derwin(stdscr, std::min(height, LINES - menuTop_), menuWidth_, menuTop_, menuLeft_);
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

  // From the bottom up: the status line, the help line, the code and what the drawing shows.
  const int statusCount = statusRows(width);
  const int statusTop = height - statusCount;
  const int helpRow = statusTop - 1;
  readStoredTexts();
  const std::wstring& code = storedCode_;
  const int codeRows = std::clamp(static_cast<int>(wrapped(oneLine(code), std::max(1, width - 9)).size()), 1, 3);
  const int codeTop = helpRow - codeRows;
  const int showsRow = codeTop - 1;
  const int ruleRow = showsRow - 1;
  const int fieldTop = 2;
  drawField(fieldTop, std::max(1, ruleRow - fieldTop));

  mvwhline(stdscr, ruleRow, 0, ACS_HLINE, width);
  TqTerminal::drawText(stdscr, ruleRow, 2, user_.isEditing() ? L" editing " : L" committed ", width - 4, A_DIM);
  drawWrapped(showsRow, 1, L"Shows: ", storedShownText_, A_NORMAL);
  drawWrapped(codeTop, codeRows, L"Code:  ", code, A_NORMAL);

  TqTerminal::fill(stdscr, helpRow, 0, width, bar);
  TqTerminal::drawText(stdscr, helpRow, 1,
                       user_.openMenu() ? L"Up/Down choose  Enter run  Esc close  ^Q quit"
                                        : L"F2 menu  ^F insert field  ^X ^C ^V cut copy paste  Enter commit  ^Q quit",
                       width - 2, bar);

  // The messages, their last rows when they do not all fit.
  std::vector<std::pair<std::wstring, attr_t>> rows;
  for (const StatusLine::Message& message : status_.shown()) {
    for (std::wstring& row : wrapped(oneLine(message.text), width - 2, true))
      rows.emplace_back(std::move(row), attributesOfMessage(message.style));
  }
  const std::size_t first = rows.size() > static_cast<std::size_t>(statusCount) ? rows.size() - statusCount : 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    std::wstring text = i == first && first > 0 ? L"\u2026" + rows[i].first : rows[i].first;
    TqTerminal::drawText(stdscr, statusTop + static_cast<int>(i - first), 1, text, width - 2, rows[i].second);
  }
  status_.drawn();

  drawMenu();
  const bool showCaret = (menuHidden_ || !user_.openMenu()) && user_.isEditing() && user_.selection().length == 0 &&
                         caretY_ >= fieldTop_ && caretY_ < fieldTop_ + fieldRows_;
  curs_set(showCaret ? 1 : 0);
  if (showCaret) wmove(stdscr, caretY_, std::min(caretX_, width - 1));
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace TqEdit
