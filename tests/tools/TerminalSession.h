// A real terminal for a program under test: a detached tmux session of a fixed
// size on a server of the test's own, driven with send-keys and read with
// capture-pane. The program's standard output and error go to files, so that a
// sanitizer's report is seen and the output is what a script would get.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace tool_test {

class TerminalSession {
public:
  struct Options {
    int columns = 80;
    int rows = 24;
    std::vector<std::string> environment;  // NAME=value entries for the program
    // How the program's output is taken: into a file, or into a shell variable
    // through a command substitution (code=$(program)), as a script takes it.
    bool substitution = false;
  };

  // Starts the program with its arguments in a new session.
  TerminalSession(const std::vector<std::string>& argv, const Options& options);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Ends the session and its server.
  ~TerminalSession();

  bool started() const { return started_; }
  // Keys by tmux's names ("Left", "S-Left", "C-q", "F2", "Enter", "Escape").
  void keys(const std::vector<std::string>& names);
  // Text typed as it is, one key per character.
  void type(const std::string& text);
  // What the terminal shows now, one line per row.
  std::string screen() const;
  // Waits until the screen satisfies the condition, or the deadline passes; true when it did.
  bool waitFor(const std::function<bool(const std::string&)>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Waits until the screen shows the text (or stops showing it).
  bool waitForText(const std::string& text);
  bool waitUntilGone(const std::string& text);
  // The column of the terminal's cursor (from 0); -1 when it cannot be read.
  int cursorColumn() const;
  // Whether the program shows the terminal's cursor.
  bool cursorShown() const;
  // Resizes the terminal.
  void resize(int columns, int rows);
  // The id of the program's process (the child of the session's shell); 0 when it is not running.
  int programId() const;

  // Waits until the program has exited; true when it did before the deadline.
  bool waitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // After the exit: its status, its standard output and its standard error.
  int exitStatus() const;
  std::string out() const;
  std::string err() const;

private:
  RunResult tmux(std::vector<std::string> args) const;

  TempFolder folder_{"tq_terminal_"};
  std::string socket_;
  bool started_ = false;
};

// True when the text holds a report of AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer.
bool hasSanitizerReport(const std::string& text);

}  // namespace tool_test
