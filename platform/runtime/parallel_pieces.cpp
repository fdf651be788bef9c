/*
 * Runs numbered pieces of work through a runner that can be installed process-wide, or through a
 * plain loop on the calling thread. RunPieces wraps the body so that, once any piece throws, later
 * pieces return early. The first exception caught is rethrown after the runner returns.
 */
#include "platform/runtime/parallel_pieces.h"

#include <atomic>
#include <exception>
#include <mutex>

namespace {

void RunOnCallingThread(std::size_t count, const std::function<void(std::size_t)>& body) {
  for (std::size_t piece = 0; piece < count; ++piece)
    body(piece);
}

std::atomic<PieceRunner> installed_runner = RunOnCallingThread;
std::atomic<unsigned> installed_threads = 1;

}  // namespace

void InstallPieceRunner(PieceRunner runner, unsigned threads) {
  // A null runner or a thread count of zero falls back to one thread and the calling-thread loop.
  installed_threads.store(runner && threads > 0 ? threads : 1, std::memory_order_relaxed);
  installed_runner.store(runner ? runner : RunOnCallingThread, std::memory_order_release);
}

unsigned PieceThreadCount() {
  return installed_threads.load(std::memory_order_relaxed);
}

void RunPieces(std::size_t count, const std::function<void(std::size_t)>& body) {
  std::mutex error_mutex;
  std::exception_ptr error;
  std::atomic<bool> failed = false;
  const std::function<void(std::size_t)> guarded = [&](std::size_t piece) {
    // Pieces already running when one fails still finish; only pieces that start afterwards return
    // early.
    if (failed.load(std::memory_order_relaxed))
      return;
    try {
      body(piece);
    } catch (...) {
      const std::lock_guard lock(error_mutex);
      // When several pieces throw, only the first exception stored under the mutex is kept.
      if (!error)
        error = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
    }
  };
  installed_runner.load(std::memory_order_acquire)(count, guarded);
  if (error)
    std::rethrow_exception(error);
}
