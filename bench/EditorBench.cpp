// The field editor through the toolkit's user actions: what a key costs in a
// field of 10,000 sub-fields against one of 100 (typing, deleting, moving the
// caret and selecting, each key followed by fetching the pieces a screen
// shows around the caret), and what start-up costs (making the token field
// and its controller, showing the field and its first screen). Fields are
// varied: text runs of different lengths between sub-fields of several kinds,
// some nested. Each figure is the median of paired runs, the two sizes
// measured alternately, and is reported as a user counter named fig_*.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <tqfdui/fieldcode/FieldWrapper.h>
#include <tqfdui/fieldcode/ObjectField.h>
#include <tqfdui/ui/FieldEditorController.h>
#include <tqfdui/ui/FieldObject.h>
#include <tqfdui/ui/FieldTokenField.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/testing/HostTesting.h>
#include <tqhost/toolkit/TokenFieldUser.h>
#include <tqhost/toolkit/Toolkit.h>

namespace {

constexpr int kSmall = 100;
constexpr int kLarge = 10000;
constexpr int kRounds = 15;
constexpr NSUInteger kScreen = 1200;  // the positions a screen of the field shows (80 by 24: some 15 rows of 76)

// A field code with `subFields` sub-fields of varied kinds between text runs.
std::wstring variedCode(int subFields, unsigned seed) {
  std::mt19937 random(seed);
  const wchar_t* kinds[] = {
      L"<<\\TqText \"%\">>",
      L"<<\\TqDate \\f \"d MMMM yyyy\">>",
      L"<<\\TqFileName \\f \"noext\">>",
      L"<<\\TqDocProp \\p \"Author\">>",
      L"<<\\TqText \"a <<\\TqText \"%\">> b\">>",
  };
  const std::wstring letters = L"abcdefghij klmnopqrstuvwxyz, ";
  std::wstring code;
  for (int k = 0; k < subFields; ++k) {
    const int run = static_cast<int>(random() % 24);
    for (int i = 0; i < run; ++i) code += letters[random() % letters.size()];
    std::wstring kind = kinds[random() % std::size(kinds)];
    const std::size_t at = kind.find(L'%');
    if (at != std::wstring::npos) kind.replace(at, 1, std::to_wstring(k));
    code += kind;
  }
  return code + L" end";
}

// A text object of the working drawing with a field of the code; the field's id.
TqDbObjectId drawingField(const std::wstring& code) {
  TqDbDatabase* db = tqdbHostApplicationServices()->workingDatabase();
  auto* text = new TqDbText;
  TqDbObjectId textId;
  db->addObject(text, textId);
  TqDbField* field = nullptr;
  TqDbObjectId id;
  if (createOrGetFieldForObject(text, code.c_str(), field) && field) {
    id = field->objectId();
    field->close();
  }
  text->close();
  return id;
}

// The editor's interface as a host program loads it, on a field of the drawing.
struct Editor {
  Ref<NSWindow> window;
  Ref<TqOCFdUiTokenField> field;
  Ref<TqOCFdFieldEditorController> controller;
  std::unique_ptr<TqTokenFieldUser> user;

  explicit Editor(TqDbObjectId id) {
    TqEventCycle::run([&] {
      auto* wrapper = new TqField;
      wrapper->attach(id);
      Ref<TqOCField> content = adopt(alloc<TqOCField>()->initWithPointer(wrapper));
      window = adopt(alloc<NSWindow>()->init());
      field = adopt(alloc<TqOCFdUiTokenField>()->init());
      window->contentView()->addSubview(field.get());
      controller = adopt(alloc<TqOCFdFieldEditorController>()->init());
      controller->setValue_forKey(field.get(), L"fieldEditor");
      field->setDelegate(controller.get());
      field->bind_toObject_withKeyPath_options(NSValueBinding, controller.get(), L"fieldTokens", nullptr);
      field->awakeFromNib();
      controller->awakeFromNib();
      controller->setContent(content.get());
    });
    user = std::make_unique<TqTokenFieldUser>(field.get());
  }
  ~Editor() {
    TqEventCycle::run([&] {
      user.reset();
      field->removeFromSuperview();
      field->unbind(NSValueBinding);
      field = nullptr;
      controller = nullptr;
      window = nullptr;
    });
  }
  // What a screen draws: the pieces around the caret.
  std::size_t screen() {
    std::size_t n = 0;
    TqEventCycle::run([&] {
      const NSUInteger caret = user->selection().location;
      const NSUInteger from = caret > kScreen / 2 ? caret - kScreen / 2 : 0;
      n = field->shownPiecesInRange(NSRange{from, kScreen}).size();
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
  TqEventCycle::run([&] { total = editor.field->textLength(); });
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

// Start-up: the interface made on the field, the field shown (clicked into) and its first screen fetched.
double startup(TqDbObjectId id) {
  std::unique_ptr<Editor> editor;
  const double seconds = secondsOf([&] {
    editor = std::make_unique<Editor>(id);
    editor->user->click(0);
    benchmark::DoNotOptimize(editor->screen());
  });
  editor.reset();
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void KeyCost(benchmark::State& state) {
  TqHostTesting::reset();
  Editor editor(drawingField(variedCode(static_cast<int>(state.range(0)), 3)));
  unsigned seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(keyBatch(editor, seed++));
}

void Startup(benchmark::State& state) {
  TqHostTesting::reset();
  const TqDbObjectId id = drawingField(variedCode(static_cast<int>(state.range(0)), 5));
  for (auto _ : state) benchmark::DoNotOptimize(startup(id));
}

void Figures(benchmark::State& state) {
  for (auto _ : state) {
    TqHostTesting::reset();
    const TqDbObjectId smallId = drawingField(variedCode(kSmall, 11));
    const TqDbObjectId largeId = drawingField(variedCode(kLarge, 13));
    std::vector<double> keyRatios, startRatios, smallKeys, largeKeys, smallStarts, largeStarts;
    {
      Editor small(smallId);
      Editor large(largeId);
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
    startup(smallId);  // warm
    startup(largeId);
    for (int r = 0; r < kRounds; ++r) {
      const bool smallFirst = r % 2 == 0;
      double s = smallFirst ? startup(smallId) : 0;
      const double l = startup(largeId);
      if (!smallFirst) s = startup(smallId);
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
    state.counters["processors"] = processors();
  }
}

BENCHMARK(KeyCost)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(Startup)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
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

  BenchmarkReporter* const shown = benchmark::CreateDefaultDisplayReporter();
  std::map<std::string, double> figures;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("processors this process may use: %d\n", processors());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const auto& f = recorder.figures;
  auto at = [&f](const char* name) {
    auto it = f.find(name);
    return it == f.end() ? 0.0 : it->second;
  };
  if (!f.empty() && dynamic_cast<benchmark::ConsoleReporter*>(recorder.shown)) {
    std::printf("\nmedian of %d paired runs, varied fields of %d and %d sub-fields\n", kRounds, kSmall, kLarge);
    std::printf("a key (typing, deleting, caret moves, selecting, with the screen's pieces): %.2f us at %d, %.2f us "
                "at %d: %.2fx (target at most 2)\n",
                at("key_us_100"), kSmall, at("key_us_10k"), kLarge, at("fig_key_cost_10k_over_100"));
    std::printf("start-up (interface, content, first screen): %.3f ms at %d, %.3f ms at %d: %.2fx (target at most 2)\n",
                at("startup_ms_100"), kSmall, at("startup_ms_10k"), kLarge, at("fig_startup_10k_over_100"));
  }
  benchmark::Shutdown();
  return 0;
}
