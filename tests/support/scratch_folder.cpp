/*
 * Creates a uniquely named temporary folder with mkdtemp, reads and writes its files as raw bytes,
 * and removes the whole tree on destruction.
 */
#include "tests/support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, hence the writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(const std::string& name,
                                 const std::vector<std::uint8_t>& bytes) const {
  // Views the bytes as characters without copying them.
  return WriteText(name,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ScratchFolder::WriteText(const std::string& name, std::string_view text) const {
  const std::string file = File(name);
  WriteFileText(file, text);
  return file;
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  // Names come in the iterator's unspecified order.
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  return names;
}

std::string ReadFileText(const std::string& path) {
  // Binary mode, so bytes come back without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  const std::string text = ReadFileText(path);
  return {text.begin(), text.end()};
}

void WriteFileText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The stream's failure state covers both a failed open and a failed write.
  if (!out)
    throw std::runtime_error("cannot write " + path);
}
