// Loading a large generated catalog, measured in the same run against the XML
// parser's own bare parse of the same file (the whole file read into the
// parser's buffer and parsed in one call, handlers that do nothing), beside
// the document loads of pugixml and libxml2 as further yardsticks, and the
// growth of the load from 25,000 to 400,000 fields.
//
// Each figure is a ratio of the fastest times on the clock of paired steps that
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

// The parser alone, on the same file.
double expatParse(const std::string& path) {
  double start = TqBench::wallSeconds();
  if (!TqBench::expatBareParse(path.c_str())) std::abort();
  return TqBench::wallSeconds() - start;
}

// The catalog's own load into an empty catalog: the parse, the records, the
// categorisation and the release of the parsed tree. Destroying the catalog
// afterwards is not part of the load and is not timed.
double catalogLoad(const std::string& path, int fields) {
  std::wstring wide = TqUt::fromUtf8(path);
  auto catalog = std::make_unique<CTqFdUiFieldCatalog>();
  double start = TqBench::wallSeconds();
  bool loaded = catalog->Load(wide.c_str());
  double seconds = TqBench::wallSeconds() - start;
  if (!loaded || catalog->GetFieldCount() != fields) std::abort();
  return seconds;
}

// A load of the 100,000-field file against the parser's bare parse of the
// same file, taking turns: its time and the ratio as counters named after it.
void overExpat(benchmark::State& state, const std::string& what, const Step& load) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  std::vector<double> best;
  for (auto _ : state) best = TqBench::fastestOf(7, std::vector<Step>{[&] { return expatParse(path); }, load});
  state.counters["expat_ms"] = best[0] * 1e3;
  state.counters[what + "_ms"] = best[1] * 1e3;
  state.counters["fig_" + what + "_over_expat"] = best[1] / best[0];
}

// The catalog's load.
void LoadOverExpat(benchmark::State& state) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  overExpat(state, "load", [&] { return catalogLoad(path, kFields); });
}
BENCHMARK(LoadOverExpat)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef TQ_BENCH_PUGIXML
// pugixml's document load.
void PugixmlOverExpat(benchmark::State& state) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  overExpat(state, "pugixml", [&] {
    double start = TqBench::wallSeconds();
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_file(path.c_str())) std::abort();
    double seconds = TqBench::wallSeconds() - start;
    benchmark::DoNotOptimize(doc->first_child());
    return seconds;
  });
}
BENCHMARK(PugixmlOverExpat)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef TQ_BENCH_LIBXML2
// libxml2's document load (its own tree, without blank text nodes).
void Libxml2OverExpat(benchmark::State& state) {
  const std::string& path = TqBench::Catalogs::instance().file(kFields);
  overExpat(state, "libxml2", [&] {
    double start = TqBench::wallSeconds();
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
    double seconds = TqBench::wallSeconds() - start;
    if (!doc) std::abort();
    xmlFreeDoc(doc);
    return seconds;
  });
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
