#pragma once
// Inputs that hold far less than they claim, or never end: what the readers must stop on
// early, and the means to see that they did (bytes taken, memory committed).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/files/byte_stream.h"
#include "platform/core/exception.h"
#include "tests/support/picture.h"

// Counts the bytes a reader takes from the stream it wraps.
class CountingStream final : public ByteStream {
 public:
  explicit CountingStream(ByteStream& inner) : inner_(inner) {}
  std::size_t ReadSome(std::uint8_t* into, std::size_t count) override;
  std::size_t taken() const { return taken_; }

 private:
  ByteStream& inner_;
  std::size_t taken_ = 0;
};

// What a reader made of a stream (an `Outcome` of a picture or an error text), and the bytes
// it took: `decode` reads a counting stream and returns the bitmap.
template <class Outcome>
struct Counted {
  Outcome outcome;
  std::size_t taken = 0;
};

template <class Outcome, class Decode>
Counted<Outcome> DecodeCountingWith(ByteStream& file, Decode decode) {
  CountingStream counting(file);
  Counted<Outcome> result;
  try {
    result.outcome.picture = PictureOf(decode(counting));
  } catch (const Exception& error) {
    result.outcome.error = error.what();
  }
  result.taken = counting.taken();
  return result;
}

// How much `work` raises the peak resident memory of a child process that runs it alone.
std::size_t PeakResidentGrowth(const std::function<void()>& work);

// A sparse file of `size` bytes at `path` whose first bytes are `start`.
void WriteSparseFile(const std::string& path, const std::vector<std::uint8_t>& start,
                     std::size_t size);

// A named pipe at `path` that a thread feeds with `start` and then zeros, until the reader
// closes it.
class EndlessFifo {
 public:
  EndlessFifo(const std::string& path, std::vector<std::uint8_t> start);
  EndlessFifo(const EndlessFifo&) = delete;
  EndlessFifo& operator=(const EndlessFifo&) = delete;
  ~EndlessFifo();
  // Bytes written before the reader closed the pipe.
  std::size_t Fed();

 private:
  std::thread writer_;
  std::size_t fed_ = 0;
};
