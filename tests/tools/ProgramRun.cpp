// Running programs from tests as a user runs them.
#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts a child with fork and exec, its standard streams joined to pipes or files, and serves all
// pipes from one poll loop until both outputs have ended; then it waits for the child and reports
// status, texts and peak memory. The argument and environment arrays are built before the fork, so
// the child has only system calls left to make. The temporary folder and file helpers serve the
// same tests.
extern char** environ;

namespace tool_test {

RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  int outPipe[2];
  int errPipe[2];
  if (argv.empty() || pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  // exec takes null-ended arrays of writable char pointers, hence the copies. Each vector of
  // strings is complete before pointers into it are taken, because growth could move the strings.
  std::vector<std::string> args(argv);
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : options.environment) env.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int inPipe[2] = {-1, -1};
  if (options.inputText) {
    std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the test
    if (pipe(inPipe) != 0) inPipe[0] = inPipe[1] = -1;
  }

  pid_t child = fork();
  if (child == 0) {
    if (options.newSession) setsid();
    if (options.addressSpaceLimit > 0) {
      const auto limit = static_cast<rlim_t>(options.addressSpaceLimit);
      const struct rlimit bytes = {limit, limit};
      setrlimit(RLIMIT_AS, &bytes);
    }
    int in = options.inputText ? inPipe[0] : open(options.input.c_str(), O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    // With a file as output nobody keeps the pipe's write end, so the parent reads end of file at
    // once and out stays empty.
    int out = options.output.empty() ? outPipe[1] : open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    if (inPipe[1] >= 0) close(inPipe[1]);
    execvpe(argp[0], argp.data(), envp.data());
    // Reached only when exec failed; 127 is also the shell's status for a command not found. _exit
    // leaves the stdio buffers copied from the test unflushed.
    _exit(127);
  }
  // While the parent held these write ends, its reads would never meet end of file and the loop
  // would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  if (inPipe[0] >= 0) close(inPipe[0]);
  // A blocking write of a long text could wait here for a program that itself waits for its output
  // to be read.
  if (inPipe[1] >= 0) fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
  // Both output pipes are read as they fill, and the input written as the
  // program takes it, so that neither side blocks the other.
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {inPipe[1], POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  std::size_t written = 0;
  int openPipes = 2;
  while (openPipes > 0) {
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].fd >= 0 && fds[2].revents) {
      const std::string& text = *options.inputText;
      // An empty text is done at the first event, so the program reads end of file straight away.
      bool done = written == text.size() || !(fds[2].revents & POLLOUT);
      if (!done) {
        ssize_t n = write(fds[2].fd, text.data() + written, text.size() - written);
        if (n > 0)
          written += static_cast<std::size_t>(n);
        else if (errno != EAGAIN && errno != EINTR)
          done = true;  // the program closed its input
        done = done || written == text.size();
      }
      if (done) {
        close(fds[2].fd);
        fds[2].fd = -1;  // poll passes over a negative descriptor
      }
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {}
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.peakKilobytes = usage.ru_maxrss;
  return result;
}

std::string tqfieldsPath() { return std::string(TQ_BUILD_BIN_DIR) + "/tqfields"; }

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp fills in the six X in place. On failure path_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tool_test
