// Runs the built tqfields as a user runs it, for the tests of its commands: its
// arguments without a shell in between, optionally a standard input fed
// through a pipe and an environment, and what it printed with its exit status.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../xml/TestFiles.h"
#include "ProgramRun.h"

using TqfieldsOutcome = tool_test::RunResult;

inline std::string readWholeFile(const std::string& path) { return tool_test::readFile(path); }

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
  std::string program = tool_test::tqfieldsPath();
};

inline TqfieldsOutcome runTqfields(const TqfieldsRun& run) {
  std::vector<std::string> argv = {run.program};
  argv.insert(argv.end(), run.args.begin(), run.args.end());
  tool_test::RunOptions options;
  options.environment = run.environment;
  options.inputText = run.input;
  return tool_test::runProgram(argv, options);
}

inline TqfieldsOutcome runTqfields(const std::vector<std::string>& args) { return runTqfields(TqfieldsRun{args}); }
