/*
 * Turns the run times of a repeat into one best-and-median text.
 */
#include "cli/repeat_summary.h"

#include <algorithm>

#include "stopwatch/qox7components.h"

std::string BestAndMedianText(std::vector<double> microseconds) {
  // Sorting the copy puts the best time first. For 5, 7, 8 and 9, middle is 2 and the median is (7
  // + 8) / 2 = 7.5.
  std::sort(microseconds.begin(), microseconds.end());
  const std::size_t middle = microseconds.size() / 2;
  const double median = microseconds.size() % 2 == 1
                            ? microseconds[middle]
                            : (microseconds[middle - 1] + microseconds[middle]) / 2;
  // Each time reads as a single run's time would.
  return MicrosecondsText(microseconds.front()) + " " + MicrosecondsText(median);
}
