#include "platform/runtime/message_with_full_stop.h"

std::string MessageWithFullStop(const std::string& message) {
  // Compared as unsigned bytes: the last byte of a UTF-8 letter sorts after '.' too.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + '.';
  return message;
}
