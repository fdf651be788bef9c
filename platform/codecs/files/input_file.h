#pragma once
// A picture file opened for reading, with the layer's errors.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/files/byte_stream.h"
#include "platform/codecs/files/file_bytes.h"

class InputFile final : public ByteSource, public ByteStream {
 public:
  // EFOpenError ("Cannot open file "%s". %s", with the system's text), also for a folder.
  explicit InputFile(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // A regular file can be read at any offset; anything else (a pipe) only whole.
  bool Seekable() const { return seekable_; }
  // For a seekable file.
  std::size_t Size() const override { return size_; }
  void Read(std::size_t offset, std::size_t count, std::uint8_t* into) override;
  // The next bytes from where reading stands, for a file of any kind.
  std::size_t ReadSome(std::uint8_t* into, std::size_t count) override;
  // The rest of the file, from where reading stands; EReadError when reading fails.
  FileBytes ReadAll();

 private:
  int fd_ = -1;
  bool seekable_ = false;
  std::size_t size_ = 0;
};
