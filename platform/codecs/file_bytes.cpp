#include "platform/codecs/file_bytes.h"

#include "platform/codecs/input_file.h"

// The InputFile is closed when it goes out of scope, after ReadAll has returned.
FileBytes ReadFileBytes(const std::string& path) {
  return InputFile(path).ReadAll();
}
