// The median that the benchmarks report: the middle of their measurements,
// which one slow or one lucky run does not move.
#pragma once

#include <algorithm>
#include <vector>

namespace TqBench {

// The median of some values (the mean of the middle two for an even count); 0 for none.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace TqBench
