// Text on a curses terminal.
#include "TerminalText.h"

#include <algorithm>
#include <cwchar>

#include <tqhost/runtime/FieldDialogSettings.h>

namespace TqTerminal {

int columnsOf(wchar_t c) {
  // Printable ASCII takes one column in every locale; the library is asked about the rest.
  if (c >= 0x20 && c < 0x7f) return 1;
  const int width = ::wcwidth(c);
  return width < 0 ? 1 : width;
}

int columnsOf(std::wstring_view text) {
  int columns = 0;
  for (wchar_t c : text) columns += columnsOf(c);
  return columns;
}

std::size_t charactersFitting(std::wstring_view text, int columns) {
  int used = 0;
  std::size_t n = 0;
  for (; n < text.size(); ++n) {
    const int width = columnsOf(text[n]);
    // A wide character is not split: in 3 columns, one narrow and two wide characters give 2. A
    // combining character adds 0 and so still fits when the columns are used up.
    if (used + width > columns) break;
    used += width;
  }
  return n;
}

std::wstring fitted(std::wstring_view text, int columns) {
  if (columns <= 0) return {};
  if (columnsOf(text) <= columns) return std::wstring(text);
  // Keeps one column for the ellipsis: "Insert Field" in 8 columns becomes "Insert " and the
  // ellipsis.
  std::wstring cut(text.substr(0, charactersFitting(text, columns - 1)));
  return cut + L'\u2026';
}

int fittedColumns(std::wstring_view text, int columns) {
  if (columns <= 0) return 0;
  const int whole = columnsOf(text);
  if (whole <= columns) return whole;
  return columnsOf(text.substr(0, charactersFitting(text, columns - 1))) + columnsOf(L'\u2026');
}

void startColors() {
  if (!has_colors()) return;
  start_color();
  // Needed for the -1 backgrounds below, which stand for the terminal's own background.
  use_default_colors();
  init_pair(kPairToken, COLOR_BLACK, COLOR_CYAN);
  init_pair(kPairBar, COLOR_BLACK, COLOR_WHITE);
  init_pair(kPairMenu, COLOR_BLACK, COLOR_WHITE);
  init_pair(kPairChoice, COLOR_WHITE, COLOR_BLUE);
  init_pair(kPairWarning, COLOR_YELLOW, -1);
  init_pair(kPairError, COLOR_RED, -1);
  init_pair(kPairDim, COLOR_BLUE, -1);
}

attr_t colorOf(Pair pair) { return has_colors() ? COLOR_PAIR(pair) : A_NORMAL; }

namespace {

// Draws one cell: a character with the combining characters that follow it.
void drawCell(WINDOW* window, int y, int x, const wchar_t* characters, attr_t attributes) {
  cchar_t cell;
  short pair = static_cast<short>(PAIR_NUMBER(attributes));
  // setcchar takes the colour pair as its own argument, so the colour bits are masked out of the
  // attributes.
  if (setcchar(&cell, characters, attributes & ~A_COLOR, pair, nullptr) == OK) mvwadd_wch(window, y, x, &cell);
}

}  // namespace

int drawText(WINDOW* window, int y, int x, std::wstring_view text, int columns, attr_t attributes) {
  if (!window || y < 0 || x < 0 || y >= getmaxy(window)) return 0;
  const int room = getmaxx(window) - x;
  if (columns > room) columns = room;
  int used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    wchar_t c = text[i];
    // Asks wcwidth directly, because columnsOf would hide the difference between a narrow
    // character and one that cannot be shown.
    int width = ::wcwidth(c);
    if (width < 0) {  // a character the terminal cannot show
      c = L'?';
      width = 1;
    } else if (width == 0) {  // combining, with nothing before it: shown on a blank
      width = 1;
    }
    if (used + width > columns) break;
    // The character and the combining characters that follow it (CCHARW_MAX at most).
    wchar_t cell[CCHARW_MAX + 1] = {c};
    std::size_t n = 1;
    // Steps over the whole run of combining characters, even those beyond what a cell can hold, so
    // that none of them starts a cell of its own.
    for (++i; i < text.size() && ::wcwidth(text[i]) == 0; ++i) {
      if (n < CCHARW_MAX) cell[n++] = text[i];
    }
    cell[n] = 0;
    // Shifts the characters right by one and puts a blank in front for them to join: a lone U+0301
    // becomes a blank followed by U+0301. This needs a free place in the cell.
    if (::wcwidth(cell[0]) == 0 && n < CCHARW_MAX) {
      for (std::size_t k = n; k > 0; --k) cell[k] = cell[k - 1];
      cell[0] = L' ';
      cell[++n] = 0;
    }
    drawCell(window, y, x + used, cell, attributes);
    used += width;
  }
  return used;
}

void fill(WINDOW* window, int y, int x, int columns, attr_t attributes) {
  if (!window || y < 0 || y >= getmaxy(window)) return;
  for (int i = 0; i < columns && x + i < getmaxx(window); ++i) {
    // Columns left of the window are skipped, so the part inside is still filled.
    if (x + i < 0) continue;
    drawCell(window, y, x + i, L" ", attributes);
  }
}

void drawFrame(WINDOW* window, std::wstring_view title, attr_t attributes) {
  wattron(window, attributes);
  box(window, 0, 0);
  wattroff(window, attributes);
  if (!title.empty()) {
    const int width = getmaxx(window);
    // The title and its two blanks take at most width - 4 columns; from column 2, that leaves two
    // columns of frame at each side.
    std::wstring shown = L" " + fitted(title, width - 6) + L" ";
    drawText(window, 0, 2, shown, width - 4, attributes | A_BOLD);
  }
}

namespace {

// After an escape that curses did not make a key of: the rest of a control
// sequence the terminal sent with it (ESC [ ... final, or ESC O final), which
// no program here knows, is read and dropped; true when there was one. A lone
// escape (the Esc key), or one before another key (Alt and a key), stays.
bool skipUnknownSequence(WINDOW* window) {
  wtimeout(window, 10);  // the rest of a sequence comes with its escape
  wint_t next = 0;
  int status = wget_wch(window, &next);
  bool skipped = false;
  if (status == OK && (next == L'[' || next == L'O')) {
    skipped = true;
    const bool csi = next == L'[';
    // Parameters and intermediates (0x20 to 0x3F) up to the final character (0x40 to 0x7E).
    for (int n = 0; n < 64; ++n) {
      status = wget_wch(window, &next);
      if (status == ERR) break;
      if (!csi || status != OK || (next >= 0x40 && next <= 0x7E)) break;
    }
  } else if (status == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));  // the key after the escape is read next
  } else if (status == OK) {
    unget_wch(static_cast<wchar_t>(next));
  }
  wtimeout(window, -1);
  return skipped;
}

}  // namespace

Key readKey(WINDOW* window) {
  // A terminal that went away gives up at once on every read; anything else
  // that makes curses give up (a signal, an input it made nothing of) passes.
  constexpr int kFailuresOfAGoneTerminal = 100;
  for (int failures = 0; failures < kFailuresOfAGoneTerminal; ++failures) {
    if (tqHostStopRequested()) break;
    wint_t code = 0;
    const int status = wget_wch(window, &code);
    if (status == ERR) continue;
    if (status == OK && code == kEscape && skipUnknownSequence(window)) {
      failures = -1;  // a sequence read and dropped is no failure
      continue;
    }
    Key key;
    key.ok = true;
    key.isCharacter = status == OK;
    key.code = code;
    return key;
  }
  Key gone;
  gone.gone = true;
  return gone;
}

int statusAreaRows() { return 1 + std::max(1, LINES / 4); }

void drawKeyBar(WINDOW* window, int y, int columns, const std::wstring* entries, std::size_t count,
                const std::wstring& last) {
  const attr_t bar = colorOf(kPairBar) | (has_colors() ? A_NORMAL : A_REVERSE);
  fill(window, y, 0, columns, bar);
  const int lastColumns = columnsOf(last);
  int x = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const int width = columnsOf(entries[i]);
    if (x + width + 2 + lastColumns > columns - 1) break;
    x += drawText(window, y, x, entries[i], width, bar) + 2;
  }
  drawText(window, y, std::max(0, std::min(x, columns - 1 - lastColumns)), last, columns, bar);
}

}  // namespace TqTerminal
