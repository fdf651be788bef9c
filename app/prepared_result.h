#pragma once
// The result's memory made ready while the user looks at a loaded picture: a thread of its
// own maps, faults in and zeroes the block that "GO" then takes, so that the first "GO" on a
// large picture does not wait for the system to clear hundreds of megabytes. Only this
// thread's allocation runs off the window's thread; the handlers, the enlargement and the
// stopwatch stay on it.

#include <cstddef>
#include <thread>

#include "platform/bitmap/pixel_memory.h"

class PreparedResult {
 public:
  PreparedResult() = default;
  ~PreparedResult();
  PreparedResult(const PreparedResult&) = delete;
  PreparedResult& operator=(const PreparedResult&) = delete;

  // Starts making a block of `bytes` bytes, in place of any block made or being made before.
  // Where the system cannot give it, nothing is prepared: "GO" then allocates as it would.
  void Prepare(std::size_t bytes);

  // Waits until the preparation, if one runs, is done and hands over its block (empty when
  // nothing was prepared or it could not be made).
  PixelMemory Take();

 private:
  void Wait();

  std::thread maker_;
  PixelMemory memory_;  // written by maker_ until it is joined
};

// The bytes a result of `factor` × a width × height picture holds.
std::size_t ResultBytes(int width, int height, int factor);
