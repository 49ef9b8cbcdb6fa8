// Text on a curses terminal: the columns that wide and combining characters
// take, cutting text to a width, and drawing it in the colours that the host's
// terminal programs share (the terminal editor and the dialog module's
// interactive face).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace TqTerminal {

// The columns a character takes: 2 for a wide character, 0 for a combining one
// (it joins the character before it), 1 for every other; a character that the
// terminal cannot show takes one column and is drawn as "?".
int columnsOf(wchar_t c);
int columnsOf(std::wstring_view text);
// How many characters from the start of text fit in `columns` columns
// (combining characters that follow the last one that fits stay with it).
std::size_t charactersFitting(std::wstring_view text, int columns);
// Text cut to `columns` columns, ending in "…" when it was cut.
std::wstring fitted(std::wstring_view text, int columns);
// The columns of fitted(text, columns), without making it.
int fittedColumns(std::wstring_view text, int columns);

// The colour pairs the programs use (start_color must have run: see startColors).
enum Pair : short {
  kPairDefault = 0,
  kPairToken = 1,  // a field token
  kPairBar,        // the title and help bars
  kPairMenu,       // a menu or dialog
  kPairChoice,     // the highlighted entry of a menu or list
  kPairWarning,    // a warning in the status line
  kPairError,      // an error in the status line
  kPairDim,        // secondary text
};
// Starts colours when the terminal has them and sets the pairs up; harmless
// when called again or on a terminal without colours.
void startColors();
// The attributes of a colour pair (nothing on a terminal without colours).
attr_t colorOf(Pair pair);

// Draws text at (y, x), cut to `columns` columns, with the attributes (a
// colour included); returns the columns drawn. Nothing is drawn outside the window.
int drawText(WINDOW* window, int y, int x, std::wstring_view text, int columns, attr_t attributes = A_NORMAL);
// Fills `columns` columns from (y, x) with blanks in the attributes.
void fill(WINDOW* window, int y, int x, int columns, attr_t attributes = A_NORMAL);
// A frame around the whole window with a title in its top edge.
void drawFrame(WINDOW* window, std::wstring_view title, attr_t attributes);

// One key as curses reads it: a character typed (isCharacter) or a key code (KEY_...).
struct Key {
  bool ok = false;           // false: nothing could be read (see gone)
  bool gone = false;         // the terminal went away, or the program was asked to stop
  bool isCharacter = false;  // code is a character typed, else a KEY_ code
  wint_t code = 0;
  bool is(wint_t character) const { return ok && isCharacter && code == character; }
  bool isKey(int keyCode) const { return ok && !isCharacter && code == static_cast<wint_t>(keyCode); }
};
// Reads the next key. A read that curses gives up on (a signal, an input it
// cannot make a key of) is tried again, so that no unexpected input ends a
// program: only a terminal that hung up, or a stop that the host program was asked
// for (tqHostStopRequested), ends the wait, with ok false and gone true.
Key readKey(WINDOW* window);

// The rows at the bottom of the screen that the programs keep for themselves,
// which no dialog covers: the status lines and, last, the key bar.
int statusAreaRows();
// The row of the key bar: the screen's last.
inline int keyBarRow() { return LINES - 1; }
// Draws the key bar: the entries ("^Q quit") from the first on, as many as
// fit, `last` always (at the right end when the others do not all fit).
void drawKeyBar(WINDOW* window, int y, int columns, const std::wstring* entries, std::size_t count,
                const std::wstring& last);

// Control characters as keys deliver them.
constexpr wint_t kEscape = 27;
constexpr wint_t control(char letter) { return static_cast<wint_t>(letter & 0x1F); }

}  // namespace TqTerminal
