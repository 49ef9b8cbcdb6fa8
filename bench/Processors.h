// The processors a benchmark runs on: the ones this process may use (its
// affinity mask, which taskset or a container narrows, not the machine's
// count), and the one processor that the figures are measured on.
#pragma once

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TqBench {

// The processors of a mask as a list of ranges ("0-3,8"); empty for none.
inline std::string processorList(const cpu_set_t& mask) {
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) continue;
    int last = cpu;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &mask)) ++last;
    if (!list.empty()) list += ",";
    list += std::to_string(cpu);
    if (last > cpu) {
      list += '-';
      list += std::to_string(last);
    }
    cpu = last;
  }
  return list;
}

// What the process may use and where it measures.
struct Processors {
  std::string allowed;  // the affinity mask at start, as a list
  int count = 0;        // how many processors that mask holds
  int pinned = -1;      // the processor the process now runs on alone; -1 when it could not pin
};

// Pins this process (its only thread, before any other starts; children
// inherit it) to one processor that its mask allows: the one that the
// environment variable TQ_BENCH_CPU names when the mask holds it, otherwise
// the last of the mask, which is the least likely to take the machine's
// interrupts. Processes that the benchmark starts run there too, so that a
// figure compares programs that ran on one processor each.
inline Processors pinToOneProcessor() {
  Processors processors;
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0) return processors;
  processors.allowed = processorList(mask);
  processors.count = CPU_COUNT(&mask);
  int chosen = -1;
  if (const char* wanted = std::getenv("TQ_BENCH_CPU")) {
    char* end = nullptr;
    long cpu = std::strtol(wanted, &end, 10);
    if (end != wanted && *end == '\0' && cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &mask))
      chosen = static_cast<int>(cpu);
    else
      std::fprintf(stderr, "TQ_BENCH_CPU=%s is not a processor this process may use (%s)\n", wanted,
                   processors.allowed.c_str());
  }
  for (int cpu = CPU_SETSIZE - 1; chosen < 0 && cpu >= 0; --cpu)
    if (CPU_ISSET(cpu, &mask)) chosen = cpu;
  if (chosen < 0) return processors;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(chosen, &one);
  if (sched_setaffinity(0, sizeof(one), &one) == 0) processors.pinned = chosen;
  return processors;
}

// The line that a benchmark prints first.
inline void printProcessors(const Processors& processors) {
  std::printf("processors this process may use: %s (%d); measured on processor %s alone\n", processors.allowed.c_str(),
              processors.count,
              processors.pinned >= 0 ? std::to_string(processors.pinned).c_str() : "none (could not pin)");
  std::fflush(stdout);
}

}  // namespace TqBench
