// Loading and storing a photo-sized picture (6000 × 4000) and its three-fold enlargement
// (18000 × 12000) as PNG, beside the same as BMP. The picture is a smooth field with a
// little noise on every pixel, as a camera's picture has, or the picture file that
// `--photo=FILE` names; the enlargement is Expand3x's. Each store goes to a name that does
// not exist yet (replacing a file costs the freeing of its blocks on top). Each file's size
// is reported as the counter "bytes".
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/expansion_unit.h"
#include "engine/pass_threads.h"
#include "platform/codecs/picture_files.h"
#include "platform/runtime/parallel_pieces.h"

namespace {

std::string ScratchPath(const std::string& name) {
  return "/tmp/png-bench-" + std::to_string(::getpid()) + "-" + name;
}

double FileBytes(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<double>(status.st_size) : 0;
}

std::string photo_path;  // --photo=FILE

std::unique_ptr<TBitmap> MakePhoto() {
  auto photo = std::make_unique<TBitmap>();
  if (!photo_path.empty()) {
    if (!LoadPictureFile(*photo, photo_path)) {
      std::fprintf(stderr, "png_bench: %s is no BMP, JPEG or PNG file\n", photo_path.c_str());
      std::exit(2);
    }
    return photo;
  }
  photo->SetPixelFormat(pf32bit);
  photo->SetSize(6000, 4000);
  std::uint32_t noise = 12345;
  for (int y = 0; y < photo->Height(); ++y) {
    std::uint32_t* row = photo->ScanLine(y);
    for (int x = 0; x < photo->Width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int jitter = static_cast<int>(noise >> 29) - 4;
      auto channel = [&](double phase) {
        const double field = 128 + 90 * std::sin(x / 700.0 + phase) * std::cos(y / 450.0 - phase);
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(field) + jitter, 0, 255));
      };
      row[x] = (channel(0) << 16) | (channel(1.3) << 8) | channel(2.6);
    }
  }
  return photo;
}

const TBitmap& Picture(int factor) {
  static const std::unique_ptr<TBitmap> photo = MakePhoto();
  static const std::unique_ptr<TBitmap> enlarged = [] {
    auto result = std::make_unique<TBitmap>();
    result->SetPixelFormat(pf32bit);
    result->SetSize(3 * photo->Width(), 3 * photo->Height());
    Expand3x(*result, *photo);
    return result;
  }();
  return factor == 1 ? *photo : *enlarged;
}

const char* Extension(int png) {
  return png ? ".png" : ".bmp";
}

void BM_Store(benchmark::State& state) {
  const TBitmap& picture = Picture(static_cast<int>(state.range(0)));
  const std::string path = ScratchPath(std::string("stored") + Extension(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
    StorePictureFile(picture, path);
  }
  state.counters["bytes"] = FileBytes(path);
  std::remove(path.c_str());
}

void BM_Load(benchmark::State& state) {
  const std::string path = ScratchPath(std::string("loaded") + Extension(state.range(1)));
  StorePictureFile(Picture(static_cast<int>(state.range(0))), path);
  for (auto _ : state) {
    TBitmap bitmap;
    LoadPictureFile(bitmap, path);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.counters["bytes"] = FileBytes(path);
  std::remove(path.c_str());
}

// Arguments: the factor of the picture (1: the photo, 3: its enlargement), then 1 for PNG.
void Sizes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"factor", "png"});
  for (const int factor : {1, 3})
    for (const int png : {0, 1})
      bench->Args({factor, png});
  bench->Iterations(3)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Store)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--photo=", 0) != 0) {
      std::fprintf(stderr, "png_bench: unknown argument %s (--photo=FILE takes a picture file)\n",
                   argv[i]);
      return 2;
    }
    photo_path = argument.substr(8);
  }
  // The PNG store compresses on the pool, as in the programs.
  StartPassThreads();
  InstallPieceRunner(RunOnAllPassThreads, PassThreadCount());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
