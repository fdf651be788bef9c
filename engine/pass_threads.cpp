#include "engine/pass_threads.h"

#include <omp.h>
#include <unistd.h>

#include <cstdlib>

void PreferSleepingPassThreads(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr)
    return;
  if (setenv("OMP_WAIT_POLICY", "passive", /*overwrite=*/1) != 0)
    return;
  execv("/proc/self/exe", argv);
  // Only where the program could not be started again: it goes on with spinning threads.
}

void StartPassThreads() {
#pragma omp parallel
  {
    // Nothing to do: the runtime keeps the team's threads for the passes' regions.
  }
}
