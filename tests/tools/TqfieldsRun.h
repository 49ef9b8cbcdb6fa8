// Runs the built tqfields as a user runs it: its arguments without a shell in
// between, optionally a standard input fed through a pipe, and what it printed
// on standard output and standard error with its exit status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../xml/TestFiles.h"

struct TqfieldsOutcome {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

inline std::string readWholeFile(const std::string& path) {
  std::string text;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  return text;
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

struct TqfieldsRun {
  explicit TqfieldsRun(std::vector<std::string> arguments) : args(std::move(arguments)) {}
  std::vector<std::string> args;
  std::optional<std::string> input;      // standard input through a pipe; none: /dev/null
  std::vector<std::string> environment;  // NAME=VALUE entries added to the program's environment
  std::string program = TQ_BUILD_BIN_DIR "/tqfields";
};

// Standard output and standard error go to files, so that the program never
// waits for the test; standard input is written while the program runs.
inline TqfieldsOutcome runTqfields(const TqfieldsRun& run) {
  TempFolder folder;
  const std::string outPath = folder.path() + "/stdout";
  const std::string errPath = folder.path() + "/stderr";
  std::vector<std::string> copies(run.args);
  std::vector<char*> argv;
  std::string program = run.program;
  argv.push_back(program.data());
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int input[2] = {-1, -1};
  if (run.input && ::pipe(input) != 0) return {};
  std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the test
  pid_t child = ::fork();
  if (child == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = run.input ? input[0] : ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (run.input) ::close(input[1]);
    for (const std::string& entry : run.environment) ::putenv(const_cast<char*>(entry.c_str()));
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (run.input) {
    ::close(input[0]);
    std::size_t written = 0;
    while (child > 0 && written < run.input->size()) {
      ssize_t n = ::write(input[1], run.input->data() + written, run.input->size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::close(input[1]);
  }
  TqfieldsOutcome outcome;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = readWholeFile(outPath);
  outcome.err = readWholeFile(errPath);
  return outcome;
}

inline TqfieldsOutcome runTqfields(const std::vector<std::string>& args) { return runTqfields(TqfieldsRun{args}); }
