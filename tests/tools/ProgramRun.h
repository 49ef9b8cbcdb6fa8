// Running programs from tests as a user runs them: with their arguments, an
// environment, standard input from a file or a pipe, optionally without a
// controlling terminal, and their output and exit status collected.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tool_test {

struct RunOptions {
  std::vector<std::string> environment;  // NAME=value entries added to the test's own
  std::string input = "/dev/null";       // the file standard input reads
  std::optional<std::string> inputText;  // else a text written to standard input through a pipe
  bool newSession = false;               // run in a session of its own, without a controlling terminal
  std::string output;                    // a file that takes standard output; empty: it is collected
  long long addressSpaceLimit = 0;       // bytes of address space the program may take (RLIMIT_AS); 0: no limit
};

struct RunResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the program's peak resident memory (wait4's ru_maxrss)
};

// Runs the program (found on PATH when it has no slash) and waits for it.
RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The built tqfields program.
std::string tqfieldsPath();

// A folder of its own under the temporary folder, removed with everything in it.
class TempFolder {
public:
  explicit TempFolder(const std::string& prefix);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// The whole text of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

}  // namespace tool_test
