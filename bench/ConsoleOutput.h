// How the benchmarks print their tables: in colour on a terminal, as plain text
// into a file or a pipe.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

inline benchmark::ConsoleReporter::OutputOptions consoleOutputOptions() {
  return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
}
