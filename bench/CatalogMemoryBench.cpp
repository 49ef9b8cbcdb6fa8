// The whole process that loads a catalog, measured from outside: `tqfields
// stats FILE` runs as a child and its peak resident memory and processor time
// come from wait4, its time on the clock from its start to its end. Paired
// runs in the same benchmark give the baselines: the same program on a catalog
// of one field for the start-up footprint, and a child that only parses the
// file with the XML parser for the time.
//
// Figures (counters named fig_): peak memory over the file's size, the whole
// process from 100,000 fields on and the memory above the start-up footprint
// below; the growth of that memory, and of the processor time, per field from
// 25,000 to 400,000 fields; the load's time on the clock over the bare
// parse's, both whole processes.
#include <expat.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CatalogBench.h"

namespace {

// What a child process used: its peak resident memory, its processor time
// (every thread's) and its time on the clock, from its start to its end.
struct Usage {
  double peakBytes = 0;
  double seconds = 0;
  double wallSeconds = 0;
};

// Runs a program with its standard output and error thrown away.
Usage runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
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
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::abort();
  }
  const double wall = TqBench::wallSeconds() - start;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {static_cast<double>(usage.ru_maxrss) * 1024.0, seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

// The smallest of each figure over a few runs of each program, taking turns.
std::vector<Usage> leastOf(int rounds, const std::vector<std::vector<std::string>>& programs) {
  std::vector<Usage> least(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < programs.size(); ++k) {
      std::size_t i = (k + static_cast<std::size_t>(round)) % programs.size();
      Usage usage = runChild(programs[i]);
      if (round == 0 || usage.peakBytes < least[i].peakBytes) least[i].peakBytes = usage.peakBytes;
      if (round == 0 || usage.seconds < least[i].seconds) least[i].seconds = usage.seconds;
      if (round == 0 || usage.wallSeconds < least[i].wallSeconds) least[i].wallSeconds = usage.wallSeconds;
    }
  }
  return least;
}

std::string self;  // this program, which also serves as the bare parse's child

std::vector<std::string> stats(const std::string& file) { return {TQ_TQFIELDS, "stats", file}; }

// Peak memory of loads of 25,000 to 400,000 fields beside the start-up footprint.
void PeakMemory(benchmark::State& state) {
  const std::vector<int> sizes = {25000, 50000, 100000, 200000, 400000};
  std::vector<std::vector<std::string>> programs = {stats(TqBench::Catalogs::instance().file(1))};
  for (int fields : sizes) programs.push_back(stats(TqBench::Catalogs::instance().file(fields)));
  std::vector<Usage> least;
  for (auto _ : state) least = leastOf(3, programs);
  const double startup = least[0].peakBytes;
  state.counters["startup_mb"] = startup / 1e6;
  double firstPerField = 0;
  double firstSecondsPerField = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const double file = TqBench::Catalogs::bytes(TqBench::Catalogs::instance().file(sizes[i]));
    const double peak = least[i + 1].peakBytes;
    const std::string k = std::to_string(sizes[i] / 1000) + "k";
    state.counters["file_mb_" + k] = file / 1e6;
    state.counters["peak_mb_" + k] = peak / 1e6;
    if (sizes[i] >= 100000)
      state.counters["fig_peak_over_file_" + k] = peak / file;
    else
      state.counters["fig_above_startup_over_file_" + k] = (peak - startup) / file;
    const double perField = (peak - startup) / sizes[i];
    // The processor time of the whole program per field, above that of the
    // one-field run: every process starts with fresh memory, whatever its size.
    const double secondsPerField = (least[i + 1].seconds - least[0].seconds) / sizes[i];
    state.counters["process_ms_" + k] = least[i + 1].seconds * 1e3;
    if (i == 0) {
      firstPerField = perField;
      firstSecondsPerField = secondsPerField;
    }
    if (sizes[i] == 400000) {
      state.counters["fig_growth_memory_400k_over_25k"] = perField / firstPerField;
      state.counters["fig_growth_process_time_400k_over_25k"] = secondsPerField / firstSecondsPerField;
    }
  }
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole program's load of 100,000 fields against a whole program that only
// parses the same file, each from its start to its end on the clock: the load
// reads records and builds indexes on further threads, whose processor time
// adds to the program's without lengthening it.
void ProcessLoadOverExpat(benchmark::State& state) {
  const std::string& file = TqBench::Catalogs::instance().file(100000);
  std::vector<Usage> least;
  for (auto _ : state) least = leastOf(5, {{self, "--expat-parse", file}, stats(file)});
  state.counters["expat_process_ms"] = least[0].wallSeconds * 1e3;
  state.counters["load_process_ms"] = least[1].wallSeconds * 1e3;
  state.counters["load_process_cpu_ms"] = least[1].seconds * 1e3;
  state.counters["fig_process_load_over_expat"] = least[1].wallSeconds / least[0].wallSeconds;
}
BENCHMARK(ProcessLoadOverExpat)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The bare parse as a process of its own.
  if (argc == 3 && std::strcmp(argv[1], "--expat-parse") == 0) return TqBench::expatBareParse(argv[2]) ? 0 : 1;
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return 1;
  self.assign(path, static_cast<std::size_t>(n));
  return TqBench::runBenchmarks(argc, argv,
                                {{"fig_peak_over_file_100k", "at most 4.00"},
                                 {"fig_peak_over_file_200k", "at most 4.00"},
                                 {"fig_peak_over_file_400k", "at most 4.00"},
                                 {"fig_above_startup_over_file_25k", "at most 4.00"},
                                 {"fig_above_startup_over_file_50k", "at most 4.00"},
                                 {"fig_growth_memory_400k_over_25k", "linear: 1.00"},
                                 {"fig_growth_process_time_400k_over_25k", "linear: 1.00"},
                                 {"fig_process_load_over_expat", "at most 1.30"}});
}
