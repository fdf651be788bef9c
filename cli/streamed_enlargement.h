#pragma once
// The batch tool's enlargement from file to file in bands: the result is made a band of rows
// at a time into a few band buffers, and each band is written while the next one is made, so
// that the memory held depends on the result's width, not its height. The file's bytes are
// those of the whole-picture path, and the time is the enlargement's own: the stopwatch's
// intervals around the bands, summed.

#include <cstddef>
#include <memory>
#include <string>

#include "cli/batch_job.h"

// Whether the request's output is written band by band (a BMP, PNG or JPEG file); a WebP
// file, and standard output, take the whole-picture path.
bool StreamsTo(const ExpandRequest& request);

// A store whose file is complete but not yet in the target's place.
class PendingStore {
 public:
  virtual ~PendingStore() = default;
  // Makes the file durable and puts it in place; the errors of the whole-picture store.
  virtual void Commit() = 0;
};

struct StreamedEnlargement {
  std::string time_text;
  std::unique_ptr<PendingStore> store;  // dropped without Commit, OUTPUT stays as it was
};

// How large the bands are made.
struct BandSizes {
  std::size_t band_bytes = 0;       // about this much of the result per band
  std::size_t one_band_bytes = 0;   // a result up to this size (within the budget): one band
  std::size_t least_band_rows = 1;  // source rows a band has at least, where the budget allows
};

// The sizes for a file of `kind`, on this machine's pass threads.
BandSizes BandSizesFor(PictureFileKind kind);

// Reads request.input as the whole-picture path does, enlarges it band by band and writes
// every band to request.output's temporary file. With --repeat N the picture is enlarged N
// times, each run timed as the sum of its bands, and the last run's bands are written. The
// pixel budget holds the source and the band buffers, not the result. Errors as
// ExpandPictureFile's.
StreamedEnlargement EnlargeInBands(const ExpandRequest& request, BatchStopwatch& stopwatch,
                                   const BandSizes& sizes);
