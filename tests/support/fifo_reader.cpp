/*
 * Collects a FIFO's bytes, taking an empty read before any data as no writer yet and one after
 * data as the writer's close.
 */
#include "tests/support/fifo_reader.h"

#include <unistd.h>

#include <cerrno>

std::vector<std::uint8_t> ReadUntilWriterCloses(int reader) {
  std::vector<std::uint8_t> received;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0 && !received.empty())
      return received;
    if (got > 0)
      received.insert(received.end(), buffer, buffer + got);
    else
      ::usleep(1000);  // no writer yet
  }
}
