// tqfields lint against the catalog's own load of the same file, run as a user
// runs them: the built program, once as `tqfields stats FILE` (which loads the
// file into a catalog) and once as `tqfields lint FILE`, each in a process of
// its own, so that the peak memory of each is the system's count for it.
// Printed: the ratio of lint to the load, in time on a large catalog and in
// peak memory on catalogs that hold one 100 MB text. The two programs take
// turns in paired rounds, and a ratio is the median over the rounds of the
// ratio within each, on one processor (this process pins itself to one and
// its children inherit it). Another build of the program can be named as the
// only argument, to compare builds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CatalogGenerator.h"
#include "Median.h"
#include "Processors.h"

namespace {

constexpr int kTimeRounds = 7;
constexpr int kMemoryRounds = 3;  // peak memory hardly varies from run to run
constexpr double kLimit = 3.0;    // "within a few times the load"

struct Cost {
  double seconds = 0;
  long peakKilobytes = 0;
};

// Runs the program with the arguments, its output thrown away; the wall time
// and the peak resident memory of the process.
std::string gProgram = TQ_TQFIELDS;

Cost runOnce(const std::vector<std::string>& args) {
  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  std::string program = gProgram;
  argv.push_back(program.data());
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);  // what this program printed is not the child's to print again
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    std::fprintf(stderr, "bench_lint: %s %s failed\n", args[0].c_str(), args[1].c_str());
    std::exit(1);
  }
  Cost cost;
  cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.peakKilobytes = usage.ru_maxrss;
  return cost;
}

// Lint against the load of the same file, in paired rounds: the medians of
// each program's cost and of the ratio within a round, lint over load.
struct Paired {
  Cost load;
  Cost lint;
  double timeRatio = 0;
  double memoryRatio = 0;
};

Paired paired(const std::string& path, int rounds) {
  std::vector<double> loadSeconds, lintSeconds, loadPeak, lintPeak, timeRatios, memoryRatios;
  for (int round = 0; round < rounds; ++round) {
    // Which one goes first changes from round to round.
    Cost first = runOnce({round % 2 ? "lint" : "stats", path});
    Cost second = runOnce({round % 2 ? "stats" : "lint", path});
    const Cost& load = round % 2 ? second : first;
    const Cost& lint = round % 2 ? first : second;
    loadSeconds.push_back(load.seconds);
    lintSeconds.push_back(lint.seconds);
    loadPeak.push_back(static_cast<double>(load.peakKilobytes));
    lintPeak.push_back(static_cast<double>(lint.peakKilobytes));
    timeRatios.push_back(lint.seconds / load.seconds);
    memoryRatios.push_back(static_cast<double>(lint.peakKilobytes) / static_cast<double>(load.peakKilobytes));
  }
  Paired result;
  result.load = {TqBench::median(loadSeconds), static_cast<long>(TqBench::median(loadPeak))};
  result.lint = {TqBench::median(lintSeconds), static_cast<long>(TqBench::median(lintPeak))};
  result.timeRatio = TqBench::median(timeRatios);
  result.memoryRatio = TqBench::median(memoryRatios);
  return result;
}

// A catalog written piece by piece, so that this program stays small.
class CatalogFile {
public:
  explicit CatalogFile(const std::string& path) : path_(path), out_(std::fopen(path.c_str(), "wb")) {
    if (!out_) std::abort();
  }
  CatalogFile(const CatalogFile&) = delete;
  CatalogFile& operator=(const CatalogFile&) = delete;
  ~CatalogFile() {
    if (out_) std::fclose(out_);
  }
  CatalogFile& operator<<(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) std::abort();
    return *this;
  }
  // `count` copies of a piece.
  CatalogFile& repeat(const std::string& piece, std::size_t count) {
    std::string block;
    for (int i = 0; i < 4096; ++i) block += piece;
    for (; count >= 4096; count -= 4096) *this << block;
    for (; count > 0; --count) *this << piece;
    return *this;
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::FILE* out_;
};

constexpr std::size_t kHuge = 100 * 1000 * 1000;

struct HugeText {
  const char* what;
  std::function<void(CatalogFile&)> write;
};

const HugeText kHugeTexts[] = {
    {"a field name",
     [](CatalogFile& f) {
       f << "<FieldCatalog><Torquel><Fields><Field fieldId=\"1\" name=\"";
       f.repeat("n", kHuge) << "\"/><Field fieldId=\"2\" name=\"x\"/></Fields></Torquel></FieldCatalog>\n";
     }},
    {"a misspelt attribute",
     [](CatalogFile& f) {
       f << "<FieldCatalog><Torquel><Fields><Field fieldId=\"1\" fieldFromat=\"";
       f.repeat("%", kHuge) << "\"/></Fields></Torquel></FieldCatalog>\n";
     }},
    {"a category list of 50,000,000 names",
     [](CatalogFile& f) {
       f << "<FieldCatalog><Torquel><Categories><Category name=\"a\"/></Categories><Fields><Field fieldId=\"1\">"
            "<FieldCategories>";
       f.repeat("a;", kHuge / 2) << "</FieldCategories></Field></Fields></Torquel></FieldCatalog>\n";
     }},
    {"a unit type list of unknown words",
     [](CatalogFile& f) {
       f << "<FieldCatalog><Torquel><Units><Unit name=\"u\" unitType=\"";
       f.repeat("Lenght,", kHuge / 7) << "\"/></Units></Torquel></FieldCatalog>\n";
     }},
    {"a display name",
     [](CatalogFile& f) {
       f << "<FieldCatalog><Torquel><Fields><Field fieldId=\"1\"><DisplayName resId=\"x\">";
       f.repeat("d", kHuge) << "</DisplayName></Field></Fields></Torquel></FieldCatalog>\n";
     }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gProgram = argv[1];
  TqBench::printProcessors(TqBench::pinToOneProcessor());
  char pattern[] = "/tmp/tq_bench_lint_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  bool withinLimits = true;

  {
    const std::string path = folder + "/large.fdc";
    if (!TqBench::writeCatalogFile(path, 50000, TqBench::kCatalogSeed)) return 1;
    const Paired costs = paired(path, kTimeRounds);
    withinLimits = withinLimits && costs.timeRatio <= kLimit;
    std::printf("lint / load, time, 50000 fields in 500 categories: %.2f (%.3f s / %.3f s; limit %.2f)\n",
                costs.timeRatio, costs.lint.seconds, costs.load.seconds, kLimit);
    std::remove(path.c_str());
  }
  for (const HugeText& huge : kHugeTexts) {
    const std::string path = folder + "/huge.fdc";
    {
      CatalogFile file(path);
      huge.write(file);
    }
    const Paired costs = paired(path, kMemoryRounds);
    withinLimits = withinLimits && costs.memoryRatio <= kLimit;
    std::printf("lint / load, peak memory, one 100 MB text (%s): %.2f (%ld MB / %ld MB; limit %.2f)\n", huge.what,
                costs.memoryRatio, costs.lint.peakKilobytes / 1024, costs.load.peakKilobytes / 1024, kLimit);
    std::remove(path.c_str());
  }
  rmdir(folder.c_str());
  return withinLimits ? 0 : 1;
}
