// Loading a large generated catalog, measured against the XML parser's own
// parse of the same file (the whole file in one call, handlers that do
// nothing), and the growth of the load with the number of fields.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/StringUtil.h>
#include "ConsoleOutput.h"

namespace {

// A catalog of `fields` fields in `categories` categories, each field naming three.
std::string makeCatalog(int fields, int categories) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FieldCatalog>\n  <Torquel>\n    <Fields>\n";
  xml.reserve(static_cast<std::size_t>(fields) * 420);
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

struct Fixture {
  std::string folder;
  std::map<int, std::string> files;  // by number of fields

  Fixture() {
    char pattern[] = "/tmp/tq_bench_catalog_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
  }
  ~Fixture() {
    for (auto& [n, path] : files) std::remove(path.c_str());
    rmdir(folder.c_str());
  }
  const std::string& file(int fields) {
    auto it = files.find(fields);
    if (it != files.end()) return it->second;
    std::string path = folder + "/catalog" + std::to_string(fields) + ".fdc";
    std::string xml = makeCatalog(fields, fields / 100);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(xml.data(), 1, xml.size(), out) != xml.size()) std::abort();
    std::fclose(out);
    return files.emplace(fields, path).first->second;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void XMLCALL onStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onText(void*, const XML_Char*, int) {}

// The parser alone: the file read into its buffer and parsed in one call.
void BM_ExpatParse(benchmark::State& state) {
  const std::string& path = fixture().file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    int fd = open(path.c_str(), O_RDONLY);
    struct stat info {};
    fstat(fd, &info);
    void* buffer = XML_GetBuffer(parser, static_cast<int>(info.st_size));
    std::size_t have = 0;
    while (have < static_cast<std::size_t>(info.st_size)) {
      ssize_t n = read(fd, static_cast<char*>(buffer) + have, static_cast<std::size_t>(info.st_size) - have);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
    }
    close(fd);
    if (XML_ParseBuffer(parser, static_cast<int>(have), XML_TRUE) != XML_STATUS_OK) state.SkipWithError("parse");
    XML_ParserFree(parser);
  }
}

// The catalog's own load into an empty catalog: the parse, the records, the
// categorisation and the release of the parsed tree. Destroying the catalog
// afterwards is not part of the load and is not timed.
void BM_CatalogLoad(benchmark::State& state) {
  std::wstring path = TqUt::fromUtf8(fixture().file(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto catalog = std::make_unique<CTqFdUiFieldCatalog>();
    if (!catalog->Load(path.c_str()) || catalog->GetFieldCount() != state.range(0)) state.SkipWithError("load");
    benchmark::DoNotOptimize(catalog->GetCategoryAt(0));
    state.PauseTiming();
    catalog.reset();
    state.ResumeTiming();
  }
  state.counters["fields"] = static_cast<double>(state.range(0));
}

// Each measurement is repeated and the fastest repetition counts: the machine's
// other work only ever adds time.
double fastest(const std::vector<double>& times) {
  double best = times.empty() ? 0.0 : times[0];
  for (double t : times) best = t < best ? t : best;
  return best;
}

BENCHMARK(BM_ExpatParse)
    ->Arg(100000)
    ->Iterations(3)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogLoad)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(3)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMillisecond);

// Keeps the measured times so that the ratios can be printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(consoleOutputOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred)
        seconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime() / 1e3;  // ms
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of the parser and of the loads take turns in random order, so
  // that a change in the machine's load over the run weighs on both alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& s = reporter.seconds;
  auto get = [&](const char* name) { return s.count(name) ? s[name] : 0.0; };
  double expat = get("BM_ExpatParse/100000");
  double load = get("BM_CatalogLoad/100000");
  if (expat > 0 && load > 0)
    std::printf("\ncatalog load / parser alone, 100000 fields in 1000 categories: %.2f (limit 2.00)\n", load / expat);
  double small = get("BM_CatalogLoad/25000");
  double middle = get("BM_CatalogLoad/50000");
  if (small > 0 && middle > 0 && load > 0)
    std::printf("growth of the load per field, 25000 -> 50000 -> 100000 fields: 1.00 -> %.2f -> %.2f (linear: 1.00)\n",
                (middle / 50000) / (small / 25000), (load / 100000) / (small / 25000));
  benchmark::Shutdown();
  return 0;
}
