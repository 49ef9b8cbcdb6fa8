// tqfields edit started as a user starts it: the real program on a
// pseudo-terminal of 80 by 24 (TERM=xterm), timed from the start of its
// process to its first full screen (the help line at the bottom of the screen
// drawn, after the field's rows), then quit with Ctrl-Q and waited for. The
// code is read from a file (tqfields edit --file), since a code of 10,000
// sub-fields is longer than a command line may be. Fields are varied: text
// runs of different lengths between sub-fields of several kinds and formats,
// some nested. The figure is the median of paired runs, the two sizes started
// alternately, reported as a user counter named fig_*; whatever a process
// start costs at any size (loading the program and its libraries, the library
// and its catalog, curses) is in both times.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EditorBenchSupport.h"
#include "Median.h"

namespace {

constexpr int kSmall = 100;
constexpr int kLarge = 10000;
constexpr int kRounds = 11;
constexpr int kRows = 24;
constexpr int kColumns = 80;
// The end of the help line, which the editor draws below the field's rows.
const std::string kScreenDrawn = "^Q quit";
constexpr int kTimeoutMs = 20000;

// A varied code in UTF-8 (its characters are all ASCII).
std::string variedCode(int subFields, unsigned seed) {
  const std::wstring wide = TqBench::variedCode(subFields, seed);
  return std::string(wide.begin(), wide.end());
}

std::string gProgram;  // the tqfields to start

// A code written to a file of its own that goes when the benchmark ends.
struct CodeFile {
  std::string path;
  explicit CodeFile(const std::string& code) {
    char name[] = "/tmp/tq-edit-startup-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary) << code << '\n';
  }
  ~CodeFile() {
    if (!path.empty()) unlink(path.c_str());
  }
  CodeFile(const CodeFile&) = delete;
  CodeFile& operator=(const CodeFile&) = delete;
};

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads what the program writes on the terminal until `marker` has come (true)
// or the program closed it or the deadline passed (false).
bool readUntil(int terminal, const std::string& marker, std::string& seen, Clock::time_point deadline) {
  char buffer[65536];
  for (;;) {
    if (seen.find(marker) != std::string::npos) return true;
    pollfd ready{terminal, POLLIN, 0};
    const int n = poll(&ready, 1, millisecondsUntil(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    const ssize_t got = read(terminal, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
}

// One start of the editor on the code of `file`: the seconds from before the
// process starts to its first full screen; negative when it did not get there
// or did not end well after Ctrl-Q.
double startOnce(const CodeFile& file) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int terminal = -1;
  const auto start = Clock::now();
  const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
      dup2(quiet, STDIN_FILENO);
      dup2(quiet, STDOUT_FILENO);  // the code printed on quit
    }
    execl(gProgram.c_str(), gProgram.c_str(), "edit", "--file", file.path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  const auto deadline = start + std::chrono::milliseconds(kTimeoutMs);
  const bool drawn = readUntil(terminal, kScreenDrawn, seen, deadline);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (drawn && write(terminal, "\x11", 1) == 1) {  // Ctrl-Q
    // The terminal is read on until the program closes it, so that it never waits on a full one.
    std::string rest;
    readUntil(terminal, std::string(1, '\0'), rest, deadline);
  }
  int status = 0;
  if (!drawn) kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  close(terminal);
  if (!drawn || !ended) {
    std::fprintf(stderr, "tqfields edit did not %s\n", drawn ? "end well after Ctrl-Q" : "draw its first screen");
    return -1;
  }
  return seconds;
}

using TqBench::median;

TqBench::Processors gProcessors;
TqBench::Figures gFigures;

void Figures(benchmark::State& state) {
  for (auto _ : state) {
    const CodeFile smallFile(variedCode(kSmall, 11));
    const CodeFile largeFile(variedCode(kLarge, 13));
    if (smallFile.path.empty() || largeFile.path.empty()) {
      state.SkipWithError("cannot write the codes' files");
      return;
    }
    std::vector<double> ratios, smalls, larges;
    startOnce(smallFile);  // warm: the program and its libraries in the page cache
    startOnce(largeFile);
    for (int r = 0; r < kRounds; ++r) {
      const bool smallFirst = r % 2 == 0;
      double s = smallFirst ? startOnce(smallFile) : 0;
      const double l = startOnce(largeFile);
      if (!smallFirst) s = startOnce(smallFile);
      if (s <= 0 || l <= 0) {
        state.SkipWithError("tqfields edit did not start or end well");
        return;
      }
      smalls.push_back(s);
      larges.push_back(l);
      ratios.push_back(l / s);
    }
    state.counters["fig_editor_process_startup_10k_over_100"] = median(ratios);
    state.counters["process_startup_ms_100"] = median(smalls) * 1e3;
    state.counters["process_startup_ms_10k"] = median(larges) * 1e3;
    state.counters["processors"] = gProcessors.count;
    TqBench::keepFigures(state, gFigures);
  }
}

BENCHMARK(Figures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bool console = TqBench::consoleOutput(argc, argv);
  benchmark::Initialize(&argc, argv);
  // tqfields stands beside this program in the build's bin folder; TQ_BENCH_TQFIELDS
  // names another build of it, for figures before and after a change.
  std::string self = argv[0];
  const std::size_t slash = self.rfind('/');
  gProgram = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/tqfields";
  if (const char* other = std::getenv("TQ_BENCH_TQFIELDS"); other && *other) gProgram = other;
  if (access(gProgram.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], gProgram.c_str(), std::strerror(errno));
    return 1;
  }
  // One processor for this program and the editors it starts.
  gProcessors = TqBench::measureOnOneProcessor(console);
  benchmark::RunSpecifiedBenchmarks();
  const TqBench::Figures& f = gFigures;
  auto at = [&f](const char* name) { return TqBench::figureOf(f, name); };
  if (console && !f.empty()) {
    std::printf("\n%s\nmedian of %d paired runs, varied fields of %d and %d sub-fields, a terminal of %d by %d\n",
                gProgram.c_str(), kRounds, kSmall, kLarge, kColumns, kRows);
    std::printf(
        "tqfields edit from its start to its first full screen: %.2f ms at %d, %.2f ms at %d: %.2fx (target at most "
        "2)\n",
        at("process_startup_ms_100"), kSmall, at("process_startup_ms_10k"), kLarge,
        at("fig_editor_process_startup_10k_over_100"));
  }
  benchmark::Shutdown();
  return 0;
}
