// parallel-writes FOLDER [MIB] [RUNS]: how long MIB mebibytes (864 unless told: a 6000 x 4000
// picture three-fold) take to reach a new file in FOLDER through ReplacingFile::WriteAt, by 1,
// 2, 4 and 8 threads at once, each taking the next 1 MiB part at its place, as the batch tool's
// writers take band parts. Prints the median of RUNS (5) for each thread count, the counts
// interleaved run by run; the file is removed after each run, outside the time.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/files/replacing_file.h"

namespace {

constexpr std::size_t kPart = std::size_t{1} << 20;

double WriteSeconds(const std::string& path, std::size_t bytes, unsigned threads,
                    const std::vector<unsigned char>& part) {
  const auto start = std::chrono::steady_clock::now();
  {
    ReplacingFile file(path);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> writers;
    for (unsigned t = 0; t < threads; ++t)
      writers.emplace_back([&] {
        for (std::size_t offset = next.fetch_add(kPart); offset < bytes;
             offset = next.fetch_add(kPart))
          file.WriteAt(part.data(), std::min(kPart, bytes - offset), offset);
      });
    for (std::thread& writer : writers)
      writer.join();
    file.Commit();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::unlink(path.c_str());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: parallel-writes FOLDER [MIB] [RUNS]\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/parallel-writes.bin";
  const std::size_t bytes = (argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 864) << 20;
  const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::vector<unsigned char> part(kPart, 0x5A);
  const unsigned counts[] = {1, 2, 4, 8};
  std::vector<std::vector<double>> seconds(std::size(counts));
  for (int run = 0; run < runs; ++run)
    for (std::size_t i = 0; i < std::size(counts); ++i)
      seconds[i].push_back(WriteSeconds(path, bytes, counts[i], part));
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    std::sort(seconds[i].begin(), seconds[i].end());
    std::printf("%u writers: %.3f s\n", counts[i], seconds[i][seconds[i].size() / 2]);
  }
}
