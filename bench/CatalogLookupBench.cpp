// The catalog's lookups at 25,000 to 400,000 fields, each beside the plain walk
// over the catalog's lists in file order (the reference the lookups answer
// like), measured in the same run. Prints each lookup's time per query at every
// size, how much faster than the walk it is, and its flatness (the time at the
// largest size over the time at the smallest); the headline figures are also
// the user counters fig_* of the last benchmark, for scripts reading the JSON
// output. The catalogs are generated with every field different from the
// others; each time is the median of five repetitions, on one processor.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/formats/UnitTypes.h>
#include <tqfdui/manager/FieldManager.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/base/StringUtil.h>
#include "CatalogBench.h"
#include "ConsoleOutput.h"
#include "Processors.h"
#include "catalog/LinearLookups.h"

namespace {

const std::vector<int> kSizes = {25000, 50000, 100000, 200000, 400000};
constexpr int kHeadlineSize = 100000;
// A round of questions is spread evenly over the whole list: hits (every
// fourth in other letter case) and, one in sixteen, a miss. The indexed
// lookups ask many questions a round, so that their records are not all in the
// processor's caches; the walks, whose time follows from where the answer
// stands, ask sixteen.
constexpr int kIndexedProbes = 4096;
constexpr int kLinearProbes = 16;

const char* const kUnitTypeWords[] = {"Distance", "Angle", "Area", "Volume", "Currency", "Percentage"};
const char* const kValueTypeWords[] = {"General", "Long",    "Double",   "String", "Date",
                                       "Point",   "3dPoint", "ObjectId", "Buffer", "Resbuf"};
const std::int32_t kValueTypes[] = {0x200, 1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80, 0x100};
// Data type k has value type k / kUnitCombos and unit type k % kUnitCombos;
// the unit types from kUnitCombos to 63 are missing, so asking for them falls
// back on the value type's generic entry.
constexpr int kUnitCombos = 48;

int categoryCount(int fields) { return TqBench::categoryCountOf(fields); }
int dataTypeCount(int fields) { return fields / 1000; }
int unitCount(int fields) { return fields / 1000; }

std::string unitTypeWords(int bits) {
  std::string words;
  for (int b = 0; b < 6; ++b) {
    if (!(bits & (1 << b))) continue;
    if (!words.empty()) words += ",";
    words += kUnitTypeWords[b];
  }
  return words.empty() ? "Unitless" : words;
}

// The lists of data types and units of a catalog of `fields` fields, made so
// that the questions below know where each answer stands: fields / 1000 data
// types over the value and unit types, and as many units.
std::string dataTypesAndUnits(int fields) {
  std::string xml = "<DataTypes>\n";
  for (int k = 0; k < dataTypeCount(fields); ++k)
    xml += "<DataType name=\"Type " + std::to_string(k) + "\" dataType=\"" + kValueTypeWords[k / kUnitCombos] +
           "\" unitType=\"" + unitTypeWords(k % kUnitCombos) + "\" formatType=\"String\"/>\n";
  xml += "</DataTypes>\n<Units>\n";
  for (int k = 0; k < unitCount(fields); ++k)
    xml += "<Unit name=\"UNIT " + std::to_string(k) + "\" unitType=\"" + unitTypeWords(k % 64) +
           "\" unitFormat=\"Decimal\"/>\n";
  return xml + "</Units>\n";
}

// The field manager's catalog (the one the unit lookup reads) loaded with the
// generated catalog of one size at a time.
class Fixture {
public:
  Fixture() {
    char pattern[] = "/tmp/tq_bench_lookups_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder_ = pattern;
  }
  ~Fixture() {
    TqFdUiGetFieldCatalog()->Reset();
    rmdir(folder_.c_str());
  }
  CTqFdUiFieldCatalog& catalog(int fields) {
    CTqFdUiFieldCatalog& catalog = *TqFdUiGetFieldCatalog();
    if (fields == loaded_) return catalog;
    std::string path = folder_ + "/catalog.fdc";
    TqBench::CatalogOptions options;
    options.generatedDataTypesAndUnits = false;
    options.moreLists = dataTypesAndUnits(fields);
    if (!TqBench::writeCatalogFile(path, fields, TqBench::kCatalogSeed, options)) std::abort();
    if (!catalog.Load(TqUt::fromUtf8(path).c_str()) || catalog.GetFieldCount() != fields) std::abort();
    std::remove(path.c_str());
    loaded_ = fields;
    return catalog;
  }

private:
  std::string folder_;
  int loaded_ = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The place in a list of `count` records that probe k of `probes` asks for.
int probePlace(int k, int probes, int count) { return static_cast<int>((2LL * k + 1) * count / (2LL * probes)); }
bool probeMisses(int k) { return k % 16 == 15; }
bool probeInOtherCase(int k) { return k % 4 == 1; }

std::wstring asked(std::wstring text, int k) {
  if (probeMisses(k)) return L"no such " + text;
  if (probeInOtherCase(k)) return CStdStr(text).MakeUpper().str();
  return text;
}

// The questions of one round for one lookup and catalog size.
struct Probes {
  std::vector<std::wstring> texts;
  std::vector<unsigned> ids;
  std::vector<TqDataType> types;
};

Probes probesFor(const std::string& lookup, int fields, int probes) {
  Probes p;
  // Asked in an order of their own, not in the order of the list.
  std::vector<int> order(static_cast<std::size_t>(probes));
  for (int k = 0; k < probes; ++k) order[static_cast<std::size_t>(k)] = k;
  std::shuffle(order.begin(), order.end(), std::mt19937(20240601));
  for (int k : order) {
    const TqBench::GeneratedField field =
        TqBench::generatedField(probePlace(k, probes, fields), fields, TqBench::kCatalogSeed);
    const unsigned fieldId = probeMisses(k) ? 1u : field.fieldId;
    const int category = probePlace(k, probes, categoryCount(fields));
    const int dataType = probePlace(k, probes, dataTypeCount(fields));
    if (lookup == "field_by_name") p.texts.push_back(asked(TqUt::fromUtf8(field.name), k));
    if (lookup == "field_by_code") p.texts.push_back(asked(TqUt::fromUtf8(field.code), k));
    if (lookup == "field_by_id" || lookup == "category_of_field") p.ids.push_back(fieldId);
    if (lookup == "category_by_name") p.texts.push_back(asked(TqUt::fromUtf8(TqBench::categoryName(category)), k));
    // Generated categories are numbered from 1.
    if (lookup == "category_by_id") p.ids.push_back(probeMisses(k) ? 4000000u : static_cast<unsigned>(category + 1));
    if (lookup == "data_type") {
      // Every other question is for a missing unit type, answered by the fallback.
      const int unit = k % 2 ? 50 : dataType % kUnitCombos;
      p.types.push_back({probeMisses(k) ? 0x400 : kValueTypes[dataType / kUnitCombos], unit});
    }
    if (lookup == "unit_type")
      p.texts.push_back(asked(L"  unit " + std::to_wstring(probePlace(k, probes, unitCount(fields))) + L" ", k));
  }
  return p;
}

// One round of questions, by the catalog's lookup (indexed) or by the walk.
void askRound(const std::string& lookup, bool indexed, CTqFdUiFieldCatalog& catalog, const Probes& p, int probes) {
  for (int k = 0; k < probes; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (lookup == "field_by_name" || lookup == "field_by_code") {
      const bool byName = lookup == "field_by_name";
      CTqFdUiField* field = nullptr;
      if (indexed)
        catalog.GetField(p.texts[i].c_str(), &field, nullptr, byName ? 1 : 0);
      else
        field = TqCatalogLinear::fieldByText(catalog, p.texts[i].c_str(), byName);
      benchmark::DoNotOptimize(field);
    } else if (lookup == "field_by_id") {
      benchmark::DoNotOptimize(indexed ? catalog.GetField(p.ids[i]) : TqCatalogLinear::fieldById(catalog, p.ids[i]));
    } else if (lookup == "category_of_field") {
      benchmark::DoNotOptimize(indexed ? catalog.GetCategoryOfField(p.ids[i])
                                       : TqCatalogLinear::categoryOfField(catalog, p.ids[i]));
    } else if (lookup == "category_by_name") {
      benchmark::DoNotOptimize(indexed ? catalog.GetCategory(p.texts[i].c_str())
                                       : TqCatalogLinear::categoryByName(catalog, p.texts[i].c_str()));
    } else if (lookup == "category_by_id") {
      benchmark::DoNotOptimize(indexed ? catalog.GetCategory(p.ids[i])
                                       : TqCatalogLinear::categoryById(catalog, p.ids[i]));
    } else if (lookup == "data_type") {
      benchmark::DoNotOptimize(indexed ? catalog.GetDataType(p.types[i])
                                       : TqCatalogLinear::dataType(catalog, p.types[i]));
    } else if (lookup == "unit_type") {
      if (indexed) {
        benchmark::DoNotOptimize(FindUnitType(p.texts[i].c_str()));
      } else {
        CStdStr text(p.texts[i]);
        text.Trim();
        const CTqFdUiUnit* unit = TqCatalogLinear::unitByName(catalog, text);
        benchmark::DoNotOptimize(unit ? unit->unitType : 0);
      }
    }
  }
}

const std::vector<std::string> kLookups = {"field_by_name",  "field_by_code",     "field_by_id", "category_by_name",
                                           "category_by_id", "category_of_field", "data_type",   "unit_type"};

// Seconds per question of each repetition of each lookup, size and kind; a
// figure takes their median.
std::map<std::string, std::vector<double>>& measured() {
  static std::map<std::string, std::vector<double>> times;
  return times;
}

std::string resultKey(const std::string& lookup, bool indexed, int fields) {
  return lookup + (indexed ? "/indexed/" : "/linear/") + std::to_string(fields);
}

void BM_Lookup(benchmark::State& state, std::string lookup, bool indexed) {
  const int fields = static_cast<int>(state.range(0));
  CTqFdUiFieldCatalog& catalog = fixture().catalog(fields);
  const int count = indexed ? kIndexedProbes : kLinearProbes;
  const Probes probes = probesFor(lookup, fields, count);
  askRound(lookup, indexed, catalog, probes, 1);  // the first question may build what the lookup keeps
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) askRound(lookup, indexed, catalog, probes, count);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double perQuestion = seconds / static_cast<double>(state.iterations() * count);
  state.counters["ns_per_question"] = perQuestion * 1e9;
  measured()[resultKey(lookup, indexed, fields)].push_back(perQuestion);
}

double timeOf(const std::string& lookup, bool indexed, int fields) {
  auto it = measured().find(resultKey(lookup, indexed, fields));
  return it == measured().end() ? 0.0 : TqBench::median(it->second);
}

// Does no work of its own: carries the headline figures of the runs before it
// as user counters (microseconds per question at 100,000 fields, speed-up over
// the walk there, and flatness from 25,000 to 400,000 fields).
void BM_Figures(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(measured().size());
  for (const std::string& lookup : kLookups) {
    const double indexed = timeOf(lookup, true, kHeadlineSize);
    const double linear = timeOf(lookup, false, kHeadlineSize);
    const double small = timeOf(lookup, true, kSizes.front());
    const double large = timeOf(lookup, true, kSizes.back());
    if (indexed > 0) state.counters["fig_" + lookup + "_us_100k"] = indexed * 1e6;
    if (indexed > 0 && linear > 0) state.counters["fig_" + lookup + "_speedup_100k"] = linear / indexed;
    if (small > 0 && large > 0) state.counters["fig_" + lookup + "_flatness"] = large / small;
  }
}

void registerBenchmarks() {
  // Size by size, so that each catalog is loaded once.
  for (int fields : kSizes) {
    for (const std::string& lookup : kLookups) {
      for (bool indexed : {true, false}) {
        benchmark::RegisterBenchmark((std::string("BM_Lookup/") + lookup + (indexed ? "/indexed" : "/linear")).c_str(),
                                     BM_Lookup, lookup, indexed)
            ->Arg(fields)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.1)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  benchmark::RegisterBenchmark("BM_Figures", BM_Figures)->Iterations(1);
}

void printTable() {
  std::printf("\nmicroseconds per question, and how many times faster than the walk over the list in file order\n");
  std::printf("%-18s", "lookup");
  for (int fields : kSizes) std::printf(" %10d fields   ", fields);
  std::printf("  flatness %dk/%dk (the walk's)\n", kSizes.back() / 1000, kSizes.front() / 1000);
  auto flatness = [](const std::string& lookup, bool indexed) {
    const double small = timeOf(lookup, indexed, kSizes.front());
    return small > 0 ? timeOf(lookup, indexed, kSizes.back()) / small : 0.0;
  };
  for (const std::string& lookup : kLookups) {
    if (timeOf(lookup, true, kSizes.front()) <= 0 && timeOf(lookup, true, kSizes.back()) <= 0) continue;  // not run
    std::printf("%-18s", lookup.c_str());
    for (int fields : kSizes) {
      const double indexed = timeOf(lookup, true, fields);
      const double linear = timeOf(lookup, false, fields);
      std::printf(" %9.3f us %7.0fx", indexed * 1e6, indexed > 0 ? linear / indexed : 0.0);
    }
    std::printf("  %6.2f (%.2f)\n", flatness(lookup, true), flatness(lookup, false));
  }
}

// Shows the median of the repetitions of each lookup; the figures are shown
// by the table that follows (and written with every run to a JSON output).
class MedianReporter : public benchmark::ConsoleReporter {
public:
  MedianReporter() : ConsoleReporter(consoleOutputOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") shown.push_back(run);
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const TqBench::Processors processors = TqBench::pinToOneProcessor();
  TqBench::printProcessors(processors);
  benchmark::AddCustomContext("processors_allowed", processors.allowed);
  benchmark::AddCustomContext("measured_on_processor",
                              processors.pinned >= 0 ? std::to_string(processors.pinned) : "none");
  registerBenchmarks();
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printTable();
  benchmark::Shutdown();
  return 0;
}
