#pragma once
// The threads that the fast passes share their rows with: OpenMP's, as many as it offers
// (OMP_NUM_THREADS limits them).

// Starts them now. The runtime makes its threads at their first use, which would otherwise
// fall inside the first enlargement and cost it about as much as the enlargement itself.
// Each program calls this once at start-up, after the kernel set is chosen.
void StartPassThreads();
