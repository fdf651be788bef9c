// Speed of the enlargements against the speed at which the machine writes their destination:
// Expand2x and Expand3x on 2000 x 2000 and 4000 x 3000 sources, each beside a memset of its
// destination's bytes, the destination sized beforehand as the enlarge command sizes it. After
// the runs a summary gives each routine's median time as a multiple of its memset's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/expansion_unit.h"
#include "engine/fast_row_kernels.h"
#include "engine/fpu_mode.h"
#include "engine/plane_access.h"
#include "engine/reference_passes.h"

namespace {

struct SourceSize {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const SourceSize kSizes[] = {{2000, 2000}, {4000, 3000}};

// One source picture and its two destinations, made once and kept for every benchmark.
struct Pictures {
  TBitmap source, two_fold, three_fold;
};

Pictures& PicturesOf(const SourceSize& size) {
  static std::map<int, std::unique_ptr<Pictures>> made;
  auto& entry = made[size.width * 100000 + size.height];
  if (!entry) {
    entry = std::make_unique<Pictures>();
    entry->source.SetPixelFormat(pf32bit);
    entry->source.SetSize(size.width, size.height);
    std::mt19937 generator(size.width + size.height);
    for (int row = 0; row < size.height; ++row) {
      std::uint32_t* line = entry->source.ScanLine(row);
      for (int column = 0; column < size.width; ++column)
        line[column] = static_cast<std::uint32_t>(generator());
    }
    for (auto [destination, factor] : {std::pair{&entry->two_fold, 2}, {&entry->three_fold, 3}}) {
      destination->SetPixelFormat(pf32bit);
      destination->SetSize(factor * size.width, factor * size.height);
    }
  }
  return *entry;
}

// The lowest address of a bitmap's pixels, whichever its storage order.
std::uint32_t* PixelMemory(TBitmap& bitmap) {
  return std::min(bitmap.ScanLine(0), bitmap.ScanLine(bitmap.Height() - 1));
}

std::size_t ByteCount(const TBitmap& bitmap) {
  return static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * sizeof(std::uint32_t);
}

TBitmap& DestinationOf(Pictures& pictures, int factor) {
  return factor == 2 ? pictures.two_fold : pictures.three_fold;
}

void Memset(benchmark::State& state, SourceSize size, int factor) {
  TBitmap& destination = DestinationOf(PicturesOf(size), factor);
  std::uint32_t* memory = PixelMemory(destination);
  const std::size_t bytes = ByteCount(destination);
  std::memset(memory, 0, bytes);  // first touch outside the timing
  for (auto _ : state) {
    std::memset(memory, 0x5A, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

using Routine = void (*)(TBitmap& destination, const TBitmap& source);

void Enlarge(benchmark::State& state, SourceSize size, int factor, Routine routine) {
  Pictures& pictures = PicturesOf(size);
  TBitmap& destination = DestinationOf(pictures, factor);
  std::memset(PixelMemory(destination), 0, ByteCount(destination));
  for (auto _ : state) {
    routine(destination, pictures.source);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ByteCount(destination)));
}

// The fast passes on the x86-64 baseline kernels, as on a processor without AVX2.
void BaselineExpand2x(TBitmap& destination, const TBitmap& source) {
  FastExpand2xPassesWith(AccessPlanes(destination, source, 2), Sse2RowKernels());
}
void BaselineExpand3x(TBitmap& destination, const TBitmap& source) {
  FastExpand3xPassesWith(AccessPlanes(destination, source, 3), Sse2RowKernels());
}

constexpr int kRepetitions = 5;

void RegisterAll() {
  for (const SourceSize& size : kSizes) {
    const std::string suffix = "/" + size.Name();
    const auto timed = [](benchmark::internal::Benchmark* benchmark, int repetitions) {
      benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
      if (repetitions > 1)
        benchmark->Repetitions(repetitions)->ReportAggregatesOnly(true);
    };
    for (int factor : {2, 3}) {
      const std::string fold = factor == 2 ? "2x" : "3x";
      timed(benchmark::RegisterBenchmark(("memset" + fold + suffix).c_str(), Memset, size, factor),
            kRepetitions);
      timed(benchmark::RegisterBenchmark(("Expand" + fold + suffix).c_str(), Enlarge, size, factor,
                                         factor == 2 ? Expand2x : Expand3x),
            kRepetitions);
      timed(benchmark::RegisterBenchmark(("BaselineExpand" + fold + suffix).c_str(), Enlarge, size,
                                         factor, factor == 2 ? BaselineExpand2x : BaselineExpand3x),
            1);
    }
    // The straightforward routines, for comparison: one timed run each (the three-fold one
    // takes over a second on the smaller picture).
    timed(benchmark::RegisterBenchmark(("ReferenceExpand2x" + suffix).c_str(), Enlarge, size, 2,
                                       ReferenceExpand2x)
              ->Iterations(3),
          1);
    if (size.width == 2000)
      timed(benchmark::RegisterBenchmark(("ReferenceExpand3x" + suffix).c_str(), Enlarge, size, 3,
                                         ReferenceExpand3x)
                ->Iterations(1),
            1);
  }
}

// The console report, keeping each benchmark's median (or only) time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& report) override {
    for (const Run& run : report) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((single || median) && !run.error_occurred)
        milliseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(report);
  }

  void PrintRatios() const {
    std::printf("\nTime as a multiple of a memset of the destination (medians of %d):\n",
                kRepetitions);
    for (const SourceSize& size : kSizes)
      for (const char* fold : {"2x", "3x"}) {
        const std::string suffix = std::string(fold) + "/" + size.Name();
        const auto memset = milliseconds_.find("memset" + suffix);
        const auto fast = milliseconds_.find("Expand" + suffix);
        if (memset == milliseconds_.end() || fast == milliseconds_.end())
          continue;
        std::printf("  Expand%s: %.2f ms, memset %.2f ms, ratio %.2f (target %s)\n", suffix.c_str(),
                    fast->second, memset->second, fast->second / memset->second,
                    std::string(fold) == "2x" ? "1.1" : "1.6");
      }
  }

 private:
  std::map<std::string, double> milliseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
