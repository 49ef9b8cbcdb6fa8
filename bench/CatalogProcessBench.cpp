// Whole processes that load a catalog, measured from outside on one processor:
// `tqfields stats FILE` against programs that only parse the same file
// (expat's bare parse, and the document loads of pugixml and libxml2 when they
// are built), each a child of this process, which is pinned to one processor
// that the children inherit. wait4 gives each child's processor time (user and
// system, every thread's) and its peak resident memory.
//
// At each size from 25,000 to 400,000 fields every program runs once a round,
// in an order that changes from round to round; a round's runs are a pair and
// a figure is the median over the rounds of the ratio within each round.
// Figures (counters named fig_): the load's time over expat's bare parse and
// the load's peak memory over the file's size at 100,000 and 400,000 fields;
// the growth of the load's time and memory per field; the yardsticks' time
// over expat's bare parse at 100,000 fields. The counters load_ms_*
// and peak_mb_* of every size (medians per program) are the curves of the plot.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "CatalogBench.h"

namespace {

// What a child process used: its processor time (user and system, every
// thread's), its time on the clock from its start to its end, its peak
// resident memory.
struct Usage {
  double seconds = 0;
  double wallSeconds = 0;
  double peakBytes = 0;
};

// Runs a program with its standard output and error thrown away; stops the
// benchmark when it fails, since a figure of a failed load would be no figure.
Usage runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const double start = TqBench::wallSeconds();
  pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed\n", args[0].c_str(), args.back().c_str());
    std::abort();
  }
  const double wall = TqBench::wallSeconds() - start;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall, static_cast<double>(usage.ru_maxrss) * 1024.0};
}

// A program of the comparison: its name in the counters and its command
// without the file.
struct Program {
  std::string name;
  std::vector<std::string> command;
};

// The tqfields program measured: this build's, or the one that the environment
// variable TQ_BENCH_TQFIELDS names, to measure another build against the same
// yardsticks.
std::string tqfields() {
  const char* other = std::getenv("TQ_BENCH_TQFIELDS");
  return other && *other ? other : TQ_TQFIELDS;
}

const std::vector<Program>& programs() {
  static const std::vector<Program> list = {
      {"tqfields", {tqfields(), "stats"}},
      {"expat", {TQ_PARSE_EXPAT}},
#ifdef TQ_PARSE_PUGIXML
      {"pugixml", {TQ_PARSE_PUGIXML}},
#endif
#ifdef TQ_PARSE_LIBXML2
      {"libxml2", {TQ_PARSE_LIBXML2}},
#endif
  };
  return list;
}

// The medians of the load (tqfields) at each size, for the growth figures.
struct LoadMedians {
  double seconds = 0;
  double peakBytes = 0;
};
std::map<int, LoadMedians>& loadMedians() {
  static std::map<int, LoadMedians> medians;
  return medians;
}

std::string sizeName(int fields) { return std::to_string(fields / 1000) + "k"; }

// Every program on the catalog of state.range(0) fields, in paired rounds.
void Processes(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  const std::string& file = TqBench::Catalogs::instance().file(fields);
  const double fileBytes = TqBench::Catalogs::bytes(file);
  std::vector<std::vector<Usage>> runs(programs().size());  // runs[program][round]
  const int rounds = TqBench::roundsOr(fields <= 100000 ? 7 : 5);
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < programs().size(); ++k) {
        const std::size_t p = (k + static_cast<std::size_t>(round)) % programs().size();
        std::vector<std::string> command = programs()[p].command;
        command.push_back(file);
        runs[p].push_back(runChild(command));
      }
    }
  }
  auto medianOf = [&](std::size_t p, double Usage::*what) {
    std::vector<double> values;
    for (const Usage& usage : runs[p]) values.push_back(usage.*what);
    return TqBench::median(values);
  };
  state.counters["x_fields"] = fields;
  state.counters["file_mb"] = fileBytes / 1e6;
  state.counters["rounds"] = rounds;
  for (std::size_t p = 0; p < programs().size(); ++p) {
    const std::string& name = programs()[p].name;
    state.counters["load_ms_" + name] = medianOf(p, &Usage::seconds) * 1e3;
    state.counters["peak_mb_" + name] = medianOf(p, &Usage::peakBytes) / 1e6;
    state.counters["wall_ms_" + name] = medianOf(p, &Usage::wallSeconds) * 1e3;
    if (p == 1) continue;
    // The paired ratio to expat's bare parse, the median over the rounds.
    std::vector<double> ratios;
    for (std::size_t r = 0; r < runs[p].size(); ++r) ratios.push_back(runs[p][r].seconds / runs[1][r].seconds);
    const double ratio = TqBench::median(ratios);
    state.counters[name + "_over_expat"] = ratio;
    // The load's figures at 100,000 and 400,000 fields; the yardsticks' at
    // 100,000, to show how far a parse that builds a tree stands from the bare one.
    if (p == 0 && (fields == 100000 || fields == 400000))
      state.counters["fig_load_over_expat_" + sizeName(fields)] = ratio;
    if (p > 1 && fields == 100000) state.counters["fig_" + name + "_over_expat_100k"] = ratio;
  }
  const double peak = medianOf(0, &Usage::peakBytes);
  if (fields == 100000 || fields == 400000) state.counters["fig_peak_over_file_" + sizeName(fields)] = peak / fileBytes;
  loadMedians()[fields] = {medianOf(0, &Usage::seconds), peak};
}
BENCHMARK(Processes)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Arg(400000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

// The load's cost of one more field among many over its cost among few: the
// time (and the peak memory) that the fields from 200,000 to 400,000 add, per
// field, over what those from 25,000 to 50,000 add, per field, which leaves
// the program's start-up out of both. 1.00 is linear.
void Growth(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loadMedians().size());
  auto& m = loadMedians();
  if (!m.count(25000) || !m.count(50000) || !m.count(200000) || !m.count(400000)) return;
  auto slope = [&](double LoadMedians::*what, int from, int to) { return (m[to].*what - m[from].*what) / (to - from); };
  state.counters["fig_growth_time_400k_over_25k"] =
      slope(&LoadMedians::seconds, 200000, 400000) / slope(&LoadMedians::seconds, 25000, 50000);
  state.counters["fig_growth_memory_400k_over_25k"] =
      slope(&LoadMedians::peakBytes, 200000, 400000) / slope(&LoadMedians::peakBytes, 25000, 50000);
}
BENCHMARK(Growth)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::printf("tqfields measured: %s\n", tqfields().c_str());
  return TqBench::runBenchmarks(argc, argv,
                                {{"fig_load_over_expat_100k", "at most 1.60"},
                                 {"fig_load_over_expat_400k", "at most 1.60"},
                                 {"fig_peak_over_file_100k", "at most 3.00"},
                                 {"fig_peak_over_file_400k", "at most 3.00"},
                                 {"fig_growth_time_400k_over_25k", "linear: 1.00"},
                                 {"fig_growth_memory_400k_over_25k", "linear: 1.00"}});
}
