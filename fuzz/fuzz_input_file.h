#pragma once
// The readers take file names, as the window and the batch tool hand them over; a fuzz input
// is therefore written to a file of this process's own before each run.

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to this process's scratch file and returns its path.
const std::string& WriteFuzzInputFile(const std::uint8_t* data, std::size_t size,
                                      const char* extension);
