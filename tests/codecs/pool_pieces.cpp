/*
 * Routes codec pieces through RunOnPassThreads, with the thread count kept in a file-wide atomic
 * that the installed lambda reads on each call; the destructor installs a null runner with one
 * thread.
 */
#include "pool_pieces.h"

#include <atomic>

#include "engine/pass_threads.h"
#include "platform/runtime/parallel_pieces.h"

namespace {

std::atomic<unsigned> pool_threads = 1;

}  // namespace

PoolPieces::PoolPieces(unsigned threads) {
  pool_threads.store(threads);
  InstallPieceRunner(
      [](std::size_t count, const std::function<void(std::size_t)>& body) {
        RunOnPassThreads(count, pool_threads.load(), body);
      },
      threads);
}

PoolPieces::~PoolPieces() {
  InstallPieceRunner(nullptr, 1);
}
