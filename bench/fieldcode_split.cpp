// Splitting a field code of a million characters with 10,000 sub-fields into
// items and composing it again, beside a plain scan of the same code for the two
// markers; prints the throughputs and their ratio, and how splitting scales.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqhost/base/CStdStr.h>
#include <tqhost/database/DbField.h>
#include <tqhost/testing/HostTesting.h>
#include "ConsoleOutput.h"

namespace {

constexpr int kFullLength = 1000000;
constexpr int kFullSubFields = 10000;

// A code as the host hands it out for splitting: text runs with stray markers
// and marker characters, and one reference per child.
struct Sample {
  std::wstring code;
  std::vector<std::unique_ptr<TqDbField>> owned;
  TqArray<TqDbField*> children{0, 8};
};

const Sample& sample(int length) {
  static std::map<int, std::unique_ptr<Sample>> samples;
  auto& slot = samples[length];
  if (slot) return *slot;
  slot = std::make_unique<Sample>();
  Sample& s = *slot;
  const int subFields = static_cast<int>(static_cast<long long>(kFullSubFields) * length / kFullLength);
  std::mt19937 random(7);
  const std::wstring_view letters = L"abcdefghij klmnop<>";
  for (int k = 0; k < subFields; ++k) {
    std::wstring reference = TqHostTesting::referenceText(1, static_cast<unsigned>(k));
    int run = length / subFields - static_cast<int>(reference.size());
    for (int i = 0; i < run; ++i) s.code += letters[random() % letters.size()];
    if (k % 10 == 0) s.code += L"<<";  // a lone start now and then
    s.code += reference;
    auto* child = new TqDbField;
    child->setFieldCode((L"\\TqText \"" + std::to_wstring(k) + L"\"").c_str());
    s.owned.emplace_back(child);
    s.children.append(child);
  }
  return s;
}

void deleteItems(TqFieldItemArray& items) {
  for (const TqFieldItem* item : items) delete item->field();
  items.clear();
}

// The baseline: every occurrence of either marker, overlapping ones included.
void MarkerScan(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  std::wstring_view code = s.code;
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::wstring_view marker : {std::wstring_view(L"<<"), std::wstring_view(L">>")})
      for (std::size_t p = code.find(marker); p != std::wstring_view::npos; p = code.find(marker, p + 1)) ++found;
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(code.size()));
}

void Split(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  CStdStr code(s.code);
  TqFieldItemArray items;
  for (auto _ : state) {
    TqField::fieldItemsFromCode(items, code, s.children);
    state.PauseTiming();
    deleteItems(items);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * code.GetLength());
}

void SplitAndCompose(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  CStdStr code(s.code);
  TqFieldItemArray items;
  for (auto _ : state) {
    TqField::fieldItemsFromCode(items, code, s.children);
    CStdStr composed;
    TqArray<TqDbField*> children(0, 8);
    TqField::fieldItemsToCode(items, composed, children);
    benchmark::DoNotOptimize(composed.c_str());
    state.PauseTiming();
    deleteItems(items);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * code.GetLength());
}

BENCHMARK(MarkerScan)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(Split)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitAndCompose)->Arg(kFullLength)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of each run by name.
class Recorder : public benchmark::ConsoleReporter {
public:
  Recorder() : ConsoleReporter(consoleOutputOptions()) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;  // per iteration
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto at = [&](const std::string& name) {
    auto it = recorder.seconds.find(name);
    return it == recorder.seconds.end() ? 0.0 : it->second;
  };
  const std::string full = "/" + std::to_string(kFullLength);
  double scan = at("MarkerScan" + full);
  double both = at("SplitAndCompose" + full);
  double split = at("Split" + full);
  double quarter = at("Split/" + std::to_string(kFullLength / 4));
  if (scan > 0 && both > 0) {
    double megabytes = kFullLength / 1e6;  // one character counted as one byte of text
    std::printf("\n%d characters, %d sub-fields (MB = a million characters)\n", kFullLength, kFullSubFields);
    std::printf("marker scan:         %9.1f MB/s\n", megabytes / scan);
    std::printf("split and compose:   %9.1f MB/s\n", megabytes / both);
    std::printf("ratio (split and compose time / scan time): %.1f\n", both / scan);
  }
  if (split > 0 && quarter > 0)
    std::printf("split of 4x the code takes %.2fx the time (4.00 is linear)\n", split / quarter);
  benchmark::Shutdown();
  return 0;
}
