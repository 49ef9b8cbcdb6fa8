// The library's own part of a catalog load, in process on one processor: the
// whole load of a generated catalog into an empty catalog (the host's parse,
// the records, the categorisation, the lookup indexes, the release of the
// tree) against the host's parse of the same file alone, made by the XML
// access function that the load opens the file with (and the tree released
// again). What the load takes beyond the parse is the library's own: from the
// parsed tree to the ready catalog.
//
// Both steps take turns in paired rounds, timed by the processor time of the
// process; the figure (counter fig_own_part_over_parse_*) is the median over
// the rounds of (load - parse) / parse, at 100,000 and 400,000 fields.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tqfdui/catalog/CatalogXml.h>
#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/base/StringUtil.h>
#include "CatalogBench.h"

namespace {

using Step = std::function<double()>;

// The host's parse of the file and the release of its tree, as the load makes
// and ends them.
double hostParse(const std::wstring& path) {
  const double start = TqBench::processSeconds();
  TqXmlNode* root = nullptr;
  if (!CreateDOMDocument(path.c_str(), root) || !root) std::abort();
  ReleaseDOMDocument(root);
  return TqBench::processSeconds() - start;
}

// The catalog's load into an empty catalog, and one question to each lookup,
// so that indexes built on first use are counted as well. Destroying the
// catalog afterwards is not part of the load and is not timed.
double catalogLoad(const std::wstring& path, int fields) {
  const TqBench::GeneratedField probe = TqBench::generatedField(fields / 2, fields, TqBench::kCatalogSeed);
  const std::wstring name = TqUt::fromUtf8(probe.name);
  const std::wstring code = TqUt::fromUtf8(probe.code);
  const std::wstring category = TqUt::fromUtf8(TqBench::categoryName(0));
  const std::wstring formatType = TqUt::fromUtf8(TqBench::formatTypeName(0));
  auto catalog = std::make_unique<CTqFdUiFieldCatalog>();
  const double start = TqBench::processSeconds();
  bool ready = catalog->Load(path.c_str());
  CTqFdUiField* found = nullptr;
  ready = ready && catalog->GetField(probe.fieldId) != nullptr;
  ready = ready && catalog->GetField(name.c_str(), &found, nullptr, 1) && found;
  ready = ready && catalog->GetField(code.c_str(), &found, nullptr, 0) && found;
  ready = ready && catalog->GetCategory(category.c_str()) != nullptr;
  ready = ready && catalog->GetCategoryOfField(probe.fieldId) != nullptr;
  ready = ready && catalog->GetFormatType(formatType.c_str()) != nullptr;
  benchmark::DoNotOptimize(catalog->GetUnit(L"ua"));
  benchmark::DoNotOptimize(catalog->GetDataType(TqDataType{4, 0}));
  const double seconds = TqBench::processSeconds() - start;
  if (!ready || catalog->GetFieldCount() != fields) std::abort();
  return seconds;
}

// The load and the parse of the catalog of state.range(0) fields in paired rounds.
void OwnPart(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  const std::wstring path = TqUt::fromUtf8(TqBench::Catalogs::instance().file(fields));
  const int rounds = TqBench::roundsOr(fields <= 100000 ? 9 : 5);
  std::vector<std::vector<double>> times;
  for (auto _ : state)
    times = TqBench::pairedRounds(
        rounds, std::vector<Step>{[&] { return hostParse(path); }, [&] { return catalogLoad(path, fields); }});
  const std::vector<double>& parse = times[0];
  const std::vector<double>& load = times[1];
  std::vector<double> own;
  for (std::size_t r = 0; r < parse.size(); ++r) own.push_back((load[r] - parse[r]) / parse[r]);
  state.counters["parse_ms"] = TqBench::median(parse) * 1e3;
  state.counters["load_ms"] = TqBench::median(load) * 1e3;
  state.counters["rounds"] = rounds;
  state.counters["fig_own_part_over_parse_" + std::to_string(fields / 1000) + "k"] = TqBench::median(own);
}
BENCHMARK(OwnPart)->Arg(100000)->Arg(400000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return TqBench::runBenchmarks(
      argc, argv, {{"fig_own_part_over_parse_100k", "at most 0.40"}, {"fig_own_part_over_parse_400k", "at most 0.40"}});
}
