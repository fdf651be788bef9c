// Speed of the enlargements against the speed at which the machine writes their destination:
// Expand2x and Expand3x on 2000 x 2000 and 4000 x 3000 sources, each beside a memset of its
// destination's bytes, the destination sized beforehand as the enlarge command sizes it (its
// pages already touched). After the runs a summary gives each routine's time as a multiple of
// its memset's, of the medians and of the best runs.

#include <benchmark/benchmark.h>
#include <immintrin.h>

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
#include "engine/kernel_sets.h"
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
      destination->SetPages(PixelPages::AtOnce);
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

// `copies` copies of source row s side by side from d, with streaming stores. Rows whose
// width is a multiple of sixteen words, on 64-byte lines (as the benchmark's are).
void StreamCopies(std::uint32_t* d, const std::uint32_t* s, std::size_t width, int copies) {
  for (int copy = 0; copy < copies; ++copy, d += width)
    for (std::size_t i = 0; i < width; i += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + i),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(s + i)));
}

// The same with the widest stores, which alone reach the memset's speed on some processors.
[[gnu::target("avx512f")]] void StreamCopiesAvx512(std::uint32_t* d, const std::uint32_t* s,
                                                   std::size_t width, int copies) {
  for (int copy = 0; copy < copies; ++copy, d += width)
    for (std::size_t i = 0; i < width; i += 16)
      _mm512_stream_si512(reinterpret_cast<__m512i*>(d + i), _mm512_load_si512(s + i));
}

// A streaming copy with an enlargement's memory traffic and no arithmetic: every source word
// read once, every destination word written, each destination row its source row repeated.
// Unlike a memset it reads a source, so it shows what the memory system alone allows.
void StreamFloor(benchmark::State& state, SourceSize size, int factor) {
  Pictures& pictures = PicturesOf(size);
  TBitmap& destination = DestinationOf(pictures, factor);
  const std::size_t width = static_cast<std::size_t>(size.width);
  const auto copies = ProcessorHas(KernelSet::kAvx512) ? StreamCopiesAvx512 : StreamCopies;
  for (auto _ : state) {
    for (int row = 0; row < size.height; ++row)
      for (int line = 0; line < factor; ++line)
        copies(destination.ScanLine(factor * row + line), pictures.source.ScanLine(row), width,
               factor);
    _mm_sfence();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ByteCount(destination)));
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

// The fast passes on one given set of kernels, on as many threads as the public routines use.
template <KernelSet kSet>
void FastPasses2x(TBitmap& destination, const TBitmap& source) {
  const ExpansionPlanes planes = AccessPlanes(destination, source, 2);
  FastExpand2xPassesWith(planes, RowKernelsOf(kSet), PublicPassOptions(ByteCount(destination)));
}
template <KernelSet kSet>
void FastPasses3x(TBitmap& destination, const TBitmap& source) {
  const ExpansionPlanes planes = AccessPlanes(destination, source, 3);
  FastExpand3xPassesWith(planes, RowKernelsOf(kSet), PublicPassOptions(ByteCount(destination)));
}

struct KernelSetRoutines {
  KernelSet set;
  Routine two_fold, three_fold;
};

const KernelSetRoutines kKernelSets[] = {
    {KernelSet::kSse2, FastPasses2x<KernelSet::kSse2>, FastPasses3x<KernelSet::kSse2>},
    {KernelSet::kAvx2, FastPasses2x<KernelSet::kAvx2>, FastPasses3x<KernelSet::kAvx2>},
    {KernelSet::kAvx512, FastPasses2x<KernelSet::kAvx512>, FastPasses3x<KernelSet::kAvx512>},
    {KernelSet::kAvx512Vbmi, FastPasses2x<KernelSet::kAvx512Vbmi>,
     FastPasses3x<KernelSet::kAvx512Vbmi>}};

constexpr int kRepetitions = 7;

std::string NameOf(const char* routine, const char* fold, const SourceSize& size) {
  char name[96];
  std::snprintf(name, sizeof name, "%s%s/%dx%d", routine, fold, size.width, size.height);
  return name;
}

double Smallest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

void Timed(benchmark::internal::Benchmark* benchmark, int repetitions) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
  if (repetitions > 1)
    benchmark->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Smallest);
}

void RegisterAll() {
  for (const SourceSize& size : kSizes) {
    for (int factor : {2, 3}) {
      const char* fold = factor == 2 ? "2x" : "3x";
      Timed(
          benchmark::RegisterBenchmark(NameOf("memset", fold, size).c_str(), Memset, size, factor),
          kRepetitions);
      Timed(benchmark::RegisterBenchmark(NameOf("Expand", fold, size).c_str(), Enlarge, size,
                                         factor, factor == 2 ? Expand2x : Expand3x),
            kRepetitions);
      Timed(benchmark::RegisterBenchmark(NameOf("floor", fold, size).c_str(), StreamFloor, size,
                                         factor),
            kRepetitions);
      // Each kernel set the processor has, for comparison.
      for (const KernelSetRoutines& set : kKernelSets)
        if (ProcessorHas(set.set))
          Timed(benchmark::RegisterBenchmark(
                    NameOf((std::string("Kernels_") + KernelSetName(set.set) + "/Expand").c_str(),
                           fold, size)
                        .c_str(),
                    Enlarge, size, factor, factor == 2 ? set.two_fold : set.three_fold),
                1);
    }
    // The straightforward routines: a few timed runs (the three-fold one takes about a second
    // on the smaller picture).
    Timed(benchmark::RegisterBenchmark(NameOf("Reference", "Expand2x", size).c_str(), Enlarge, size,
                                       2, ReferenceExpand2x)
              ->Iterations(3),
          1);
    if (size.width == 2000)
      Timed(benchmark::RegisterBenchmark(NameOf("Reference", "Expand3x", size).c_str(), Enlarge,
                                         size, 3, ReferenceExpand3x)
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
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (run.error_occurred)
        continue;
      if (single || (aggregate && run.aggregate_name == "median"))
        median_[run.run_name.function_name] = run.GetAdjustedRealTime();
      if (single || (aggregate && run.aggregate_name == "min"))
        best_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(report);
  }

  // Both ratios of each size: of the medians, and of the best runs.
  void PrintRatios() const {
    std::printf("\nTime as a multiple of a memset of the destination (%d runs each):\n",
                kRepetitions);
    for (const SourceSize& size : kSizes)
      for (const char* fold : {"2x", "3x"}) {
        const std::string memset = NameOf("memset", fold, size);
        const std::string fast = NameOf("Expand", fold, size);
        if (!median_.count(memset) || !median_.count(fast))
          continue;
        std::printf(
            "  %-20s median %7.2f ms, memset %6.2f ms: ratio %.2f | best %7.2f ms, memset %6.2f"
            " ms: ratio %.2f (target %s)\n",
            fast.c_str(), median_.at(fast), median_.at(memset),
            median_.at(fast) / median_.at(memset), best_.at(fast), best_.at(memset),
            best_.at(fast) / best_.at(memset), std::string(fold) == "2x" ? "1.1" : "1.25");
        const std::string floor = NameOf("floor", fold, size);
        if (median_.count(floor))
          std::printf("  %-20s median %7.2f ms: %.2f x memset; the enlargement takes %.2f x it\n",
                      floor.c_str(), median_.at(floor), median_.at(floor) / median_.at(memset),
                      median_.at(fast) / median_.at(floor));
      }
  }

 private:
  std::map<std::string, double> median_, best_;
};

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  RegisterAll();
  // Repetitions of all benchmarks interleaved at random, so that a burst of load from other
  // processes falls on the memsets and the enlargements alike.
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
    return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
