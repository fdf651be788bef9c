#pragma once
// The threads that the fast passes share their rows with: OpenMP's, as many as it offers
// (OMP_NUM_THREADS limits them).

// Makes OpenMP's idle threads sleep rather than spin, by starting the program again with
// OMP_WAIT_POLICY=passive where the variable is unset (a value the user set is kept). Call it
// first thing in main, with main's own argv: the runtime reads its variables before main runs.
//
// GNU OpenMP's idle threads spin for a few milliseconds by default, so that the next region
// starts at once. A program that enlarges one picture now and then gains nothing from that,
// and loses much where other programs are running: the spinning threads take cores from them
// and from the threads still working, and the region ends only when its last thread gets a
// core back.
void PreferSleepingPassThreads(char** argv);

// Starts the threads now. The runtime makes its threads at their first use, which would
// otherwise fall inside the first enlargement and cost it about as much as the enlargement
// itself. Each program calls this once at start-up, after the kernel set is chosen.
void StartPassThreads();
