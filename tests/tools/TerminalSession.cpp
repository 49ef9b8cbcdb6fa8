// A real terminal for a program under test, in tmux.
#include "TerminalSession.h"

#include <cstdlib>
#include <thread>

namespace tool_test {
namespace {

// A word for the shell, quoted.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    // Inside single quotes the shell takes every character as it is except the quote itself, so a
    // quote closes the word, adds an escaped one and opens it again: it's becomes 'it'\''s'. An
    // empty word becomes '' and stays an argument.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

RunResult TerminalSession::tmux(std::vector<std::string> args) const {
  // An own socket keeps these commands off the user's tmux server, and /dev/null keeps out the
  // user's key bindings and settings.
  args.insert(args.begin(), {TQ_TMUX_PROGRAM, "-f", "/dev/null", "-S", socket_});
  return runProgram(args);
}

TerminalSession::TerminalSession(const std::vector<std::string>& argv, const Options& options) {
  // An empty socket_ tells the destructor that there is no server to end.
  if (folder_.path().empty()) return;
  socket_ = folder_.path() + "/tmux.socket";
  // The program runs from a script that records how it ended, since the session
  // goes with the program.
  const std::string dir = folder_.path();
  std::string command;
  // The space after the last word matters: without it the 2 of "2>" below would join that word.
  for (const std::string& word : argv) command += quoted(word) + " ";
  std::string script = "#!/bin/sh\n";
  for (const std::string& e : options.environment) script += "export " + quoted(e) + "\n";
  if (options.substitution) {
    script += "code=$(" + command + "2>" + quoted(dir + "/err") + ")\n";
    // The status of a plain assignment is that of its command substitution, so this is still the
    // program's own.
    script += "status=$?\n";
    // The substitution drops all trailing newlines and printf adds one back, so "a\n\n" is
    // recorded as "a\n" and no output as "\n".
    script += "printf '%s\\n' \"$code\" >" + quoted(dir + "/out") + "\n";
  } else {
    script += command + ">" + quoted(dir + "/out") + " 2>" + quoted(dir + "/err") + "\n";
    script += "status=$?\n";
  }
  // Written under another name and then renamed, so that a waiting test never reads half a status.
  // It comes last, so out and err are complete once it exists.
  script += "echo $status >" + quoted(dir + "/status.part") + "\n";
  script += "mv " + quoted(dir + "/status.part") + " " + quoted(dir + "/status") + "\n";
  const std::string path = dir + "/run.sh";
  {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return;
    std::fputs(script.c_str(), file);
    std::fclose(file);
  }
  RunResult made = tmux({"new-session", "-d", "-s", "tq", "-x", std::to_string(options.columns), "-y",
                         std::to_string(options.rows), "sh " + quoted(path)});
  started_ = made.status == 0;
}

TerminalSession::~TerminalSession() {
  if (!socket_.empty()) tmux({"kill-server"});
}

void TerminalSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", "tq"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

// With -l tmux looks up no key names: "Enter" is typed as five letters, where keys() would press
// the key.
void TerminalSession::type(const std::string& text) { tmux({"send-keys", "-t", "tq", "-l", text}); }

std::string TerminalSession::screen() const { return tmux({"capture-pane", "-p", "-t", "tq"}).out; }

bool TerminalSession::waitFor(const std::function<bool(const std::string&)>& condition,
                              std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Checked before the clock, so even a deadline of zero gets one look at the screen.
    if (condition(screen())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling for the condition
  }
}

bool TerminalSession::waitForText(const std::string& text) {
  return waitFor([&](const std::string& shown) { return shown.find(text) != std::string::npos; });
}

bool TerminalSession::waitUntilGone(const std::string& text) {
  // This is true at once when the text has not appeared yet, so wait for it to show first.
  return waitFor([&](const std::string& shown) { return shown.find(text) == std::string::npos; });
}

int TerminalSession::cursorColumn() const {
  const std::string shown = tmux({"display-message", "-p", "-t", "tq", "#{cursor_x}"}).out;
  return shown.empty() ? -1 : std::atoi(shown.c_str());
}

bool TerminalSession::cursorShown() const {
  // Only the start is compared, since the answer ends with a newline.
  return tmux({"display-message", "-p", "-t", "tq", "#{cursor_flag}"}).out.rfind("1", 0) == 0;
}

void TerminalSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "tq", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

int TerminalSession::programId() const {
  // This is the shell's id; its trailing newline has to go before it can be part of a path.
  std::string shell = tmux({"display-message", "-p", "-t", "tq", "#{pane_pid}"}).out;
  while (!shell.empty() && (shell.back() == '\n' || shell.back() == ' ')) shell.pop_back();
  if (shell.empty()) return 0;
  std::string children = readFile("/proc/" + shell + "/task/" + shell + "/children");
  // The kernel lists the children's ids separated by spaces, and atoi stops after the first.
  return children.empty() ? 0 : std::atoi(children.c_str());
}

bool TerminalSession::waitForExit(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (readFile(folder_.path() + "/status").empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling for the status file
  }
  return true;
}

int TerminalSession::exitStatus() const {
  std::string status = readFile(folder_.path() + "/status");
  // A program ended by a signal has the shell's status for it, 128 plus the signal's number: 139
  // for a segmentation fault (11).
  return status.empty() ? -1 : std::stoi(status);
}

std::string TerminalSession::out() const { return readFile(folder_.path() + "/out"); }

std::string TerminalSession::err() const { return readFile(folder_.path() + "/err"); }

bool hasSanitizerReport(const std::string& text) {
  // UndefinedBehaviorSanitizer's messages say "runtime error:" and need not contain the word
  // Sanitizer.
  return text.find("Sanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos;
}

}  // namespace tool_test
