#include "cli/repeat_summary.h"

#include <algorithm>

#include "platform/runtime/format_float.h"

namespace {

// The stopwatch's own pattern: each time reads as a single run's time would.
constexpr const char* kTimePattern = "#####0.0###";

}  // namespace

std::string BestAndMedianText(std::vector<double> microseconds) {
  std::sort(microseconds.begin(), microseconds.end());
  const std::size_t middle = microseconds.size() / 2;
  const double median = microseconds.size() % 2 == 1
                            ? microseconds[middle]
                            : (microseconds[middle - 1] + microseconds[middle]) / 2;
  return FormatFloat(kTimePattern, microseconds.front()) + " " + FormatFloat(kTimePattern, median);
}
