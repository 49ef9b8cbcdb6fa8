// What the field editor's benchmarks share: the varied field codes they measure
// on, and how they start and end (one processor, the console's summary).
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <random>
#include <string>

// GCC 12 at -O3 takes the processor list's string concatenation here for an
// overlapping copy (a known false -Wrestrict report).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include "Processors.h"
#pragma GCC diagnostic pop

namespace TqBench {

// A field code with `subFields` sub-fields of varied kinds and formats between
// text runs of different lengths, some nested.
inline std::wstring variedCode(int subFields, unsigned seed) {
  std::mt19937 random(seed);
  const wchar_t* kinds[] = {
      L"<<\\TqText \"%\">>",
      L"<<\\TqDate \\f \"d MMMM yyyy\">>",
      L"<<\\TqDate \\f \"M/d/yy\">>",
      L"<<\\TqFileName \\f \"noext\">>",
      L"<<\\TqFileName>>",
      L"<<\\TqDocProp \\p \"Author\">>",
      L"<<\\TqDocProp \\p \"Title\">>",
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

// Whether the output is the console's table, which a summary may follow (never JSON or CSV).
inline bool consoleOutput(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--benchmark_format=", 0) == 0 && argument != "--benchmark_format=console") return false;
  }
  return true;
}

// One processor for the whole run and the programs it starts, as the other
// benchmarks measure; said on the console and in the JSON output's context.
inline Processors measureOnOneProcessor(bool console) {
  Processors processors = pinToOneProcessor();
  if (console) printProcessors(processors);
  benchmark::AddCustomContext("processors_allowed", processors.allowed);
  benchmark::AddCustomContext("processors_allowed_count", std::to_string(processors.count));
  return processors;
}

// The figures of the last run by name, for the summary.
using Figures = std::map<std::string, double>;

// Keeps the counters of a run as its figures.
inline void keepFigures(const benchmark::State& state, Figures& figures) {
  figures.clear();
  for (const auto& [name, counter] : state.counters) figures[name] = counter.value;
}

// A figure of the last run; 0 when there is none.
inline double figureOf(const Figures& figures, const char* name) {
  auto it = figures.find(name);
  return it == figures.end() ? 0.0 : it->second;
}

}  // namespace TqBench
