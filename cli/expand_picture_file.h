#pragma once
// One batch enlargement: the window's load, "GO" and store, one after the other, with the
// result held whole or made and written band by band.

#include <string>

#include "cli/batch_job.h"
#include "platform/bitmap/bitmap.h"
#include "platform/core/work_progress.h"

struct Enlargement {
  TBitmap result;
  std::string time_text;
};

// The steps of the whole-picture path before the store: the picture and its result held whole.
Enlargement EnlargeWholePicture(const ExpandRequest& request, BatchStopwatch& stopwatch);

// Refuses, before any work, an OUTPUT (as the store names it) that is the INPUT file itself
// through any name, symbolic link or hard link; standard input or output that is the same
// regular file as the other end; and a terminal as standard output for "-".
void CheckOutputIsNotInput(const ExpandRequest& request);

// Stores the result as request.output says: standard output for "-"; tells `progress` how far
// the store has come.
void StoreResult(const TBitmap& result, const ExpandRequest& request,
                 const WorkProgress& progress = {});

// Reads request.input ("-": standard input, by its first bytes) as the window's load does, enlarges
// it by request.factor timed as "GO" times it (request.repeat times when asked), writes
// request.output as the window's store does and returns the time text: the stopwatch's elapsed
// text, or with a repeat the best and the median time separated by a space. Any error is an
// exception with the user's message; OUTPUT is then left as it was. A BMP, PNG or JPEG file is
// written band by band (EnlargeInBands), with a few bands of the result held at a time;
// another (WebP, standard output) from the whole result, telling `store_progress` how far.
std::string ExpandPictureFile(const ExpandRequest& request, BatchStopwatch& stopwatch,
                              const WorkProgress& store_progress = {});
