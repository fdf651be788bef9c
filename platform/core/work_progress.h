#pragma once
// How far a long piece of work has come, told to whoever started it (a window shows it while
// the work runs). Called on the working thread only, with a fraction from 0 to 1 that never
// goes back; an empty report is never called. A report never throws: it may be called from
// between a C library's frames.

#include <functional>

using WorkProgress = std::function<void(double done)>;

inline void ReportProgress(const WorkProgress& progress, double done) {
  if (progress)
    progress(done);
}
