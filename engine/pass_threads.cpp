#include "engine/pass_threads.h"

#include <immintrin.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/fpu_mode.h"

namespace {

// More is no use for the passes, and keeps a mistyped OMP_NUM_THREADS from costing much.
constexpr unsigned kMostThreads = 256;

// How long PassThreadsReady waits for the workers to spin: on a quiet machine eight of them do
// within about 80 µs. On a busy one the pass starts without the others, which join it late or
// not at all; waiting longer would only spend the caller's and the early workers' share of
// their processors on spinning, so that the system takes the processors from them within the
// pass instead.
constexpr std::chrono::microseconds kLongestReadyWait{200};

// Spins of a caller waiting for the last worker before it sleeps until that one is done.
constexpr int kSpinsBeforeSleep = 1 << 12;

struct Job {
  PassBody body;
  std::size_t count;
  FloatingPointMode mode;
  std::atomic<std::size_t> next{0};
  std::atomic<unsigned> left{0};  // workers that joined the job and have left it
};

// The open job's entry word: the job's number in the high half, the workers that joined it
// in the low one, and kClosed once its caller has run out of indices. A worker joins only an
// open job of the number it was posted, so the caller waits for the workers that took part,
// never for one the system has not yet given a processor.
constexpr std::uint64_t kClosed = std::uint64_t{1} << 31;
constexpr std::uint64_t kJoinedMask = kClosed - 1;

// Calls job.body for the job's next indices while there are any.
void TakeIndices(Job& job) {
  for (std::size_t k = job.next.fetch_add(1, std::memory_order_relaxed); k < job.count;
       k = job.next.fetch_add(1, std::memory_order_relaxed))
    job.body(k);
}

struct Worker {
  std::atomic<std::uint32_t> posted{0};  // the number of the last job posted to this worker
  // What the worker sleeps on; every change of what it waits for bumps it when it sleeps.
  std::atomic<std::uint32_t> signal{0};
  std::atomic<bool> sleeping{false};
  unsigned served_readiness = 0;  // the readiness it last served a job under (its own)
  std::thread thread;
};

class Pool {
 public:
  Pool() {
    const unsigned helpers = std::max(PassThreadCount(), 2u) - 1;
    for (unsigned i = 0; i < helpers; ++i)
      workers_.push_back(std::make_unique<Worker>());
    for (unsigned i = 0; i < helpers; ++i)
      workers_[i]->thread = std::thread([this, i] { Serve(*workers_[i], i); });
  }

  ~Pool() {
    stopping_.store(true);
    for (const auto& worker : workers_)
      Wake(*worker);
    for (const auto& worker : workers_)
      worker->thread.join();
  }

  void Run(std::size_t count, unsigned threads, PassBody body) {
    std::unique_lock lock(running_, std::try_to_lock);
    if (!lock.owns_lock()) {  // another thread's passes have the workers
      for (std::size_t k = 0; k < count; ++k)
        body(k);
      return;
    }
    const auto helpers =
        static_cast<unsigned>(std::min<std::size_t>({threads - 1, workers_.size(), count - 1}));
    Job job{.body = body, .count = count, .mode = CurrentFloatingPointMode()};
    if (++jobs_posted_ == 0)  // 0 is what a worker has seen before its first job
      ++jobs_posted_;
    const std::uint32_t number = jobs_posted_;
    job_ = &job;
    entry_.store(std::uint64_t{number} << 32, std::memory_order_release);
    for (unsigned i = 0; i < helpers; ++i) {
      workers_[i]->posted.store(number);
      Wake(*workers_[i]);
    }
    TakeIndices(job);
    const auto joined =
        static_cast<unsigned>(entry_.fetch_or(kClosed, std::memory_order_acq_rel) & kJoinedMask);
    // The job lives on this stack: every worker that joined must have left it. A short spin,
    // then sleep: on a busy machine a spinning caller would take a core from the workers it
    // waits for.
    for (int spins = 0; spins < kSpinsBeforeSleep; ++spins) {
      if (job.left.load(std::memory_order_acquire) == joined)
        return;
      _mm_pause();
    }
    for (;;) {
      const std::uint32_t left = workers_left_.load();
      if (job.left.load(std::memory_order_acquire) == joined)
        return;
      workers_left_.wait(left);
    }
  }

  // Makes the first `helpers` workers (at least) spin; returns how many spun before.
  unsigned HoldReady(unsigned helpers) {
    helpers = std::min(helpers, static_cast<unsigned>(workers_.size()));
    const unsigned previous = ready_helpers_.load();
    if (helpers <= previous)
      return previous;
    readiness_.fetch_add(1);
    ready_helpers_.store(helpers);
    for (unsigned i = 0; i < helpers; ++i)
      Wake(*workers_[i]);
    const auto until = std::chrono::steady_clock::now() + kLongestReadyWait;
    while (spinning_.load() < helpers && std::chrono::steady_clock::now() < until)
      _mm_pause();
    return previous;
  }

  unsigned ReadyHelpers() const { return ready_helpers_.load(); }
  void ReleaseReady(unsigned previous) { ready_helpers_.store(previous); }

 private:
  // The waker first changes what the worker waits for, then looks whether it sleeps; the
  // worker first says it sleeps, then looks again: one of them sees the other.
  static void Wake(Worker& worker) {
    if (worker.sleeping.load()) {
      worker.signal.fetch_add(1);
      worker.signal.notify_one();
    }
  }

  void Serve(Worker& self, unsigned index) {
    std::uint32_t seen = 0;
    for (;;) {
      const std::uint32_t posted = WaitForJob(self, index, seen);
      if (posted == seen)
        return;  // stopping
      seen = posted;
      // Spinning is for the one pass it was made ready for: after it the worker sleeps, so
      // that it takes no core from the threads still working.
      self.served_readiness = readiness_.load();
      if (!Join(posted))
        continue;  // its caller has run out of indices, or gone on to another job
      Job& job = *job_;
      LoadFloatingPointMode(job.mode);
      TakeIndices(job);
      job.left.fetch_add(1, std::memory_order_release);
      // The job may be gone from here on; the pool's counter is not.
      workers_left_.fetch_add(1);
      workers_left_.notify_one();
    }
  }

  // Whether the worker takes part in job `number`: only while that job is open.
  bool Join(std::uint32_t number) {
    std::uint64_t entry = entry_.load(std::memory_order_acquire);
    while ((entry >> 32) == number && (entry & kClosed) == 0) {
      if (entry_.compare_exchange_weak(entry, entry + 1, std::memory_order_acq_rel))
        return true;
    }
    return false;
  }

  bool Spins(const Worker& self, unsigned index) const {
    return index < ready_helpers_.load() && self.served_readiness != readiness_.load();
  }

  // The worker's next job count once it differs from `seen`; `seen` when the pool stops.
  std::uint32_t WaitForJob(Worker& self, unsigned index, std::uint32_t seen) {
    bool counted = false;  // among the spinning workers
    const auto count_spinning = [&](bool spinning) {
      if (spinning != counted)
        spinning_.fetch_add(spinning ? 1 : -1);
      counted = spinning;
    };
    for (;;) {
      const std::uint32_t posted = self.posted.load();
      if (posted != seen || stopping_.load()) {
        count_spinning(false);
        return stopping_.load() ? seen : posted;
      }
      if (Spins(self, index)) {
        count_spinning(true);
        _mm_pause();
        continue;
      }
      count_spinning(false);
      const std::uint32_t signal = self.signal.load();
      self.sleeping.store(true);
      if (self.posted.load() == seen && !Spins(self, index) && !stopping_.load())
        self.signal.wait(signal);
      self.sleeping.store(false);
    }
  }

  std::mutex running_;  // one caller's passes at a time
  Job* job_ = nullptr;  // written before a job is posted, read by the workers that join it
  std::uint32_t jobs_posted_ = 0;               // by the caller that holds running_
  std::atomic<std::uint64_t> entry_{0};         // the open job's number, joined workers, kClosed
  std::atomic<unsigned> ready_helpers_{0};      // workers 0 to this - 1 spin when idle
  std::atomic<unsigned> readiness_{0};          // how many times workers were made ready
  std::atomic<std::uint32_t> workers_left_{0};  // workers that left a job, for the caller
  std::atomic<unsigned> spinning_{0};
  std::atomic<bool> stopping_{false};
  std::vector<std::unique_ptr<Worker>> workers_;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

unsigned CountPassThreads() {
  const char* chosen = std::getenv("OMP_NUM_THREADS");
  if (chosen != nullptr && std::isdigit(static_cast<unsigned char>(*chosen))) {
    const unsigned long threads = std::strtoul(chosen, nullptr, 10);
    if (threads > 0)
      return static_cast<unsigned>(std::min<unsigned long>(threads, kMostThreads));
  }
  cpu_set_t processors;
  if (sched_getaffinity(0, sizeof processors, &processors) == 0)
    return std::clamp(static_cast<unsigned>(CPU_COUNT(&processors)), 1u, kMostThreads);
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

}  // namespace

unsigned PassThreadCount() {
  static const unsigned threads = CountPassThreads();
  return threads;
}

void StartPassThreads() {
  ThePool();
}

PassThreadsReady::PassThreadsReady(unsigned threads)
    : held_(threads > 1), previous_(held_ ? ThePool().HoldReady(threads - 1) : 0) {}

PassThreadsReady::~PassThreadsReady() {
  if (held_)
    ThePool().ReleaseReady(previous_);
}

void RunOnPassThreads(std::size_t count, unsigned threads, PassBody body) {
  if (threads <= 1 || count <= 1) {
    for (std::size_t k = 0; k < count; ++k)
      body(k);
    return;
  }
  ThePool().Run(count, threads, body);
}

void RunOnAllPassThreads(std::size_t count, const std::function<void(std::size_t)>& body) {
  RunOnPassThreads(count, PassThreadCount(), body);
}
