// The controlling terminal, opened for curses.
#include "Terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  screen_ = newterm(type, tty_, tty_);
  if (!screen_) {
    error_ = std::string("no terminal to draw on: the terminal type '") + type + "' is unknown";
    close();
    return;
  }
  set_term(screen_);
  if (!tigetstr(const_cast<char*>("cup")) || tigetstr(const_cast<char*>("cup")) == reinterpret_cast<char*>(-1)) {
    error_ = std::string("no terminal to draw on: the terminal type '") + type + "' cannot move the cursor";
    close();
    return;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON3_PRESSED, nullptr);
  TqTerminal::startColors();
}

Terminal::~Terminal() { close(); }

void Terminal::close() {
  if (screen_) {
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
