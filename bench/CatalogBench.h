// What the catalog benchmarks share: generated catalog files of any size, the
// clocks, medians of paired measurements, and a main that pins the process to
// one processor and prints the figures after the tables.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CatalogGenerator.h"
#include "ConsoleOutput.h"
#include "Median.h"
#include "Processors.h"

namespace TqBench {

// Generated catalog files in a folder of their own, made on first use and
// removed at exit.
class Catalogs {
public:
  static Catalogs& instance() {
    static Catalogs catalogs;
    return catalogs;
  }
  Catalogs(const Catalogs&) = delete;
  Catalogs& operator=(const Catalogs&) = delete;

  // The file of a catalog of that many fields.
  const std::string& file(int fields) {
    auto it = files_.find(fields);
    if (it != files_.end()) return it->second;
    std::string path = folder_ + "/catalog" + std::to_string(fields) + ".fdc";
    if (!writeCatalogFile(path, fields, kCatalogSeed)) std::abort();
    return files_.emplace(fields, path).first->second;
  }
  static double bytes(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : 0.0;
  }

private:
  Catalogs() {
    char pattern[] = "/tmp/tq_bench_catalog_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder_ = pattern;
  }
  ~Catalogs() {
    for (auto& [fields, path] : files_) std::remove(path.c_str());
    ::rmdir(folder_.c_str());
  }
  std::string folder_;
  std::map<int, std::string> files_;
};

// The time on the clock in seconds.
inline double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor time of this process so far, every thread's, user and system
// (page faults included), in seconds. On one processor it is the time the
// process ran; unlike the time on the clock, it leaves out the turns that
// other programs took on that processor.
inline double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs each of `steps` once per round, in an order that changes from round to
// round, and returns every round's measurement of each step (result[step][round]).
// A round's measurements of two steps are a pair: they ran next to each other,
// under the same load of the machine, so that the ratio of a pair is steadier
// than the ratio of two separate medians. Each step starts after what the steps
// before it freed has gone back to the system, so that none runs on memory
// that another one left behind: a large buffer taken from such memory costs no
// page faults, one from fresh memory costs them, as it does in a process of
// its own.
template <class Step>
std::vector<std::vector<double>> pairedRounds(int rounds, const std::vector<Step>& steps) {
  std::vector<std::vector<double>> measured(steps.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      std::size_t i = (k + static_cast<std::size_t>(round)) % steps.size();
      malloc_trim(0);
      measured[i].push_back(steps[i]());
    }
  }
  return measured;
}

// How many paired rounds a benchmark takes: the environment variable
// TQ_BENCH_ROUNDS when it is set to a positive number (fewer than five only
// for a quick look), otherwise `usual`.
inline int roundsOr(int usual) {
  if (const char* text = std::getenv("TQ_BENCH_ROUNDS")) {
    int rounds = std::atoi(text);
    if (rounds > 0) return rounds;
  }
  return usual;
}

// The console's report, and after it every figure of the run (the counters
// whose names start with fig_) with its limit where one is known.
class FigureReporter : public benchmark::ConsoleReporter {
public:
  explicit FigureReporter(std::map<std::string, std::string> limits)
      : ConsoleReporter(consoleOutputOptions()), limits_(std::move(limits)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      for (const auto& [name, counter] : run.counters)
        if (name.rfind("fig_", 0) == 0) figures_.emplace_back(name, counter.value);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (figures_.empty()) return;
    std::printf("\nfigures:\n");
    for (const auto& [name, value] : figures_) {
      auto limit = limits_.find(name);
      std::printf("  %-40s %7.2f%s\n", name.c_str(), value,
                  limit == limits_.end() ? "" : ("   (" + limit->second + ")").c_str());
    }
  }

private:
  std::map<std::string, std::string> limits_;
  std::vector<std::pair<std::string, double>> figures_;
};

// Pins the process to one processor, prints which processors it may use,
// runs the benchmarks (colours only on a terminal) and prints the figures with
// their limits at the end. The JSON output's context names the processors too.
inline int runBenchmarks(int argc, char** argv, std::map<std::string, std::string> limits) {
  const Processors processors = pinToOneProcessor();
  printProcessors(processors);
  benchmark::AddCustomContext("processors_allowed", processors.allowed);
  benchmark::AddCustomContext("processors_allowed_count", std::to_string(processors.count));
  benchmark::AddCustomContext("measured_on_processor",
                              processors.pinned >= 0 ? std::to_string(processors.pinned) : "none");
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter(std::move(limits));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace TqBench
