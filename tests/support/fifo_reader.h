#pragma once
// The reading end of a FIFO for tests of stores into one: everything its writer sends, from
// the writer's opening of it to its closing.

#include <cstdint>
#include <vector>

// Reads `reader` (a FIFO opened with O_NONBLOCK, so that opening it waited for no writer,
// then set blocking) until a writer has come, written and closed its end.
std::vector<std::uint8_t> ReadUntilWriterCloses(int reader);
