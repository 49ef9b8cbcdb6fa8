// Loading a large generated catalog, measured in the same run against the XML
// parser's own bare parse of the same file (the whole file read into the
// parser's buffer and parsed in one call, handlers that do nothing), beside
// the document loads of pugixml and libxml2 as further yardsticks, and the
// growth of the load from 25,000 to 400,000 fields.
//
// Each figure is a ratio of the fastest processor times of paired steps that
// take turns in the same benchmark; the figures are the user counters whose
// names start with fig_.
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifdef TQ_BENCH_PUGIXML
#include <pugixml.hpp>
#endif
#ifdef TQ_BENCH_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/StringUtil.h>
#include "CatalogBench.h"

namespace {

using Step = std::function<double()>;

constexpr int kFields = 100000;

void XMLCALL onStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onText(void*, const XML_Char*, int) {}

// The parser alone: the file read into its buffer and parsed in one call.
double expatParse(const std::string& path) {
  double start = TqBench::threadSeconds();
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  int fd = open(path.c_str(), O_RDONLY);
  struct stat info {};
  fstat(fd, &info);
  void* buffer = XML_GetBuffer(parser, static_cast<int>(info.st_size));
  std::size_t have = 0;
  while (buffer && have < static_cast<std::size_t>(info.st_size)) {
    ssize_t n = read(fd, static_cast<char*>(buffer) + have, static_cast<std::size_t>(info.st_size) - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  close(fd);
  if (XML_ParseBuffer(parser, static_cast<int>(have), XML_TRUE) != XML_STATUS_OK) std::abort();
  XML_ParserFree(parser);
  return TqBench::threadSeconds() - start;
}

// The catalog's own load into an empty catalog: the parse, the records, the
// categorisation and the release of the parsed tree. Destroying the catalog
// afterwards is not part of the load and is not timed.
double catalogLoad(const std::string& path, int fields) {
  std::wstring wide = TqUt::fromUtf8(path);
  auto catalog = std::make_unique<CTqFdUiFieldCatalog>();
  double start = TqBench::threadSeconds();
  bool loaded = catalog->Load(wide.c_str());
  double seconds = TqBench::threadSeconds() - start;
  if (!loaded || catalog->GetFieldCount() != fields) std::abort();
  return seconds;
}

// The load against the parser's bare parse of the same file.
void LoadOverExpat(benchmark::State& state) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  std::vector<double> best;
  for (auto _ : state)
    best = TqBench::fastestOf(
        7, std::vector<Step>{[&] { return expatParse(path); }, [&] { return catalogLoad(path, kFields); }});
  state.counters["expat_ms"] = best[0] * 1e3;
  state.counters["load_ms"] = best[1] * 1e3;
  state.counters["fig_load_over_expat"] = best[1] / best[0];
}
BENCHMARK(LoadOverExpat)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TQ_BENCH_PUGIXML
double pugixmlLoad(const std::string& path) {
  double start = TqBench::threadSeconds();
  auto doc = std::make_unique<pugi::xml_document>();
  if (!doc->load_file(path.c_str())) std::abort();
  double seconds = TqBench::threadSeconds() - start;
  benchmark::DoNotOptimize(doc->first_child());
  return seconds;
}

// pugixml's document load of the same file against the bare parse.
void PugixmlOverExpat(benchmark::State& state) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  std::vector<double> best;
  for (auto _ : state)
    best =
        TqBench::fastestOf(7, std::vector<Step>{[&] { return expatParse(path); }, [&] { return pugixmlLoad(path); }});
  state.counters["expat_ms"] = best[0] * 1e3;
  state.counters["pugixml_ms"] = best[1] * 1e3;
  state.counters["fig_pugixml_over_expat"] = best[1] / best[0];
}
BENCHMARK(PugixmlOverExpat)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef TQ_BENCH_LIBXML2
double libxml2Load(const std::string& path) {
  double start = TqBench::threadSeconds();
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
  double seconds = TqBench::threadSeconds() - start;
  if (!doc) std::abort();
  xmlFreeDoc(doc);
  return seconds;
}

// libxml2's document load of the same file against the bare parse.
void Libxml2OverExpat(benchmark::State& state) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  std::vector<double> best;
  for (auto _ : state)
    best =
        TqBench::fastestOf(7, std::vector<Step>{[&] { return expatParse(path); }, [&] { return libxml2Load(path); }});
  state.counters["expat_ms"] = best[0] * 1e3;
  state.counters["libxml2_ms"] = best[1] * 1e3;
  state.counters["fig_libxml2_over_expat"] = best[1] / best[0];
}
BENCHMARK(Libxml2OverExpat)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

// The load of 25,000 to 400,000 fields: the time per field at each size over
// the time per field at 25,000 (1.00 is linear).
void LoadGrowth(benchmark::State& state) {
  const std::vector<int> sizes = {25000, 50000, 100000, 200000, 400000};
  std::vector<Step> steps;
  for (int fields : sizes) {
    const std::string& path = TqBench::Catalogs::instance().file(fields);
    steps.emplace_back([&path, fields] { return catalogLoad(path, fields); });
  }
  std::vector<double> best;
  for (auto _ : state) best = TqBench::fastestOf(5, steps);
  const double first = best[0] / sizes[0];
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string k = std::to_string(sizes[i] / 1000) + "k";
    state.counters["load_ms_" + k] = best[i] * 1e3;
    if (i > 0) state.counters["fig_growth_time_" + k + "_over_25k"] = (best[i] / sizes[i]) / first;
  }
}
BENCHMARK(LoadGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return TqBench::runBenchmarks(argc, argv,
                                {{"fig_load_over_expat", "at most 1.30"},
                                 {"fig_growth_time_400k_over_25k", "linear: 1.00"},
                                 {"fig_growth_time_200k_over_25k", "linear: 1.00"},
                                 {"fig_growth_time_100k_over_25k", "linear: 1.00"},
                                 {"fig_growth_time_50k_over_25k", "linear: 1.00"}});
}
