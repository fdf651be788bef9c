#include "cli/streamed_enlargement.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/band_buffer.h"
#include "cli/band_pipeline.h"
#include "cli/picture_row_source.h"
#include "cli/repeat_summary.h"
#include "cli/streamed_source.h"
#include "engine/enlarge_step.h"
#include "engine/enlargeable_source.h"
#include "engine/fast_row_kernels.h"
#include "engine/pass_threads.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/bmp/bmp_band_writer.h"
#include "platform/codecs/jpeg/jpeg_row_writer.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/png/png_row_writer.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"
#include "stopwatch/qox7components.h"

namespace {

// About this much of the result per band: enough rows that every core has its share of a
// band's enlargement (the passes give each thread 2 MiB at least), and few enough bytes that
// three bands stay well within the caches' reach of memory.
constexpr std::size_t kBandBytes = std::size_t{16} << 20;
// One band written, one being made, one ready for the next.
constexpr std::size_t kBandBuffers = 3;
// A BMP file's bands: one written while the next is made, as the enlargement outpaces the
// writing, and larger, since every band costs a pass's start and end, more so in a single run
// (400 x 41000 three-fold: 36 bands of 16 MiB printed 25 ms, 12 of 48 MiB 16 ms). 40 MiB keeps
// a 6000 x 4000 JPEG three-fold, its source held whole, under 190 MiB.
constexpr std::size_t kBmpBandBytes = std::size_t{40} << 20;
constexpr std::size_t kBmpBandBuffers = 2;
// A result up to this size is made in one band, as one pass over the whole picture: bands
// cost each pass's start and end (on 6000 x 4000 two-fold, 52 bands printed 8.9 ms against
// one pass's 6.9), worth paying only where holding the whole result would cost more.
constexpr std::size_t kOneBandBytes = std::size_t{512} << 20;
// A band is written in parts of about this size, between which the writer pauses while a band
// is timed.
constexpr std::size_t kWritePartBytes = std::size_t{1} << 20;

// Where a streamed result goes: the file's writer, fed with bands in its own order.
class BandSink : public PendingStore {
 public:
  virtual ExpansionBandBuffer::Order BufferOrder() const = 0;
  // Whether the bands come bottom first (as a bottom-up file holds them).
  virtual bool BottomBandFirst() const = 0;
  // The picture's rows from row `first` down; a band's rows come in parts, in order.
  virtual void Write(const DestinationPlane& rows, std::size_t first) = 0;
};

class BmpSink : public BandSink {
 public:
  BmpSink(const std::string& path, int width, int height) : writer_(path, width, height) {}
  ExpansionBandBuffer::Order BufferOrder() const override {
    return ExpansionBandBuffer::Order::BottomUp;
  }
  // A file takes each band at its rows' place, so the top band comes first, as the rows are
  // read; a pipe takes them in the file's order.
  bool BottomBandFirst() const override { return !writer_.WritesAnyOrder(); }
  void Write(const DestinationPlane& rows, std::size_t first) override {
    if (rows.height == 0)
      return;
    // Bottom-up in memory: the lowest row first, as the file holds them.
    writer_.WriteRowsAt(first, reinterpret_cast<const std::uint8_t*>(rows.Row(rows.height - 1)),
                        rows.height);
  }
  void Commit() override { writer_.Commit(); }

 private:
  BmpBandWriter writer_;
};

// A file whose writer takes the rows top to bottom, one at a time (PNG, JPEG).
template <class RowWriter>
class TopDownRowsSink : public BandSink {
 public:
  template <class... Arguments>
  explicit TopDownRowsSink(Arguments&&... arguments)
      : writer_(std::forward<Arguments>(arguments)...) {}
  ExpansionBandBuffer::Order BufferOrder() const override {
    return ExpansionBandBuffer::Order::TopDown;
  }
  bool BottomBandFirst() const override { return false; }
  void Write(const DestinationPlane& rows, std::size_t) override {
    for (std::size_t r = 0; r < rows.height; ++r)
      writer_.WriteRow(rows.Row(r));
  }
  void Commit() override { writer_.Commit(); }

 protected:
  RowWriter& Writer() { return writer_; }

 private:
  RowWriter writer_;
};

// A JPEG file compresses each band's rows on all cores, straight from the band.
class JpegSink : public TopDownRowsSink<JpegRowWriter> {
 public:
  using TopDownRowsSink::TopDownRowsSink;
  void Write(const DestinationPlane& rows, std::size_t) override {
    row_pointers_.resize(rows.height);
    for (std::size_t r = 0; r < rows.height; ++r)
      row_pointers_[r] = rows.Row(r);
    Writer().WriteRows(row_pointers_.data(), rows.height);
  }

 private:
  std::vector<const std::uint32_t*> row_pointers_;
};

std::unique_ptr<BandSink> SinkFor(PictureFileKind kind, const ExpandRequest& request, int width,
                                  int height) {
  const std::string path = StoredFileName(request.output);
  if (kind == PictureFileKind::Png)
    return std::make_unique<TopDownRowsSink<PngRowWriter>>(path, width, height);
  if (kind == PictureFileKind::Jpeg)
    return std::make_unique<JpegSink>(path, width, height,
                                      request.store.quality.value_or(kDefaultJpegQuality));
  return std::make_unique<BmpSink>(path, width, height);
}

// The bands of one enlargement, as the first step settles them before any is made.
struct BandPlan {
  std::vector<RowRange> bands;       // source rows, in the order they are made
  std::size_t band_rows = 0;         // destination rows of the tallest band
  std::size_t band_source_rows = 0;  // source rows of the tallest band, with the row after it
  std::size_t buffer_count = 0;
  std::size_t buffers_bytes = 0;
  unsigned threads = 1;  // that a band's enlargement runs on
};

// Sizes the bands within the pixel budget left beside the source, checks what they hold
// against it, and orders them as the sink takes them.
BandPlan PlanBands(const StreamedSource& source, int factor, int width, PictureFileKind kind,
                   const BandSizes& sizes, bool bottom_band_first) {
  const auto source_height = static_cast<std::size_t>(source.Height());
  const std::size_t source_bytes = source.HeldBytes();
  const std::size_t result_bytes = CheckedPixelBytes(
      static_cast<std::size_t>(width), CheckedMul(source_height, static_cast<std::size_t>(factor)));
  const std::size_t budget_beside = MemoryBudgetBeside(source_bytes);
  const std::size_t buffers_wanted = kind == PictureFileKind::Bmp ? kBmpBandBuffers : kBandBuffers;
  const std::size_t band_bytes =
      result_bytes <= sizes.one_band_bytes && result_bytes <= budget_beside ? result_bytes
                                                                            : sizes.band_bytes;
  const std::size_t source_row_bytes =
      CheckedMul(CheckedMul(static_cast<std::size_t>(width), 4), static_cast<std::size_t>(factor));
  // Smaller bands where the budget left beside the source asks for it, even below the least
  // rows.
  const std::size_t most_rows = budget_beside / (buffers_wanted + 1) / source_row_bytes;
  const std::size_t rows_per_band =
      std::min(std::max(band_bytes / source_row_bytes, sizes.least_band_rows), most_rows);

  BandPlan plan;
  plan.bands = SourceBandsOf(source_height, std::max<std::size_t>(1, rows_per_band));
  for (const RowRange band : plan.bands) {
    const RowRange rows = DestinationRowsOf(factor, source_height, band);
    plan.band_rows = std::max(plan.band_rows, rows.end - rows.first);
    plan.band_source_rows =
        std::max(plan.band_source_rows, std::min(band.end + 1, source_height) - band.first);
  }
  plan.buffer_count = std::min(buffers_wanted, plan.bands.size());
  const std::size_t band_buffer_bytes =
      CheckedMul(CheckedMul(static_cast<std::size_t>(width), 4), plan.band_rows);
  plan.buffers_bytes = CheckedMul(band_buffer_bytes, plan.buffer_count);
  CheckMemoryBudget(CheckedAdd(plan.buffers_bytes, source.RowsBytes(plan.band_source_rows)),
                    source_bytes);
  plan.threads = PublicPassOptions(band_buffer_bytes).threads;
  if (bottom_band_first)
    std::reverse(plan.bands.begin(), plan.bands.end());
  return plan;
}

// Makes the planned bands, each through ExpandTimed, and hands them to the sink's writer; the
// runs' times, each the sum of its bands'. Only the last run's bands are written.
std::vector<double> RunBands(const BandPlan& plan, PictureRowSource& source_rows, int factor,
                             int width, std::size_t source_height, int runs, PictureFileKind kind,
                             BandSink& sink, Tqox7Timer& timer) {
  std::vector<ExpansionBandBuffer> buffers;
  for (std::size_t i = 0; i < plan.buffer_count; ++i)
    buffers.emplace_back(static_cast<std::size_t>(width), plan.band_rows, sink.BufferOrder());
  BandPipeline pipeline(
      std::move(buffers),
      // A JPEG band goes whole, so that its pieces keep every core busy.
      {.part_rows = kind == PictureFileKind::Jpeg
                        ? plan.band_rows
                        : kWritePartBytes / (static_cast<std::size_t>(width) * 4),
       .bottom_part_first = sink.BottomBandFirst()},
      [&sink](const DestinationPlane& rows, std::size_t first) { sink.Write(rows, first); });
  std::vector<double> microseconds;
  for (int run = 0; run < runs; ++run) {
    const bool written = run == runs - 1;
    double run_microseconds = 0;
    for (const RowRange band : plan.bands) {
      const RowRange rows = DestinationRowsOf(factor, source_height, band);
      // Decoded while earlier bands are written, outside the timed interval.
      const ExpansionBand expansion{.source = source_rows.BandRows(band),
                                    .destination = pipeline.Acquire().Rows(rows.end - rows.first),
                                    .first = band.first,
                                    .last = band.end,
                                    .height = source_height};
      {
        // The writer pauses while the band is timed, and then the pass threads, which the
        // file's compression may have held until then, wake before the stopwatch starts.
        const BandPipeline::Quiet quiet(pipeline);
        ExpandTimed(factor, expansion, plan.threads, timer);
      }
      run_microseconds += timer.ElapsedMicroseconds();
      pipeline.Hand(written ? expansion.destination : DestinationPlane{}, rows.first);
    }
    microseconds.push_back(run_microseconds);
  }
  pipeline.Finish();
  return microseconds;
}

}  // namespace

bool StreamsTo(const ExpandRequest& request) {
  // Standard output takes the whole-picture store, which writes any stream as it comes.
  if (request.output == kStandardStream)
    return false;
  const PictureFileKind kind = OutputKind(request);
  // A WebP file is encoded from the whole picture.
  return kind == PictureFileKind::Bmp || kind == PictureFileKind::Png ||
         kind == PictureFileKind::Jpeg;
}

BandSizes BandSizesFor(PictureFileKind kind) {
  // A band of a very wide picture still has a row pair for every pass thread.
  return {.band_bytes = kind == PictureFileKind::Bmp ? kBmpBandBytes : kBandBytes,
          .one_band_bytes = kOneBandBytes,
          .least_band_rows = PassThreadCount()};
}

StreamedEnlargement EnlargeInBands(const ExpandRequest& request, BatchStopwatch& stopwatch,
                                   const BandSizes& sizes) {
  const int factor = request.factor;
  const PictureFileKind output_kind = OutputKind(request);
  // The result is held a band at a time, so the budget keeps no room for it beside the
  // source; the source's rows are decoded as the bands ask for them where its form allows.
  StreamedSource source(request, output_kind);

  // Made after the first load, so that a bad INPUT never waits for a calibration.
  Tqox7Timer& timer = stopwatch.Timer();

  const int width = CheckedScaledSide(source.Width(), factor);
  const int height = CheckedScaledSide(source.Height(), factor);
  CheckStorableAs(output_kind, width, height);

  std::unique_ptr<BandSink> sink = SinkFor(output_kind, request, width, height);
  // Rows decoded as they go make bands from the top down, in one run.
  if (sink->BottomBandFirst() || request.repeat > 1)
    source.ReadWhole();
  const BandPlan plan =
      PlanBands(source, factor, width, output_kind, sizes, sink->BottomBandFirst());
  const std::unique_ptr<PictureRowSource> source_rows =
      source.Rows(plan.band_source_rows, plan.buffers_bytes, sink->BufferOrder());
  const std::vector<double> microseconds =
      RunBands(plan, *source_rows, factor, width, static_cast<std::size_t>(source.Height()),
               std::max(request.repeat, 1), output_kind, *sink, timer);
  std::string time_text = request.repeat == 0 ? MicrosecondsText(microseconds.front())
                                              : BestAndMedianText(microseconds);
  return {std::move(time_text), std::move(sink)};
}
