// Loading and storing large pictures: the BMP reader's row paths, the JPEG loader and the
// BMP writer on 4000 × 3000 pictures written to a scratch folder first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::string ScratchPath(const char* name) {
  return "/tmp/codecs-bench-" + std::to_string(::getpid()) + "-" + name;
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An uncompressed bottom-up BMP file of the given bit count (24 or 32), busy pixels.
std::string WriteBmp(int bits) {
  const std::size_t row_bytes = (static_cast<std::size_t>(kWidth) * bits / 8 + 3) / 4 * 4;
  std::vector<std::uint8_t> file(54 + row_bytes * kHeight);
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, 10, 54);
  PutU32(file, 14, 40);
  PutU32(file, 18, kWidth);
  PutU32(file, 22, kHeight);
  file[26] = 1;
  file[28] = static_cast<std::uint8_t>(bits);
  for (std::size_t i = 54; i < file.size(); ++i)
    file[i] = static_cast<std::uint8_t>(i * 31 >> 3);
  const std::string path = ScratchPath(bits == 24 ? "24.bmp" : "32.bmp");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return path;
}

void BM_LoadBmp(benchmark::State& state) {
  const std::string path = WriteBmp(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TBitmap bitmap;
    LoadPictureFile(bitmap, path);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadBmp)->Arg(24)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_StoreBmp(benchmark::State& state) {
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight);
  bitmap.SetPixelFormat(pf32bit);
  const std::string path = ScratchPath("stored.bmp");
  for (auto _ : state)
    StoreBmpFile(bitmap, path);
  std::remove(path.c_str());
}
BENCHMARK(BM_StoreBmp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
