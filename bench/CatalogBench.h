// What the catalog benchmarks share: generated catalog files of any size, the
// time on the clock, the fastest of repeated measurements,
// and a main that prints the figures after the tables.
#pragma once

#include <benchmark/benchmark.h>
#include <expat.h>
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

#include "ConsoleOutput.h"

namespace TqBench {

// A catalog of `fields` fields in fields / 100 categories, each field naming three.
inline std::string makeCatalog(int fields) {
  const int categories = fields / 100 > 0 ? fields / 100 : 1;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FieldCatalog>\n  <Torquel>\n    <Fields>\n";
  xml.reserve(static_cast<std::size_t>(fields) * 380 + static_cast<std::size_t>(categories) * 100 + 128);
  for (int i = 0; i < fields; ++i) {
    std::string id = std::to_string(100000 + i);
    xml += "      <Field fieldId=\"" + id + "\" name=\"Field" + id +
           "\" evalId=\"TqDate\" fieldFormatType=\"Date\" "
           "fieldFormat=\"M/d/yyyy\">\n";
    xml += "        <DisplayName>Generated field " + id + "</DisplayName>\n";
    xml += "        <FieldCode>\\TqDate \\f \"M/d/yyyy\"</FieldCode>\n";
    xml += "        <FieldCategories>Category" + std::to_string(i % categories) + "; Category" +
           std::to_string((i * 7 + 1) % categories) + ", Category" + std::to_string((i * 13 + 2) % categories) +
           "</FieldCategories>\n";
    xml += "        <OptionDialog class=\"TqFdDateOptionsDlg\"/>\n      </Field>\n";
  }
  xml += "    </Fields>\n    <Categories>\n";
  for (int c = 0; c < categories; ++c) {
    std::string id = std::to_string(c);
    xml += "      <Category catId=\"" + id + "\" name=\"Category" + id + "\"><DisplayName>Category " + id +
           "</DisplayName></Category>\n";
  }
  xml += "    </Categories>\n  </Torquel>\n</FieldCatalog>\n";
  return xml;
}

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
    std::string xml = makeCatalog(fields);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(xml.data(), 1, xml.size(), out) != xml.size()) std::abort();
    std::fclose(out);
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

inline void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) {}
inline void XMLCALL ignoreEnd(void*, const XML_Char*) {}
inline void XMLCALL ignoreText(void*, const XML_Char*, int) {}

// The bare parse that the figures compare with: the whole file read into the
// parser's buffer and parsed in one call, with handlers that do nothing. False
// when the file cannot be read or parsed.
inline bool expatBareParse(const char* path) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, ignoreStart, ignoreEnd);
  XML_SetCharacterDataHandler(parser, ignoreText);
  int fd = open(path, O_RDONLY);
  struct stat info {};
  bool parsed = false;
  if (fd >= 0 && fstat(fd, &info) == 0) {
    void* buffer = XML_GetBuffer(parser, static_cast<int>(info.st_size));
    std::size_t have = 0;
    while (buffer && have < static_cast<std::size_t>(info.st_size)) {
      ssize_t n = read(fd, static_cast<char*>(buffer) + have, static_cast<std::size_t>(info.st_size) - have);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    parsed = buffer && XML_ParseBuffer(parser, static_cast<int>(have), XML_TRUE) == XML_STATUS_OK;
  }
  if (fd >= 0) close(fd);
  XML_ParserFree(parser);
  return parsed;
}

// The time on the clock in seconds. The load reads a large catalog's records
// and builds its lookup indexes on further threads, so that the processor time
// of the calling thread would leave part of it out; the steps that a figure
// pairs are both timed so, and the fastest of several turns leaves out most
// of what other work on the machine adds.
inline double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs each of `steps` once per round, in an order that changes from round to
// round, and returns the fastest time of each: the machine's other work only
// ever adds time, and taking turns spreads a change in it over all steps. Each
// step starts after what the steps before it freed has gone back to the
// system, so that none runs on memory that another one left behind: a large
// buffer taken from such memory costs no page faults, one from fresh memory
// costs them, as it does in a process of its own.
template <class Step>
std::vector<double> fastestOf(int rounds, const std::vector<Step>& steps) {
  std::vector<double> best(steps.size(), 0.0);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      std::size_t i = (k + static_cast<std::size_t>(round)) % steps.size();
      malloc_trim(0);
      double seconds = steps[i]();
      if (round == 0 || seconds < best[i]) best[i] = seconds;
    }
  }
  return best;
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

// Runs the benchmarks (colours only on a terminal) and prints the figures with
// their limits at the end.
inline int runBenchmarks(int argc, char** argv, std::map<std::string, std::string> limits) {
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter(std::move(limits));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace TqBench
