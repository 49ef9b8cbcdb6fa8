// The controlling terminal, opened for curses: the editor draws there and reads
// the keys from there, whatever standard input and output are.
#pragma once

#include <cstdio>
#include <string>

#include "terminal/TerminalText.h"

namespace TqEdit {

class Terminal {
public:
  // Opens /dev/tty and starts curses on it: raw keys (so that Ctrl-C, Ctrl-Q,
  // Ctrl-V and Ctrl-Z reach the editor), no echo, the keypad and the mouse.
  // Without a terminal that can be drawn on, ok() is false and error() says why.
  Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();

  bool ok() const { return screen_ != nullptr; }
  const std::string& error() const { return error_; }
  // Ends curses and gives the terminal back as it was; done by the destructor
  // when not done before.
  void close();

private:
  std::FILE* tty_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::string error_;
};

}  // namespace TqEdit
