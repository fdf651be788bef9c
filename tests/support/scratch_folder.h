#pragma once
// A fresh folder for one test's files, removed with everything in it afterwards.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::string& path() const { return path_; }
  // The path of a file in the folder, whether or not it exists.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes the bytes to a file of the folder and returns its path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string WriteText(const std::string& name, std::string_view text) const;
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
std::string ReadFileText(const std::string& path);
// Replaces the file's content, creating it where it does not exist.
void WriteFileText(const std::string& path, std::string_view text);
