#pragma once
// A file written under a temporary name in its target's folder and renamed over the target
// only once complete: a store that fails part way leaves the earlier file as it was.

#include <cstddef>
#include <string>

class ReplacingFile {
 public:
  // Creates the temporary file. A new file gets the usual permissions (0666 less the umask),
  // a replaced one keeps its permission bits. A target that exists but is no regular file
  // (a device, a pipe) is written in place. Errors: EFCreateError ("Cannot create file
  // "%s". %s", naming `path` and the system's text), also for a target that may not be
  // written.
  explicit ReplacingFile(const std::string& path);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();

  // EWriteError ("Stream write error") when not all of the bytes can be written.
  void Write(const void* bytes, std::size_t count);
  // Makes the file durable and puts it in the target's place. Errors: EWriteError when the
  // data cannot be flushed, EFCreateError when the target cannot be replaced.
  void Commit();

 private:
  std::string path_;       // as the user named it, for messages
  std::string target_;     // the file replaced (a symbolic link's target)
  std::string temporary_;  // empty when writing in place
  int fd_ = -1;
  bool committed_ = false;
};
