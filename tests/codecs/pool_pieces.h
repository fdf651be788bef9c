#pragma once
// The codecs' pieces on the engine's pool of threads, as the programs install it, with a
// thread count of the test's choosing.

class PoolPieces {
 public:
  // From now on pieces run on `threads` threads of the pool (fewer where it has fewer).
  explicit PoolPieces(unsigned threads);
  // Back to the calling thread alone.
  ~PoolPieces();
  PoolPieces(const PoolPieces&) = delete;
  PoolPieces& operator=(const PoolPieces&) = delete;
};
