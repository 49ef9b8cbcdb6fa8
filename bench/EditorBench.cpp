// The field editor through the toolkit's user actions: what a key costs in a
// field of 10,000 sub-fields against one of 100 (typing, deleting, moving the
// caret and selecting, each key followed by fetching the pieces a screen
// shows around the caret), and what start-up costs (the drawing's field made
// from its code, the token field and its controller on it, the field shown
// with its first screen). Fields are
// varied: text runs of different lengths between sub-fields of several kinds,
// some nested. Each figure is the median of paired runs, the two sizes
// measured alternately, and is reported as a user counter named fig_*.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <tqhost/testing/HostTesting.h>
#include <tqhost/toolkit/TokenFieldUser.h>
#include <tqhost/toolkit/Toolkit.h>

#include "EditorBenchSupport.h"
#include "EditorInterface.h"
#include "Median.h"

namespace {

constexpr int kSmall = 100;
constexpr int kLarge = 10000;
constexpr int kRounds = 15;
constexpr NSUInteger kScreen = 1200;  // the positions a screen of the field shows (80 by 24: some 15 rows of 76)

// The editor as tqfields edit makes it: a text object of the working drawing
// with a field of the code, and the interface on it; the user at its field.
struct Editor {
  TqEdit::EditorInterface interface;
  std::unique_ptr<TqTokenFieldUser> user;

  explicit Editor(const std::wstring& code) : interface(code) {
    user = std::make_unique<TqTokenFieldUser>(interface.tokenField());
  }
  ~Editor() {
    TqEventCycle::run([&] { user.reset(); });
  }
  NSTokenField* field() const { return interface.tokenField(); }
  // What a screen draws: the pieces around the caret.
  std::size_t screen() {
    std::size_t n = 0;
    TqEventCycle::run([&] {
      const NSUInteger caret = user->selection().location;
      const NSUInteger from = caret > kScreen / 2 ? caret - kScreen / 2 : 0;
      n = field()->shownPiecesInRange(NSRange{from, kScreen}).size();
    });
    return n;
  }
};

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One batch of keys at positions spread over the field: at each, a click,
// typing, caret moves, a selection and deletes that leave the field as it was;
// each key is followed by the screen's fetch. The time per key.
double keyBatch(Editor& editor, unsigned seed) {
  std::mt19937 random(seed);
  NSUInteger total = 0;
  TqEventCycle::run([&] { total = editor.field()->textLength(); });
  constexpr int kPlaces = 40;
  int keys = 0;
  const double seconds = secondsOf([&] {
    for (int p = 0; p < kPlaces; ++p) {
      auto key = [&](auto&& act) {
        act();
        benchmark::DoNotOptimize(editor.screen());
        ++keys;
      };
      const NSUInteger at = 1 + random() % (total > 2 ? total - 2 : 1);
      key([&] { editor.user->click(at); });
      key([&] { editor.user->type(L"q"); });
      key([&] { editor.user->type(L"r"); });
      key([&] { editor.user->type(L"s"); });
      key([&] { editor.user->pressKey(NSLeftArrowFunctionKey); });
      key([&] { editor.user->pressKey(NSLeftArrowFunctionKey); });
      key([&] { editor.user->pressKey(NSRightArrowFunctionKey); });
      key([&] { editor.user->pressKey(NSLeftArrowFunctionKey, NSEventModifierFlagShift); });
      key([&] { editor.user->pressKey(NSRightArrowFunctionKey, NSEventModifierFlagShift); });
      key([&] { editor.user->pressKey(NSRightArrowFunctionKey, NSEventModifierFlagShift); });
      key([&] { editor.user->pressDelete(); });
      key([&] { editor.user->pressDelete(); });
      key([&] { editor.user->pressForwardDelete(); });
      key([&] { editor.user->pressKey(NSLeftArrowFunctionKey); });
    }
  });
  return seconds / keys;
}

// Start-up: the drawing's field made from the code and the interface on it,
// the field shown (clicked into) and its first screen fetched.
double startup(const std::wstring& code) {
  std::unique_ptr<Editor> editor;
  const double seconds = secondsOf([&] {
    editor = std::make_unique<Editor>(code);
    editor->user->click(0);
    benchmark::DoNotOptimize(editor->screen());
  });
  editor.reset();
  return seconds;
}

using TqBench::median;
using TqBench::variedCode;

// The processors this process may use, as main found them.
TqBench::Processors gProcessors;

void KeyCost(benchmark::State& state) {
  TqHostTesting::reset();
  Editor editor(variedCode(static_cast<int>(state.range(0)), 3));
  unsigned seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(keyBatch(editor, seed++));
}

void Startup(benchmark::State& state) {
  TqHostTesting::reset();
  const std::wstring code = variedCode(static_cast<int>(state.range(0)), 5);
  for (auto _ : state) benchmark::DoNotOptimize(startup(code));
}

// The figures of the last run, for the summary.
TqBench::Figures gFigures;

void Figures(benchmark::State& state) {
  for (auto _ : state) {
    TqHostTesting::reset();
    const std::wstring smallCode = variedCode(kSmall, 11);
    const std::wstring largeCode = variedCode(kLarge, 13);
    std::vector<double> keyRatios, startRatios, smallKeys, largeKeys, smallStarts, largeStarts;
    {
      Editor small(smallCode);
      Editor large(largeCode);
      keyBatch(small, 99);  // warm
      keyBatch(large, 99);
      for (int r = 0; r < kRounds; ++r) {
        const bool smallFirst = r % 2 == 0;
        double s = 0;
        double l = 0;
        if (smallFirst) {
          s = keyBatch(small, 100 + r);
          l = keyBatch(large, 100 + r);
        } else {
          l = keyBatch(large, 100 + r);
          s = keyBatch(small, 100 + r);
        }
        smallKeys.push_back(s);
        largeKeys.push_back(l);
        keyRatios.push_back(l / s);
      }
    }
    startup(smallCode);  // warm
    startup(largeCode);
    for (int r = 0; r < kRounds; ++r) {
      const bool smallFirst = r % 2 == 0;
      double s = smallFirst ? startup(smallCode) : 0;
      const double l = startup(largeCode);
      if (!smallFirst) s = startup(smallCode);
      smallStarts.push_back(s);
      largeStarts.push_back(l);
      startRatios.push_back(l / s);
    }
    state.counters["fig_key_cost_10k_over_100"] = median(keyRatios);
    state.counters["fig_startup_10k_over_100"] = median(startRatios);
    state.counters["key_us_100"] = median(smallKeys) * 1e6;
    state.counters["key_us_10k"] = median(largeKeys) * 1e6;
    state.counters["startup_ms_100"] = median(smallStarts) * 1e3;
    state.counters["startup_ms_10k"] = median(largeStarts) * 1e3;
    state.counters["processors"] = gProcessors.count;
    TqBench::keepFigures(state, gFigures);
  }
}

BENCHMARK(KeyCost)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(Startup)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(Figures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bool console = TqBench::consoleOutput(argc, argv);
  benchmark::Initialize(&argc, argv);
  gProcessors = TqBench::measureOnOneProcessor(console);
  benchmark::RunSpecifiedBenchmarks();
  const TqBench::Figures& f = gFigures;
  auto at = [&f](const char* name) { return TqBench::figureOf(f, name); };
  if (console && !f.empty()) {
    std::printf("\nmedian of %d paired runs, varied fields of %d and %d sub-fields\n", kRounds, kSmall, kLarge);
    std::printf(
        "a key (typing, deleting, caret moves, selecting, with the screen's pieces): %.2f us at %d, %.2f us "
        "at %d: %.2fx (target at most 2)\n",
        at("key_us_100"), kSmall, at("key_us_10k"), kLarge, at("fig_key_cost_10k_over_100"));
    std::printf(
        "start-up (the drawing's field from its code, the interface, the first screen): %.3f ms at %d, %.3f ms at %d: "
        "%.2fx (target at most 2)\n",
        at("startup_ms_100"), kSmall, at("startup_ms_10k"), kLarge, at("fig_startup_10k_over_100"));
  }
  benchmark::Shutdown();
  return 0;
}
