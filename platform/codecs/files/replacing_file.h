#pragma once
// A file written apart in its target's folder and put in the target's place only once
// complete: a store that fails part way leaves the earlier file as it was, and no end of the
// store leaves a temporary file behind.
//
// The file is written unnamed (O_TMPFILE), which the system removes whatever ends the
// process, and given its name only when complete; where the file system cannot do that (or
// /proc, through which it is named, is missing), it is written under a hidden temporary
// name, which SIGTERM, SIGINT and SIGHUP remove before the process ends, however many stores
// are in progress. SIGXFSZ is ignored, so that a write over the file-size limit fails with
// "Stream write error" instead of killing the process.
//
// Durability: a file that replaces an existing one reaches the disk (fsync) before it takes
// the name, so even a crash leaves under that name either the earlier file or the complete
// new one. A new name is given without waiting for the disk: it appears only once its file
// is complete, and the system writes the file out in its own time, so a crash soon after
// may lose the new file or its last data, never an earlier one.

#include <cstddef>
#include <string>

#include "platform/codecs/files/pending_temporaries.h"

class ReplacingFile {
 public:
  enum class Temporary {
    UnnamedWherePossible,
    Named,  // what file systems without O_TMPFILE get; for tests of that path
  };

  // Creates the temporary file. A new file gets the usual permissions (0666 less the umask),
  // a replaced one keeps its permission bits. A target that exists but is no regular file (a
  // device, a pipe) is written in place, and a pipe without a reader is refused at once
  // rather than waited for. A name of one of the process's open descriptors (/dev/stdout,
  // /dev/fd/N) writes that descriptor as it stands, from its own position: never truncated,
  // reopened or renamed over. Errors: EFCreateError ("Cannot create file "%s". %s", naming
  // `path` and the system's text), also for a target that may not be written.
  explicit ReplacingFile(const std::string& path,
                         Temporary temporary = Temporary::UnnamedWherePossible);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();

  // EWriteError ("Stream write error") when not all of the bytes can be written. When an
  // existing file is replaced, every few megabytes the disk is set to work on what is
  // written, so that Commit waits for the last ones only.
  void Write(const void* bytes, std::size_t count);
  // Whether WriteAt may place bytes anywhere: true for the temporary file, false for a device
  // or a pipe written in place, which takes its bytes in order through Write only.
  bool WritesAt() const { return !in_place_; }
  // Writes `count` bytes at `offset` of the file, apart from Write's position; safe from
  // several threads at once, each on bytes of its own. The disk is set to work on a
  // replacement's bytes every few megabytes, as for Write. EWriteError; EInvalidArgument
  // where !WritesAt().
  void WriteAt(const void* bytes, std::size_t count, std::size_t offset);
  // Puts the file in the target's place (after making it durable when it replaces one).
  // Errors: EWriteError when the data cannot be flushed, EFCreateError when the target
  // cannot be replaced.
  void Commit();

 private:
  void OpenInPlace();
  void WriteDescriptor(int descriptor);
  void OpenTemporary(Temporary temporary);
  bool NameUnnamedFile();
  void CommitNewName();
  void CommitReplacement();
  void CloseFile();

  std::string path_;        // as the user named it, for messages
  std::string target_;      // the file replaced (a symbolic link's target)
  std::string name_;        // the target's name within its folder
  std::string temporary_;   // the hidden name; empty while unnamed or when writing in place
  bool replacing_ = false;  // the target existed when the store began
  bool in_place_ = false;   // a device or pipe, written straight
  bool unnamed_ = false;    // an O_TMPFILE file, not yet named
  int folder_ = -1;         // the target's folder
  int fd_ = -1;
  std::size_t written_ = 0;       // bytes written so far
  std::size_t written_back_ = 0;  // bytes whose writing to the disk Write started
  bool committed_ = false;
  PendingTemporary pending_;  // the hidden name, for the signal handlers
};
