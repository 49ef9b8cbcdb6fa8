// The field dialog module's dialogs on a curses terminal.
#include "TerminalDialogs.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <tqhost/database/DbField.h>
#include <tqhost/database/FieldEvaluation.h>
#include "CatalogFields.h"
#include "terminal/TerminalText.h"

namespace TqFieldDialogs {
namespace {

using TqTerminal::Key;

// A dialog window centred on the screen, as large as it wants up to the screen's size.
class DialogWindow {
public:
  // The title pointer is kept, not the text, so what it points to must outlive the dialog; both
  // dialogs here pass literals.
  DialogWindow(const wchar_t* title, int height, int width)
      : title_(title), wantedHeight_(height), wantedWidth_(width) {
    place();
  }
  // Not copyable, because the destructor deletes window_ and two copies would delete the same
  // curses window.
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  ~DialogWindow() {
    if (window_) delwin(window_);
    // What the dialog covered is drawn again by the program when it redraws.
    touchwin(stdscr);
  }

  WINDOW* window() const { return window_; }
  // The height the window really got, which a small terminal or a resize can make differ from
  // wantedHeight_. The layouts ask for it again on each pass.
  int height() const { return window_ ? getmaxy(window_) : 0; }
  int width() const { return window_ ? getmaxx(window_) : 0; }

  // Places the window again after the screen changed size.
  void place() {
    if (window_) delwin(window_);
    // Below the program's title row and above its status lines and key bar.
    const int room = std::max(3, LINES - 1 - TqTerminal::statusAreaRows());
    const int h = std::max(3, std::min(wantedHeight_, room));
    const int w = std::max(10, std::min(wantedWidth_, COLS));
    window_ = newwin(h, w, 1 + std::max(0, (room - h) / 2), std::max(0, (COLS - w) / 2));
    if (window_) keypad(window_, TRUE);
  }

  // Reads a key. After a change of the screen's size (KEY_RESIZE) the window
  // is placed again, and the caller draws it again. Ctrl-Q is given back to
  // the program, which quits, and closes the dialog as Esc does.
  Key read() {
    if (!window_) return Key{};
    Key key = TqTerminal::readKey(window_);
    if (key.is(TqTerminal::control('q'))) {
      unget_wch(TqTerminal::control('q'));
      Key escape;
      escape.ok = true;
      escape.isCharacter = true;
      escape.code = TqTerminal::kEscape;
      return escape;
    }
    if (key.isKey(KEY_RESIZE)) {
      touchwin(stdscr);
      wnoutrefresh(stdscr);
      place();
    }
    return key;
  }

  // Clears the window for drawing it again, with its frame and title; null
  // when the window could not be made.
  WINDOW* begin() {
    if (!window_) return nullptr;
    // Set before werase, which fills the window with the current background.
    wbkgdset(window_, TqTerminal::colorOf(TqTerminal::kPairMenu));
    werase(window_);
    TqTerminal::drawFrame(window_, title_, TqTerminal::colorOf(TqTerminal::kPairMenu));
    return window_;
  }

  // Shows the window, and the dialog's keys in the program's key bar.
  void show(const std::vector<std::wstring>& keys) {
    TqTerminal::drawKeyBar(stdscr, TqTerminal::keyBarRow(), COLS, keys.data(), keys.size(), L"^Q quit");
    wnoutrefresh(stdscr);
    wnoutrefresh(window_);
    doupdate();
  }

private:
  const wchar_t* title_;
  int wantedHeight_;
  int wantedWidth_;
  // Null before the constructor's body runs, since place() tests it there.
  WINDOW* window_ = nullptr;
};

// Enter can arrive as a newline, as a carriage return or as a key code, depending on the
// terminal's mode and the key pressed.
bool isEnter(const Key& key) { return key.is(L'\n') || key.is(L'\r') || key.isKey(KEY_ENTER); }
bool isEscape(const Key& key) { return key.is(TqTerminal::kEscape); }
// The isCharacter test matters because KEY_ codes are numbers above 0x20 too and would otherwise
// be typed into the text.
bool isPrintable(const Key& key) { return key.ok && key.isCharacter && key.code >= 0x20 && key.code != 0x7F; }

// Moves a choice within a list of n entries for the list keys; true when the key was one.
bool moveChoice(const Key& key, int n, int page, int& choice) {
  // An empty list has no valid choice, so the key is left to the caller and `choice` stays as it
  // was.
  if (n <= 0) return false;
  int to;  // set by every branch that goes on
  if (key.isKey(KEY_UP))
    to = choice - 1;
  else if (key.isKey(KEY_DOWN))
    to = choice + 1;
  else if (key.isKey(KEY_PPAGE))
    to = choice - page;
  else if (key.isKey(KEY_NPAGE))
    to = choice + page;
  else if (key.isKey(KEY_HOME))
    to = 0;
  else if (key.isKey(KEY_END))
    to = n - 1;
  else
    return false;
  // The choice stops at the ends and does not wrap: with 5 entries, choice 3 and a page of 13,
  // page down gives 16, cut to 4. A key that changes nothing at an end still counts as handled.
  choice = std::clamp(to, 0, n - 1);
  return true;
}

// Draws entries in rows [top, top + rows), scrolled so that the choice shows;
// the choice is marked, and highlighted when the list has the focus.
void drawList(WINDOW* window, int top, int left, int rows, int columns, const std::vector<std::wstring>& entries,
              int choice, bool focused) {
  const int n = static_cast<int>(entries.size());
  int first = choice >= rows ? choice - rows + 1 : 0;
  for (int row = 0; row < rows && first + row < n; ++row) {
    const int i = first + row;
    const bool chosen = i == choice;
    attr_t attributes = chosen && focused ? TqTerminal::colorOf(TqTerminal::kPairChoice) | A_BOLD
                        : chosen          ? A_BOLD
                                          : A_NORMAL;
    TqTerminal::fill(window, top + row, left, columns, attributes);
    TqTerminal::drawText(window, top + row, left,
                         TqTerminal::fitted((chosen ? L"> " : L"  ") + entries[static_cast<std::size_t>(i)], columns),
                         columns, attributes);
  }
}

// A labelled line: "Label: text", cut to the width.
void drawLine(WINDOW* window, int y, int x, int columns, const std::wstring& label, const std::wstring& text) {
  // drawText returns the columns the label took, and the text gets what is left of them.
  int used = TqTerminal::drawText(window, y, x, label, columns, A_BOLD);
  TqTerminal::drawText(window, y, x + used, text, columns - used);
}

}  // namespace

// The format step before a field is inserted: the formats of its format type,
// each with a sample of what it shows (or its format string when the list's
// text is the sample), the catalog code's own format chosen.
// kDialogDone with the code set to the choice; kDialogCancelled (Esc: back to
// the list) leaves it.
int chooseFormat(DialogWindow& dialog, const CatalogEntry& entry, const FormatChoices& formats, std::wstring& code) {
  const int n = static_cast<int>(formats.choices.size());
  std::vector<std::wstring> names;
  std::vector<std::wstring> codes;
  int shownColumns = 0;
  for (const FormatChoice& choice : formats.choices)
    shownColumns = std::max(shownColumns, TqTerminal::columnsOf(choice.shown));
  int choice = 0;
  for (int i = 0; i < n; ++i) {
    const FormatChoice& format = formats.choices[static_cast<std::size_t>(i)];
    codes.push_back(withFormat(entry.code, format.formatString));
    if (format.formatString == formatOf(entry.code).value_or(L"")) choice = i;
    std::wstring name = format.shown;
    name += std::wstring(static_cast<std::size_t>(shownColumns - TqTerminal::columnsOf(format.shown) + 3), L' ');
    // What the format shows, when the list's text is not that already (a date's is).
    const std::wstring sample = shownText(codes.back());
    names.push_back(name + (sample != format.shown ? L"e.g. " + sample : format.formatString));
  }
  for (;;) {
    WINDOW* w = dialog.begin();
    if (!w) return kDialogCancelled;
    const int width = dialog.width() - 4;
    const int listRows = std::max(1, dialog.height() - 6);
    TqTerminal::drawText(w, 1, 2,
                         TqTerminal::fitted(entry.displayName + L": format (" + formats.formatType + L")", width),
                         width, A_BOLD);
    drawList(w, 2, 2, listRows, width, names, choice, true);
    drawLine(w, dialog.height() - 3, 2, width, L"Code:  ", codes[static_cast<std::size_t>(choice)]);
    dialog.show({L"Up/Down choose", L"Enter insert", L"Esc back"});
    const Key key = dialog.read();
    if (!key.ok) return kDialogCancelled;
    if (isEscape(key)) return kDialogCancelled;
    if (moveChoice(key, n, listRows, choice)) continue;
    if (isEnter(key)) {
      code = codes[static_cast<std::size_t>(choice)];
      return kDialogDone;
    }
  }
}

int browseCatalog(TqDbField*& field) {
  const std::vector<CatalogGroup> groups = browsableCatalog();
  int category = 0;
  std::vector<int> choices(groups.size(), 0);  // the field chosen in each category
  bool inFields = false;
  std::wstring filter;  // typed: the fields of every category whose name holds it
  int filteredChoice = 0;
  DialogWindow dialog(L"Insert Field", 22, 78);
  curs_set(0);
  for (;;) {
    WINDOW* w = dialog.begin();
    if (!w) return kDialogCancelled;
    const int width = dialog.width() - 4;
    const int listRows = std::max(1, dialog.height() - 9);
    const int categoryColumns = std::max(8, width / 3);
    const int fieldLeft = 2 + categoryColumns + 2;
    const int fieldColumns = std::max(1, dialog.width() - 2 - fieldLeft);
    const std::vector<CatalogEntry> matches =
        filter.empty() ? std::vector<CatalogEntry>() : matchingEntries(groups, filter);
    filteredChoice = std::clamp(filteredChoice, 0, std::max(0, static_cast<int>(matches.size()) - 1));
    const CatalogEntry* entry = nullptr;
    if (!filter.empty()) {
      TqTerminal::drawText(w, 1, 2, TqTerminal::fitted(L"Fields named like \u201C" + filter + L"\u201D", width), width,
                           A_BOLD | A_UNDERLINE);
      std::vector<std::wstring> names;
      for (const CatalogEntry& e : matches) names.push_back(e.displayName);
      if (names.empty()) TqTerminal::drawText(w, 2, 2, L"(no field has such a name)", width);
      drawList(w, 2, 2, listRows, width, names, filteredChoice, true);
      if (!matches.empty()) entry = &matches[static_cast<std::size_t>(filteredChoice)];
    } else {
      TqTerminal::drawText(w, 1, 2, L"Categories", categoryColumns, A_BOLD | A_UNDERLINE);
      TqTerminal::drawText(w, 1, fieldLeft, L"Fields", fieldColumns, A_BOLD | A_UNDERLINE);
      if (groups.empty()) {
        TqTerminal::drawText(w, 2, 2, L"The field catalog has no fields.", width);
      } else {
        std::vector<std::wstring> categoryNames;
        for (const CatalogGroup& group : groups) categoryNames.push_back(group.displayName);
        drawList(w, 2, 2, listRows, categoryColumns, categoryNames, category, !inFields);
        const CatalogGroup& group = groups[static_cast<std::size_t>(category)];
        std::vector<std::wstring> fieldNames;
        for (const CatalogEntry& e : group.entries) fieldNames.push_back(e.displayName);
        if (fieldNames.empty()) TqTerminal::drawText(w, 2, fieldLeft, L"(no fields)", fieldColumns);
        const int fieldChoice = choices[static_cast<std::size_t>(category)];
        drawList(w, 2, fieldLeft, listRows, fieldColumns, fieldNames, inFields ? fieldChoice : -1, inFields);
        if (inFields && !group.entries.empty()) entry = &group.entries[static_cast<std::size_t>(fieldChoice)];
      }
    }
    const int infoTop = 2 + listRows + 1;
    if (entry) {
      drawLine(w, infoTop, 2, width, L"Code:  ", entry->code);
      drawLine(w, infoTop + 1, 2, width, L"Shows: ", shownText(entry->code));
      // The help text, over as many rows as it needs and the dialog has.
      std::wstring_view help(entry->helpText);
      for (int row = infoTop + 2; row < dialog.height() - 1 && !help.empty(); ++row) {
        TqTerminal::drawText(w, row, 2, help, width);
        help.remove_prefix(std::max<std::size_t>(1, TqTerminal::charactersFitting(help, width)));
      }
    } else if (!groups.empty() && filter.empty()) {
      TqTerminal::drawText(w, infoTop, 2, L"Choose a category, then one of its fields, or type a name.", width);
    }
    if (!filter.empty())
      dialog.show({L"Up/Down choose", L"Enter insert", L"Backspace/Esc back to the list"});
    else if (inFields)
      dialog.show({L"Up/Down choose", L"Enter insert", L"Left categories", L"type to find", L"Esc cancel"});
    else
      dialog.show({L"Up/Down choose", L"Enter fields", L"type to find", L"Esc cancel"});

    const Key key = dialog.read();
    if (!key.ok) return kDialogCancelled;
    if (key.isKey(KEY_RESIZE) || groups.empty()) {
      if (isEscape(key)) return kDialogCancelled;
      continue;
    }
    // Typing finds fields by name; Esc and Backspace lead back to the list.
    if (isPrintable(key)) {
      filter += static_cast<wchar_t>(key.code);
      filteredChoice = 0;
      continue;
    }
    if (!filter.empty() && (key.isKey(KEY_BACKSPACE) || key.is(0x7F) || key.is(0x08))) {
      filter.pop_back();
      continue;
    }
    if (isEscape(key)) {
      if (filter.empty()) return kDialogCancelled;
      filter.clear();
      continue;
    }
    const CatalogEntry* chosen = nullptr;
    if (!filter.empty()) {
      if (moveChoice(key, static_cast<int>(matches.size()), listRows, filteredChoice)) continue;
      if (isEnter(key) && entry) chosen = entry;
    } else {
      const CatalogGroup& group = groups[static_cast<std::size_t>(category)];
      int& fieldChoice = choices[static_cast<std::size_t>(category)];
      if (!inFields) {
        if (moveChoice(key, static_cast<int>(groups.size()), listRows, category)) continue;
        if ((isEnter(key) || key.isKey(KEY_RIGHT) || key.is(L'\t')) && !group.entries.empty()) inFields = true;
        continue;
      }
      if (moveChoice(key, static_cast<int>(group.entries.size()), listRows, fieldChoice)) continue;
      if (key.isKey(KEY_LEFT) || key.isKey(KEY_BTAB) || key.is(L'\t')) {
        inFields = false;
        continue;
      }
      if (isEnter(key) && entry) chosen = entry;
    }
    if (!chosen) continue;
    // A field with format choices offers them before it goes in.
    std::wstring code = chosen->code;
    const FormatChoices formats = formatChoicesFor(code);
    if (!formats.choices.empty() && chooseFormat(dialog, *chosen, formats, code) != kDialogDone) continue;
    field = newFieldWithCode(code);
    return kDialogDone;
  }
}

int editField(TqDbField* field) {
  if (!field) return kDialogCancelled;
  std::wstring code = field->getFieldCode(0);
  std::size_t caret = code.size();
  const FormatChoices formats = formatChoicesFor(code);
  // Each choice as the list shows it, then its format string in a column of its own.
  int shownColumns = 0;
  for (const FormatChoice& choice : formats.choices)
    shownColumns = std::max(shownColumns, TqTerminal::columnsOf(choice.shown));
  std::vector<std::wstring> formatNames;
  for (const FormatChoice& choice : formats.choices) {
    std::wstring name = choice.shown;
    if (!choice.formatString.empty() && choice.formatString != choice.shown)
      name += std::wstring(static_cast<std::size_t>(shownColumns - TqTerminal::columnsOf(choice.shown) + 3), L' ') +
              choice.formatString;
    formatNames.push_back(std::move(name));
  }
  const int formatCount = static_cast<int>(formats.choices.size());
  DialogWindow dialog(L"Edit Field", formatCount > 0 ? std::min(22, formatCount + 8) : 7, 78);
  int scroll = 0;           // the first character of the code shown
  bool confirming = false;  // Enter was pressed on a code that cannot be evaluated
  for (;;) {
    WINDOW* w = dialog.begin();
    if (!w) return kDialogCancelled;
    const int width = dialog.width() - 4;
    // The format that the code has now, among the choices.
    const std::optional<std::wstring> current = formatOf(code);
    int chosen = -1;
    for (int i = 0; i < formatCount; ++i) {
      if (formats.choices[static_cast<std::size_t>(i)].formatString == current.value_or(L"")) {
        chosen = i;
        break;
      }
    }
    // The code, scrolled so that the caret shows.
    const int codeLeft = 2 + TqTerminal::columnsOf(L"Code:  ");
    const int codeColumns = std::max(1, dialog.width() - 2 - codeLeft);
    if (caret < static_cast<std::size_t>(scroll)) scroll = static_cast<int>(caret);
    while (TqTerminal::columnsOf(std::wstring_view(code).substr(
               static_cast<std::size_t>(scroll), caret - static_cast<std::size_t>(scroll))) >= codeColumns)
      ++scroll;
    TqTerminal::drawText(w, 1, 2, L"Code:  ", width, A_BOLD);
    TqTerminal::fill(w, 1, codeLeft, codeColumns, A_UNDERLINE);
    TqTerminal::drawText(w, 1, codeLeft, std::wstring_view(code).substr(static_cast<std::size_t>(scroll)), codeColumns,
                         A_UNDERLINE);
    drawLine(w, 2, 2, width, L"Shows: ", shownText(code));
    // Why the code cannot be evaluated, before it is applied.
    const std::wstring reason = tqdbUnevaluableReason(code.c_str(), nullptr);
    if (confirming)
      TqTerminal::drawText(w, 3, 2, L"Apply a code that shows ####? Enter applies, Esc goes back.", width,
                           TqTerminal::colorOf(TqTerminal::kPairWarning) | A_BOLD);
    else if (!reason.empty())
      TqTerminal::drawText(w, 3, 2, TqTerminal::fitted(L"Shows ####: " + reason, width), width,
                           TqTerminal::colorOf(TqTerminal::kPairWarning) | A_BOLD);
    const int listRows = std::max(1, dialog.height() - 7);
    if (formatCount > 0) {
      TqTerminal::drawText(w, 4, 2, L"Format (" + formats.formatType + L"):", width, A_BOLD);
      drawList(w, 5, 2, listRows, width, formatNames, chosen, true);
    }
    const int caretColumn = codeLeft + TqTerminal::columnsOf(std::wstring_view(code).substr(
                                           static_cast<std::size_t>(scroll), caret - static_cast<std::size_t>(scroll)));
    wmove(w, 1, std::min(caretColumn, dialog.width() - 2));
    curs_set(1);
    if (confirming)
      dialog.show({L"Enter apply anyway", L"Esc back"});
    else if (formatCount > 0)
      dialog.show({L"Up/Down format", L"Enter apply", L"Esc cancel", L"type to edit the code"});
    else
      dialog.show({L"Enter apply", L"Esc cancel", L"type to edit the code"});

    const Key key = dialog.read();
    if (!key.ok) return kDialogCancelled;
    if (key.isKey(KEY_RESIZE)) continue;
    if (confirming) {
      confirming = false;
      if (!isEnter(key)) continue;
      field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
      return kDialogDone;
    }
    if (isEscape(key)) return kDialogCancelled;
    if (isEnter(key)) {
      if (!reason.empty()) {
        confirming = true;
        continue;
      }
      field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
      return kDialogDone;
    }
    int choice = chosen;
    if (choice < 0 && (key.isKey(KEY_UP) || key.isKey(KEY_DOWN))) choice = key.isKey(KEY_UP) ? formatCount : -1;
    if ((key.isKey(KEY_UP) || key.isKey(KEY_DOWN) || key.isKey(KEY_PPAGE) || key.isKey(KEY_NPAGE)) &&
        moveChoice(key, formatCount, listRows, choice)) {
      code = withFormat(code, formats.choices[static_cast<std::size_t>(choice)].formatString);
      caret = code.size();
      continue;
    }
    if (key.isKey(KEY_LEFT) && caret > 0) --caret;
    if (key.isKey(KEY_RIGHT) && caret < code.size()) ++caret;
    if (key.isKey(KEY_HOME)) caret = 0;
    if (key.isKey(KEY_END)) caret = code.size();
    if ((key.isKey(KEY_BACKSPACE) || key.is(0x7F) || key.is(0x08)) && caret > 0) code.erase(--caret, 1);
    if (key.isKey(KEY_DC) && caret < code.size()) code.erase(caret, 1);
    if (isPrintable(key)) code.insert(caret++, 1, static_cast<wchar_t>(key.code));
  }
}

}  // namespace TqFieldDialogs
