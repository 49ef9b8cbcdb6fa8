// The controlling terminal, opened for curses.
#include "Terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <term.h>

namespace TqEdit {

Terminal::Terminal() {
  tty_ = std::fopen("/dev/tty", "r+");
  if (!tty_) {
    error_ = std::string("no terminal to draw on: /dev/tty: ") + std::strerror(errno) +
             " (the editor needs a controlling terminal; standard input and output may be anything)";
    return;
  }
  const char* type = std::getenv("TERM");
  if (!type || !*type) {
    error_ = "no terminal to draw on: TERM is not set";
    close();
    return;
  }
  // The terminal's description is looked at before curses starts on it: a type
  // that is unknown, or one that cannot move the cursor, is refused.
  int found = 0;
  if (setupterm(type, fileno(tty_), &found) != OK) {
    error_ = std::string("no terminal to draw on: the terminal type '") + type + "' is unknown";
    close();
    return;
  }
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  const bool canMoveCursor = cursorAddress && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!canMoveCursor) {
    error_ = std::string("no terminal to draw on: the terminal type '") + type + "' cannot move the cursor";
    close();
    return;
  }
  screen_ = newterm(type, tty_, tty_);
  if (!screen_) {
    error_ = std::string("no terminal to draw on: curses cannot start on the terminal type '") + type + "'";
    close();
    return;
  }
  set_term(screen_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  // Clicks are told from presses within a fifth of a second, so that a double click is one.
  mouseinterval(200);
  // Clicks, double clicks, and a press with its release elsewhere (a drag).
  mousemask(
      BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON3_PRESSED | BUTTON3_CLICKED,
      nullptr);
  TqTerminal::startColors();
}

Terminal::~Terminal() { close(); }

void Terminal::close() {
  if (screen_) {
    // curses still writes to the stream here, so it ends before the stream is closed.
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (tty_) {
    std::fclose(tty_);
    tty_ = nullptr;
  }
}

}  // namespace TqEdit
