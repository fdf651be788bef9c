#include "engine/pass_threads.h"

#include <omp.h>

void StartPassThreads() {
#pragma omp parallel
  {
    // Nothing to do: the runtime keeps the team's threads for the passes' regions.
  }
}
