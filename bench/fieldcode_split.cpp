// Field codes at size. Splitting a field code of four million characters into
// items and composing it again, beside a plain scan of the same code for the two
// markers; the host reading a code with inline sub-fields (what `tqfields code`
// and the editor's start-up do), the whole round trip (set, split, write back,
// read) and the editor's commit as a user meets it (a key typed in the token
// field, then Return), each at 1,000, 10,000 and 100,000 sub-fields; inserting
// into the text of a drawing's field of 25,000 to 100,000 items. The codes are
// varied: every kind of field the host evaluates, with and without formats,
// nested, between text runs of varied length.
//
// Prints each throughput as a ratio against the scan measured in the same run
// and how each operation grows with its input, and reports those headline
// figures as user counters named fig_* (benchmark "Figures") for scripts. Each
// figure is the median, over rounds, of the ratio of two runs made side by side
// in the same round.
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
#include <tqhost/base/TqString.h>
#include <tqhost/database/Database.h>
#include <tqhost/database/DbField.h>
#include <tqhost/database/DbText.h>
#include <tqhost/database/Documents.h>
#include <tqhost/database/FieldMarkers.h>
#include <tqhost/toolkit/TokenFieldUser.h>
#include "EditorInterface.h"
#include "Processors.h"

namespace {

constexpr int kMillion = 1000000;
constexpr int kFullLength = 4 * kMillion;
constexpr int kFullItems = 100000;
constexpr int kSizes[] = {1000, 10000, 100000};  // sub-fields of the inline codes

// Writes field codes as people write them: text runs of varied length (now and
// then a lone `<` or `>` between blanks) between sub-fields of every kind the
// host evaluates, with and without their formats, a plain code that shows as it
// stands, and nested ones whose text holds sub-fields of their own.
class CodeWriter {
public:
  explicit CodeWriter(unsigned seed) : random_(seed) {}

  // A code of at least `subFields` sub-fields (nested ones counted) and at
  // least `length` characters.
  std::wstring write(int subFields, std::size_t length) {
    code_.clear();
    code_.reserve(length + 256);
    written_ = 0;
    while (written_ < subFields || code_.size() < length) {
      text(150);
      field(0);
    }
    text(150);
    return code_;
  }
  int written() const { return written_; }

private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  void text(int longest) {
    static constexpr std::wstring_view kLetters = L"abcdefghijklmnopqrstuvwxyz ABCDEFGH 0123456789.,-:/()";
    const int n = pick(longest + 1);
    for (int i = 0; i < n; ++i) {
      if (pick(50) == 0) {
        code_ += pick(2) ? L" < " : L" > ";  // never next to another marker character
        continue;
      }
      code_ += kLetters[static_cast<std::size_t>(pick(static_cast<int>(kLetters.size())))];
    }
  }

  void field(int depth) {
    static const wchar_t* const kDates[] = {L"", L" \\f \"dd.MM.yyyy\"", L" \\f \"yyyy-MM-dd HH:mm\"",
                                            L" \\f \"dddd d MMMM yyyy\""};
    static const wchar_t* const kNames[] = {L"", L" \\f \"noext\"", L" \\f \"path\""};
    static const wchar_t* const kProperties[] = {L"Author", L"Title", L"Subject", L"Keywords"};
    ++written_;
    code_ += L"<<";
    switch (pick(depth < 3 ? 6 : 5)) {
      case 0:
        code_ += L"\\TqDate";
        code_ += kDates[pick(4)];
        break;
      case 1:
        code_ += L"\\TqFileName";
        code_ += kNames[pick(3)];
        break;
      case 2:
        code_ += L"\\TqText \"";
        text(40);
        code_ += L"\"";
        break;
      case 3:
        code_ += L"\\TqDocProp \\p \"";
        code_ += kProperties[pick(4)];
        code_ += L"\"";
        break;
      case 4:
        text(20);  // no evaluator: the code shows as it stands
        break;
      default:
        code_ += L"\\TqText \"";
        text(12);
        field(depth + 1);
        text(12);
        if (pick(2)) field(depth + 1);
        code_ += L"\"";
        break;
    }
    code_ += L">>";
  }

  std::mt19937 random_;
  std::wstring code_;
  int written_ = 0;
};

// A code as the host hands it out for splitting, with one reference per
// child, and the children: those of an in-memory field made from a varied code.
struct Sample {
  std::unique_ptr<TqDbField> field{new TqDbField};
  CStdStr code;
  TqArray<TqDbField*> children{0, 8};
};

const Sample& sample(int length) {
  static std::map<int, std::unique_ptr<Sample>> samples;
  auto& slot = samples[length];
  if (slot) return *slot;
  slot = std::make_unique<Sample>();
  Sample& s = *slot;
  // A reference is shorter than the code it stands for: a second code, longer
  // by as much, comes out at about the length asked.
  auto referenced = [&s](std::size_t inlineLength) {
    s.field->setFieldCode(CodeWriter(7).write(0, inlineLength).c_str());
    s.children.removeAll();
    return TqString(s.field->getFieldCode(TqDbField::kCodeWithReferences, &s.children, TqDb::kForWrite));
  };
  const auto asked = static_cast<std::size_t>(length);
  TqString code = referenced(asked);
  code = referenced(asked * asked / static_cast<std::size_t>(code.length()));
  tqdbConvertFieldReferences(code, 1);
  s.code = CStdStr(std::move(code.str()));
  return s;
}

// The varied inline codes of the sizes, each of its own seed.
const std::wstring& inlineCode(int subFields) {
  static std::map<int, std::wstring> codes;
  auto& code = codes[subFields];
  if (code.empty()) code = CodeWriter(static_cast<unsigned>(subFields)).write(subFields, 0);
  return code;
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

void compose(const TqFieldItemArray& items) {
  CStdStr composed;
  TqArray<TqDbField*> children(0, 8);
  TqField::fieldItemsToCode(items, composed, children);
  benchmark::DoNotOptimize(composed.c_str());
}

void splitAndCompose(const Sample& s, TqFieldItemArray& items) {
  TqField::fieldItemsFromCode(items, s.code, s.children);
  compose(items);
}

// The host reads a code with inline sub-fields into a new field in memory.
TqDbField* readInline(const std::wstring& code) {
  auto* field = new TqDbField;
  field->setFieldCode(code.c_str(), TqDbField::kTakeChildren, nullptr);
  return field;
}

// What `tqfields code` does: the host reads the code, the library splits the
// field's code into items and writes them back, and the code is read again.
void roundTrip(const std::wstring& code) {
  std::unique_ptr<TqDbField> field(readInline(code));
  TqField wrapper;
  wrapper.attach(field.get());
  TqFieldItemArray items;
  wrapper.getSubFields(items);
  wrapper.setSubFields(items);
  benchmark::DoNotOptimize(field->getFieldCode(0, nullptr, 0));
  deleteItems(items);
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

// The editor on a drawing's field of the code, with a user at its token field.
struct Editor {
  explicit Editor(const std::wstring& code) : interface(code), user(interface.tokenField()) {}
  // A key typed at the end of the text, then Return, which commits.
  void typeAndCommit() {
    user.click();
    user.type(L"x");
    user.pressKey(L'\r');
  }
  TqEdit::EditorInterface interface;
  TqTokenFieldUser user;
};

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

void Compose(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  TqFieldItemArray items;
  TqField::fieldItemsFromCode(items, s.code, s.children);
  for (auto _ : state) compose(items);
  deleteItems(items);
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

void InlineCode(benchmark::State& state) {
  const std::wstring& code = inlineCode(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TqDbField* field = readInline(code);
    state.PauseTiming();
    delete field;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * state.range(0));
}

void RoundTrip(benchmark::State& state) {
  const std::wstring& code = inlineCode(static_cast<int>(state.range(0)));
  for (auto _ : state) roundTrip(code);
  state.SetItemsProcessed(static_cast<long long>(state.iterations()) * state.range(0));
}

void EditorCommit(benchmark::State& state) {
  Editor editor(inlineCode(static_cast<int>(state.range(0))));
  for (auto _ : state) editor.typeAndCommit();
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

// The times of the runs, in seconds: times[round][run]. Each round times each
// run once, side by side, so that the runs of a round see the same load on
// the machine; at least `least` rounds, more while the time allows. Each timed run
// follows an untimed one of its own, so that it finds the caches and the heap
// as it leaves them rather than as the run before left them.
using Rounds = std::vector<std::vector<double>>;

Rounds pairedRounds(const std::vector<Timed>& runs, double seconds, std::size_t least = 5) {
  using Clock = std::chrono::steady_clock;
  Rounds rounds;
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (rounds.size() < least || (Clock::now() < until && rounds.size() < 101)) {
    std::vector<double>& times = rounds.emplace_back();
    for (const Timed& timed : runs) {
      timed.run();
      if (timed.after) timed.after();
      const Clock::time_point start = Clock::now();
      timed.run();
      times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      if (timed.after) timed.after();
    }
  }
  return rounds;
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median over the rounds of run a's time over run b's.
double ratio(const Rounds& rounds, std::size_t a, std::size_t b) {
  std::vector<double> ratios;
  for (const std::vector<double>& times : rounds) ratios.push_back(times[a] / times[b]);
  return medianOf(ratios);
}

// The median of a run's times, in milliseconds.
double milliseconds(const Rounds& rounds, std::size_t a) {
  std::vector<double> times;
  for (const std::vector<double>& round : rounds) times.push_back(round[a]);
  return medianOf(times) * 1e3;
}

// The headline figures, each measured against its baseline in the same
// benchmark, medians of paired rounds.
void Figures(benchmark::State& state) {
  for (auto _ : state) {
    TqFieldItemArray items;
    auto freeItems = [&items] { deleteItems(items); };
    const Sample& quarter = sample(kFullLength / 4);
    const Sample& full = sample(kFullLength);
    TqFieldItemArray fullItems;  // the full code's items, for composing alone
    TqField::fieldItemsFromCode(fullItems, full.code, full.children);
    {
      CStdStr composed;
      TqArray<TqDbField*> children(0, 8);
      TqField::fieldItemsToCode(fullItems, composed, children);
      state.counters["composed_characters"] = composed.GetLength();
    }
    // Scan, split, split with compose, each of the quarter and of the full
    // code; compose alone of the full code.
    std::vector<Timed> coding;
    for (const Sample* s : {&quarter, &full}) {
      coding.push_back({[s] { benchmark::DoNotOptimize(scanMarkers(s->code.view())); }, {}});
      coding.push_back({[s, &items] { TqField::fieldItemsFromCode(items, s->code, s->children); }, freeItems});
      coding.push_back({[s, &items] { splitAndCompose(*s, items); }, freeItems});
    }
    coding.push_back({[&fullItems] { compose(fullItems); }, {}});
    const Rounds c = pairedRounds(coding, 4);
    deleteItems(fullItems);

    // The host's inline path, the round trip and the editor's commit at each size.
    std::vector<Timed> sized;
    std::vector<std::unique_ptr<TqDbField>> read(1);
    for (int n : kSizes) {
      const std::wstring* code = &inlineCode(n);
      sized.push_back({[code, &read] { read[0].reset(readInline(*code)); }, [&read] { read[0].reset(); }});
      sized.push_back({[code] { roundTrip(*code); }, {}});
    }
    const Rounds s = pairedRounds(sized, 8, 9);

    std::vector<std::unique_ptr<Editor>> editors;
    std::vector<Timed> committing;
    for (int n : kSizes) {
      editors.push_back(std::make_unique<Editor>(inlineCode(n)));
      committing.push_back({[editor = editors.back().get()] { editor->typeAndCommit(); }, {}});
    }
    const Rounds e = pairedRounds(committing, 4);
    editors.clear();

    std::vector<std::unique_ptr<TqField>> contents;
    std::vector<Timed> inserting;
    for (int count : {kFullItems / 4, kFullItems / 2, kFullItems}) {
      contents.push_back(drawingField(count));
      inserting.push_back({[content = contents.back().get()] { insertOne(*content); }, {}});
    }
    const Rounds in = pairedRounds(inserting, 3);

    const double megabytes = full.code.GetLength() / 1e6;  // one character counted as one byte of text
    state.counters["code_characters"] = full.code.GetLength();
    state.counters["code_subfields"] = full.children.length();
    state.counters["scan_MB_per_s"] = megabytes / (milliseconds(c, 3) / 1e3);
    state.counters["split_MB_per_s"] = megabytes / (milliseconds(c, 4) / 1e3);
    state.counters["split_compose_MB_per_s"] = megabytes / (milliseconds(c, 5) / 1e3);
    state.counters["fig_split_vs_scan"] = ratio(c, 3, 4);
    state.counters["fig_compose_vs_scan"] = ratio(c, 3, 6);
    state.counters["fig_split_compose_vs_scan"] = ratio(c, 3, 5);
    state.counters["fig_split_growth_4x"] = ratio(c, 4, 1);
    state.counters["fig_split_compose_growth_4x"] = ratio(c, 5, 2);
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
      const std::string k = std::to_string(kSizes[i] / 1000) + "k";
      state.counters["inline_" + k + "_ms"] = milliseconds(s, 2 * i);
      state.counters["roundtrip_" + k + "_ms"] = milliseconds(s, 2 * i + 1);
      state.counters["commit_" + k + "_ms"] = milliseconds(e, i);
    }
    state.counters["fig_inline_growth_10k_100k"] = ratio(s, 4, 2);
    state.counters["fig_roundtrip_growth_10k_100k"] = ratio(s, 5, 3);
    state.counters["fig_commit_growth_10k_100k"] = ratio(e, 2, 1);
    state.counters["fig_insert_growth_2x"] = ratio(in, 1, 0);
    state.counters["fig_insert_growth_4x"] = ratio(in, 2, 0);
    state.counters["insert_100k_ms"] = milliseconds(in, 2);
    state.counters["rounds_coding"] = static_cast<double>(c.size());
    state.counters["rounds_sized"] = static_cast<double>(s.size());
  }
}

BENCHMARK(MarkerScan)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(Split)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(Compose)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitAndCompose)->Arg(kFullLength / 4)->Arg(kFullLength)->Unit(benchmark::kMillisecond);
BENCHMARK(InlineCode)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrip)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
BENCHMARK(EditorCommit)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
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
  // One processor for the whole run, as the other benchmarks measure.
  const TqBench::Processors processors = TqBench::pinToOneProcessor();
  benchmark::AddCustomContext("processors_allowed", processors.allowed);
  benchmark::AddCustomContext("processors_allowed_count", std::to_string(processors.count));
  benchmark::AddCustomContext("measured_on_processor",
                              processors.pinned >= 0 ? std::to_string(processors.pinned) : "none");
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const auto& f = recorder.figures;
  auto at = [&f](const char* name) {
    auto it = f.find(name);
    return it == f.end() ? 0.0 : it->second;
  };
  // The summary follows a table for people, never JSON or CSV.
  if (!f.empty() && dynamic_cast<benchmark::ConsoleReporter*>(recorder.shown)) {
    std::printf("\n");
    TqBench::printProcessors(processors);
    std::printf("medians of paired runs\n");
    std::printf(
        "a code of %.0f characters, %.0f sub-fields at its top, composed back into %.0f characters with the "
        "sub-fields' codes (MB = a million characters):\n",
        at("code_characters"), at("code_subfields"), at("composed_characters"));
    std::printf("marker scan:         %9.1f MB/s\n", at("scan_MB_per_s"));
    std::printf("split:               %9.1f MB/s  %.2fx the scan's throughput\n", at("split_MB_per_s"),
                at("fig_split_vs_scan"));
    std::printf("compose alone:                       %.2fx the scan's throughput\n", at("fig_compose_vs_scan"));
    std::printf("split and compose:   %9.1f MB/s  %.2fx the scan's throughput (0.50 asked)\n",
                at("split_compose_MB_per_s"), at("fig_split_compose_vs_scan"));
    std::printf("4x the code: split takes %.2fx the time, split and compose %.2fx (4.00 is linear)\n",
                at("fig_split_growth_4x"), at("fig_split_compose_growth_4x"));
    std::printf("varied codes of 1k / 10k / 100k sub-fields, ms; growth 10k to 100k (10 is linear):\n");
    std::printf("  host reads the inline code: %8.2f %8.2f %9.2f  %.2fx\n", at("inline_1k_ms"), at("inline_10k_ms"),
                at("inline_100k_ms"), at("fig_inline_growth_10k_100k"));
    std::printf("  round trip:                 %8.2f %8.2f %9.2f  %.2fx (at most 12 asked)\n", at("roundtrip_1k_ms"),
                at("roundtrip_10k_ms"), at("roundtrip_100k_ms"), at("fig_roundtrip_growth_10k_100k"));
    std::printf("  editor: a key, then Return: %8.2f %8.2f %9.2f  %.2fx\n", at("commit_1k_ms"), at("commit_10k_ms"),
                at("commit_100k_ms"), at("fig_commit_growth_10k_100k"));
    std::printf(
        "insertion into a drawing's field of %d items: %.1f ms; 2x the items take %.2fx the time, "
        "4x %.2fx (2.00 and 4.00 are linear)\n",
        kFullItems, at("insert_100k_ms"), at("fig_insert_growth_2x"), at("fig_insert_growth_4x"));
  }
  benchmark::Shutdown();
  return 0;
}
