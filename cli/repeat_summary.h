#pragma once
// What --repeat prints: the best and the median of the measured times.

#include <string>
#include <vector>

// "BEST MEDIAN", each as the stopwatch's elapsed text formats it. The median of an even
// count is the mean of the two middle times. `microseconds` must not be empty.
std::string BestAndMedianText(std::vector<double> microseconds);
