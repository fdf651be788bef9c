// wake-up-time [THREADS] [RUNS]: how long the pass threads take to start a pass, in
// microseconds: the median time from posting a pass of one index per thread until every
// thread has taken its index, with the workers asleep (as between two enlargements) and with
// them made ready (as right before the stopwatch starts). 8 threads and 200 runs unless told.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/pass_threads.h"

namespace {

using Clock = std::chrono::steady_clock;

double PassStartMicroseconds(unsigned threads) {
  std::atomic<unsigned> arrived{0};
  const Clock::time_point posted = Clock::now();
  // Each index waits for all: so each thread takes exactly one.
  RunOnPassThreads(threads, threads, [&](std::size_t) noexcept {
    arrived.fetch_add(1);
    while (arrived.load() < threads)
      ;
  });
  return std::chrono::duration<double, std::micro>(Clock::now() - posted).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 8;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 200;
  StartPassThreads();
  std::vector<double> asleep, ready;
  for (int run = 0; run < runs; ++run) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the workers fall asleep
    asleep.push_back(PassStartMicroseconds(threads));
    const PassThreadsReady made_ready(threads);
    ready.push_back(PassStartMicroseconds(threads));
  }
  std::printf("%u threads: asleep %.1f us, made ready %.1f us (medians of %d)\n", threads,
              Median(asleep), Median(ready), runs);
  return 0;
}
