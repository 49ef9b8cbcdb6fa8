// Splitting a field code of four million characters with 40,000 sub-fields into
// items and composing it again, beside a plain scan of the same code for the two
// markers; inserting into the text of a drawing's field of 25,000 to 100,000
// items. Prints each throughput as a ratio against the scan measured in the same
// run and how each operation grows with its input, and reports those headline
// figures as user counters named fig_* (benchmark "Figures") for scripts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/testing/HostTesting.h>

namespace {

constexpr int kMillion = 1000000;
constexpr int kFullLength = 4 * kMillion;
constexpr int kSubFieldsPerMillion = 10000;
constexpr int kFullItems = 100000;

// A code as the host hands it out for splitting: text runs with stray markers
// and marker characters, and one reference per child.
struct Sample {
  CStdStr code;
  std::vector<std::unique_ptr<TqDbField>> owned;
  TqArray<TqDbField*> children{0, 8};
};

const Sample& sample(int length) {
  static std::map<int, std::unique_ptr<Sample>> samples;
  auto& slot = samples[length];
  if (slot) return *slot;
  slot = std::make_unique<Sample>();
  Sample& s = *slot;
  const int subFields = static_cast<int>(static_cast<long long>(kSubFieldsPerMillion) * length / kMillion);
  std::mt19937 random(7);
  const std::wstring_view letters = L"abcdefghij klmnop<>";
  std::wstring code;
  code.reserve(static_cast<std::size_t>(length) + 64);
  for (int k = 0; k < subFields; ++k) {
    std::wstring reference = TqHostTesting::referenceText(1, static_cast<unsigned>(k));
    int run = length / subFields - static_cast<int>(reference.size());
    for (int i = 0; i < run; ++i) code += letters[random() % letters.size()];
    if (k % 10 == 0) code += L"<<";  // a lone start now and then
    code += reference;
    auto* child = new TqDbField;
    child->setFieldCode((L"\\TqText \"" + std::to_wstring(k) + L"\"").c_str());
    s.owned.emplace_back(child);
    s.children.append(child);
  }
  s.code = CStdStr(std::move(code));
  return s;
}

void deleteItems(TqFieldItemArray& items) {
  for (const TqFieldItem* item : items) delete item->field();
  items.clear();
}

// The baseline: every occurrence of either marker, overlapping ones included.
std::size_t scanMarkers(std::wstring_view code) {
  std::size_t found = 0;
  for (std::wstring_view marker : {std::wstring_view(L"<<"), std::wstring_view(L">>")})
    for (std::size_t p = code.find(marker); p != std::wstring_view::npos; p = code.find(marker, p + 1)) ++found;
  return found;
}

void splitAndCompose(const Sample& s, TqFieldItemArray& items) {
  TqField::fieldItemsFromCode(items, s.code, s.children);
  CStdStr composed;
  TqArray<TqDbField*> children(0, 8);
  TqField::fieldItemsToCode(items, composed, children);
  benchmark::DoNotOptimize(composed.c_str());
}

// A field of the working drawing whose text alternates a text item and a
// sub-field, `items` items in all; its wrapper.
std::unique_ptr<TqField> drawingField(int items) {
  std::wstring code;
  for (int i = 0; i < items / 2; ++i) code += L"ab <<\\TqText \"" + std::to_wstring(i) + L"\">>";
  auto* field = new TqDbField;
  field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
  TqDbDatabase* db = tqdbHostApplicationServices()->workingDatabase();
  auto* text = new TqDbText;
  TqDbObjectId textId;
  db->addObject(text, textId);
  TqDbObjectId fieldId;
  text->setField(L"TEXT", field, fieldId);
  field->close();
  text->close();
  auto wrapper = std::make_unique<TqField>();
  wrapper->attach(fieldId);
  return wrapper;
}

// One insertion as the editor makes it: a typed character over the first one.
void insertOne(TqField& content) {
  TqFieldItemArray typed;
  typed.addItem(L"z");
  content.insertField(typed, 0, 1);
}

void MarkerScan(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scanMarkers(s.code.view()));
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * s.code.GetLength());
}

void Split(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  TqFieldItemArray items;
  for (auto _ : state) {
    TqField::fieldItemsFromCode(items, s.code, s.children);
    state.PauseTiming();
    deleteItems(items);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * s.code.GetLength());
}

void SplitAndCompose(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  TqFieldItemArray items;
  for (auto _ : state) {
    splitAndCompose(s, items);
    state.PauseTiming();
    deleteItems(items);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * s.code.GetLength());
}

void Insert(benchmark::State& state) {
  std::unique_ptr<TqField> content = drawingField(static_cast<int>(state.range(0)));
  for (auto _ : state) insertOne(*content);
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * state.range(0));
}

// Something to time, and what to do untimed after each run (free what it made).
struct Timed {
  std::function<void()> run;
  std::function<void()> after;
};

// Times each run once per round, round after round, and keeps the best time of
// each, in seconds: runs measured side by side see the same load on the machine.
// Each timed run follows an untimed one of its own, so that it finds the caches
// and the heap as it leaves them rather than as the run before left them.
std::vector<double> bestOfRounds(const std::vector<Timed>& runs) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> best(runs.size(), 1e300);
  const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
  for (int round = 0; round < 5 || (Clock::now() < until && round < 100); ++round) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      runs[i].run();
      if (runs[i].after) runs[i].after();
      const Clock::time_point start = Clock::now();
      runs[i].run();
      best[i] = std::min(best[i], std::chrono::duration<double>(Clock::now() - start).count());
      if (runs[i].after) runs[i].after();
    }
  }
  return best;
}

// The headline figures, each measured against its baseline in the same
// benchmark, best of several paired rounds.
void Figures(benchmark::State& state) {
  for (auto _ : state) {
    TqFieldItemArray items;
    auto freeItems = [&items] { deleteItems(items); };
    const Sample& quarter = sample(kFullLength / 4);
    const Sample& full = sample(kFullLength);
    // Scan, split, and split with compose, each of the quarter and of the full code.
    std::vector<Timed> coding;
    for (const Sample* s : {&quarter, &full}) {
      coding.push_back({[s] { benchmark::DoNotOptimize(scanMarkers(s->code.view())); }, {}});
      coding.push_back({[s, &items] { TqField::fieldItemsFromCode(items, s->code, s->children); }, freeItems});
      coding.push_back({[s, &items] { splitAndCompose(*s, items); }, freeItems});
    }
    const std::vector<double> c = bestOfRounds(coding);
    const double scan = c[3];
    const double split = c[4];
    const double both = c[5];

    std::vector<std::unique_ptr<TqField>> contents;
    std::vector<Timed> inserting;
    for (int count : {kFullItems / 4, kFullItems / 2, kFullItems}) {
      contents.push_back(drawingField(count));
      inserting.push_back({[content = contents.back().get()] { insertOne(*content); }, {}});
    }
    const std::vector<double> in = bestOfRounds(inserting);

    const double megabytes = kFullLength / 1e6;  // one character counted as one byte of text
    state.counters["scan_MB_per_s"] = megabytes / scan;
    state.counters["split_MB_per_s"] = megabytes / split;
    state.counters["compose_MB_per_s"] = megabytes / both;
    state.counters["fig_split_vs_scan"] = scan / split;
    state.counters["fig_compose_vs_scan"] = scan / both;
    state.counters["fig_split_growth_4x"] = split / c[1];
    state.counters["fig_compose_growth_4x"] = both / c[2];
    state.counters["fig_insert_growth_2x"] = in[1] / in[0];
    state.counters["fig_insert_growth_4x"] = in[2] / in[0];
    state.counters["insert_100k_ms"] = in[2] * 1e3;
  }
}

BENCHMARK(MarkerScan)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(Split)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitAndCompose)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(Insert)->Arg(kFullItems / 4)->Arg(kFullItems / 2)->Arg(kFullItems)->Unit(benchmark::kMillisecond);
BENCHMARK(Figures)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the counters of the figures' run, and hands every run on to the
// reporter that --benchmark_format asks for.
class Recorder : public benchmark::BenchmarkReporter {
public:
  bool ReportContext(const Context& context) override { return shown->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.benchmark_name() == "Figures/iterations:1")
        for (const auto& [name, counter] : run.counters) figures[name] = counter.value;
    shown->ReportRuns(runs);
  }
  void Finalize() override { shown->Finalize(); }

  BenchmarkReporter* const shown = benchmark::CreateDefaultDisplayReporter();  // the library's own
  std::map<std::string, double> figures;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const auto& f = recorder.figures;
  auto at = [&f](const char* name) {
    auto it = f.find(name);
    return it == f.end() ? 0.0 : it->second;
  };
  // The summary follows a table for people, never JSON or CSV.
  if (!f.empty() && dynamic_cast<benchmark::ConsoleReporter*>(recorder.shown)) {
    std::printf("\n%d characters, %d sub-fields (MB = a million characters), best of paired runs\n", kFullLength,
                kFullLength / kMillion * kSubFieldsPerMillion);
    std::printf("marker scan:         %9.1f MB/s\n", at("scan_MB_per_s"));
    std::printf("split:               %9.1f MB/s  %.2fx the scan's throughput\n", at("split_MB_per_s"),
                at("fig_split_vs_scan"));
    std::printf("split and compose:   %9.1f MB/s  %.2fx the scan's throughput\n", at("compose_MB_per_s"),
                at("fig_compose_vs_scan"));
    std::printf("4x the code: split takes %.2fx the time, split and compose %.2fx (4.00 is linear)\n",
                at("fig_split_growth_4x"), at("fig_compose_growth_4x"));
    std::printf(
        "insertion into a drawing's field of %d items: %.1f ms; 2x the items take %.2fx the time, "
        "4x %.2fx (2.00 and 4.00 are linear)\n",
        kFullItems, at("insert_100k_ms"), at("fig_insert_growth_2x"), at("fig_insert_growth_4x"));
  }
  benchmark::Shutdown();
  return 0;
}
