#pragma once
// Work cut into pieces for the programs' one pool of threads. The codecs cannot know the
// engine, whose pool it is, so each program installs that pool here at start-up; where none is
// installed (a test of the codecs alone), every piece runs on the calling thread.

#include <cstddef>
#include <functional>

// Calls body(k) once for every k from 0 to count - 1, on the pool's threads and the calling
// one, and returns when every call has returned. `body` does not throw.
using PieceRunner = void (*)(std::size_t count, const std::function<void(std::size_t)>& body);

// Installs the runner that RunPieces uses from now on, and the threads it runs pieces on (the
// calling one included; PieceThreadCount); null goes back to the calling thread alone.
void InstallPieceRunner(PieceRunner runner, unsigned threads = 1);

// The threads the installed runner runs pieces on, at least 1: how many pieces keep it busy.
unsigned PieceThreadCount();

// Calls body(k) for every k from 0 to count - 1 on the installed runner, in no fixed order.
// The first exception a piece throws is rethrown here once every piece has returned; pieces
// that have not started by then are skipped.
void RunPieces(std::size_t count, const std::function<void(std::size_t)>& body);
