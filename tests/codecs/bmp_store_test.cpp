// The stored BMP file byte by byte, and what a store does to the files around it.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <string>

#include "platform/codecs/bmp/stored_bmp_header.h"
#include "platform/codecs/files/replacing_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// 54 header bytes plus 4 × 4 pixels of 4 bytes make 118. The header holds file size 118, pixel
// offset 54, header size 40, 4 × 4, one plane, 32 bits and image size 64, all little-endian.
std::vector<std::uint8_t> ExpectedFileOf4x4() {
  std::vector<std::uint8_t> bytes = {
      'B', 'M', 118, 0, 0, 0,  0, 0, 0, 0, 54, 0, 0, 0,         // file header
      40,  0,   0,   0, 4, 0,  0, 0, 4, 0, 0,  0, 1, 0, 32,     // info header ...
      0,   0,   0,   0, 0, 64, 0, 0, 0,                         // compression, image size
      0,   0,   0,   0, 0, 0,  0, 0, 0, 0, 0,  0, 0, 0, 0,  0,  // densities, colours
  };
  for (int y = 3; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t word = PatternWord(x, y);  // whole, top byte included
      for (int shift : {0, 8, 16, 24})
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
  }
  return bytes;
}

// Both row orders must store the same bottom-up bytes, since the file's order does not depend on
// the bitmap's.
TEST(BmpStore, FourByFourResultIsThe118ByteFile) {
  ScratchFolder folder;
  for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
    const std::string path = folder.File("result.bmp");
    StoreBmpFile(PatternBitmap(4, 4, order), path);
    const auto bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 118u);
    EXPECT_EQ(bytes, ExpectedFileOf4x4());
  }
}

// A 7 × 5 picture goes through a store and a load and must come back as the same 32-bit words, top
// bytes included.
TEST(BmpStore, StoredFileLoadsBackWordForWord) {
  ScratchFolder folder;
  const TBitmap picture = PatternBitmap(7, 5);
  const std::string path = folder.File("round.bmp");
  StoreBmpFile(picture, path);
  TBitmap loaded(TRowOrder::TopDown);
  ASSERT_TRUE(LoadPictureFile(loaded, path));
  EXPECT_EQ(PictureOf(loaded), PictureOf(picture));
}

TEST(BmpStore, EmptyPictureIsAHeaderOnly) {
  ScratchFolder folder;
  const std::string path = folder.File("empty.bmp");
  StoreBmpFile(TBitmap(), path);
  // With no pixels, only the 14 + 40 header bytes remain.
  EXPECT_EQ(ReadWholeFile(path).size(), 54u);
}

// A BMP's size fields are 32 bits: a file up to 4 GiB − 1 gets them exact, a larger one is
// refused, also where its size taken modulo 2^32 would look small (65536 × 65536).
struct FileSizeCase {
  int width, height;
  // When accepted, this is 54 + width × height × 4, e.g. 4 × 4 gives 118.
  std::uint64_t file_bytes;  // 0: refused
};

class StoredFileSize : public testing::TestWithParam<FileSizeCase> {};

TEST_P(StoredFileSize, FitsTheSizeFieldsExactlyOrIsRefused) {
  const FileSizeCase c = GetParam();
  if (c.file_bytes == 0) {
    // Worked out in 64 bits: 32768 × 32768 × 4 + 54 is 2^32 + 54, and 65536 × 65536 gives 2^34 +
    // 54, which modulo 2^32 would read as a 54-byte file.
    const std::uint64_t bytes = StoredBmpFileBytes(c.width, c.height);
    EXPECT_GT(bytes, 0xFFFFFFFFu);
    try {
      CheckStorableAsBmp(c.width, c.height);
      ADD_FAILURE() << "not refused";
    } catch (const EInvalidGraphicOperation& error) {
      EXPECT_EQ(std::string(error.what()), "A BMP file of " + std::to_string(c.width) + " x " +
                                               std::to_string(c.height) + " pixels would take " +
                                               std::to_string(bytes) +
                                               " bytes; the format holds at most 4294967295");
    }
    // Building the header must refuse the same sizes that CheckStorableAsBmp refuses.
    EXPECT_THROW(StoredBmpHeader(c.width, c.height), EInvalidGraphicOperation);
    return;
  }
  EXPECT_EQ(StoredBmpFileBytes(c.width, c.height), c.file_bytes);
  EXPECT_NO_THROW(CheckStorableAsBmp(c.width, c.height));
  const auto header = StoredBmpHeader(c.width, c.height);
  // Reads a little-endian 32-bit field from the header at the given byte offset.
  const auto u32 = [&header](std::size_t at) {
    return std::uint32_t{header[at]} | std::uint32_t{header[at + 1]} << 8 |
           std::uint32_t{header[at + 2]} << 16 | std::uint32_t{header[at + 3]} << 24;
  };
  EXPECT_EQ(u32(2), c.file_bytes);        // bfSize
  EXPECT_EQ(u32(34), c.file_bytes - 54);  // biSizeImage
  EXPECT_EQ(u32(18), static_cast<std::uint32_t>(c.width));
  EXPECT_EQ(u32(22), static_cast<std::uint32_t>(c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StoredFileSize,
    testing::Values(FileSizeCase{4, 4, 118}, FileSizeCase{32768, 32767, 4294836278u},
                    FileSizeCase{1073741810, 1, 4294967294u},  // the largest
                    FileSizeCase{1073741811, 1, 0}, FileSizeCase{32768, 32768, 0},
                    FileSizeCase{65536, 65536, 0}, FileSizeCase{0x7FFFFFFF, 0x7FFFFFFF, 0}),
    [](const testing::TestParamInfo<FileSizeCase>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(BmpStore, ReplacesAnExistingFileKeepingItsPermissionsAndLeavesNoTemporary) {
  ScratchFolder folder;
  // 1000 bytes, longer than the new file, so the store must replace the file rather than write
  // over its start.
  const std::string path = folder.Write("old.bmp", std::vector<std::uint8_t>(1000, 7));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  StoreBmpFile(PatternBitmap(4, 4), path);
  EXPECT_EQ(ReadWholeFile(path), ExpectedFileOf4x4());
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Only the one name remains afterwards, so no temporary file is left beside it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.bmp"});
}

TEST(BmpStore, ReplacedFileKeepsItsOwner) {
  // Changing a file's owner needs root.
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another owner";
  ScratchFolder folder;
  const std::string path = folder.Write("theirs.bmp", {1, 2, 3});
  // 65534 is the user and group nobody, defined below as kUnprivileged.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  StoreBmpFile(PatternBitmap(4, 4), path);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

TEST(BmpStore, NewFileGetsTheUsualPermissions) {
  ScratchFolder folder;
  // With umask 027, a new file gets 0666 & ~027 = 0640. The umask is restored straight after the
  // store so later tests are not affected.
  const mode_t previous = ::umask(027);
  StoreBmpFile(PatternBitmap(2, 2), folder.File("new.bmp"));
  ::umask(previous);
  struct stat status {};
  ASSERT_EQ(::stat(folder.File("new.bmp").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(BmpStore, ThroughASymbolicLinkReplacesTheFileItPointsTo) {
  ScratchFolder folder;
  const std::string real = folder.Write("real.bmp", {1, 2, 3});
  const std::string link = folder.File("link.bmp");
  std::filesystem::create_symlink(real, link);
  StoreBmpFile(PatternBitmap(4, 4), link);
  // The link must still be a link afterwards, and the new bytes must land in the file it points
  // to.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(real), ExpectedFileOf4x4());
}

TEST(BmpStore, StoreThatStopsPartWayKeepsTheEarlierFile) {
  ScratchFolder folder;
  const std::vector<std::uint8_t> earlier(500, 9);
  const std::string path = folder.Write("kept.bmp", earlier);
  try {
    // The limit object lives only inside the try block, so it is destroyed during unwinding before
    // the checks below run. 100 × 100 pixels need 40054 bytes, far beyond the limit.
    FileSizeLimit limit(4096);
    StoreBmpFile(PatternBitmap(100, 100), path);
    FAIL() << "stored";
  } catch (const EWriteError& error) {
    EXPECT_STREQ(error.what(), "Stream write error");
  }
  // The failed store must keep the earlier 500 bytes and leave no temporary name in the folder.
  EXPECT_EQ(ReadWholeFile(path), earlier);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.bmp"});
}

// A store ended part way, in a process of its own, by SIGTERM or by SIGKILL standing in for
// a crash: the earlier file stays, whether the file was written unnamed or, as on file
// systems without unnamed files, under a hidden name. Nothing else is left in the folder,
// except a hidden name under SIGKILL, which no program can catch.
struct EndedStoreCase {
  int signal;
  ReplacingFile::Temporary temporary;
  // When true, the child writes at offset 300000 instead of at the start, leaving a hole before
  // the band.
  bool at_offset = false;  // written as a band at its place, past a hole
};

class StoreEndedBySignal : public testing::TestWithParam<EndedStoreCase> {};

TEST_P(StoreEndedBySignal, LeavesTheEarlierFile) {
  ScratchFolder folder;
  const std::vector<std::uint8_t> earlier(500, 9);
  const std::string path = folder.Write("kept.bmp", earlier);
  // The signal ends only the child, so the parent can inspect the folder afterwards. The child
  // never calls Commit, so nothing may replace kept.bmp.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplacingFile file(path, GetParam().temporary);
    const std::vector<std::uint8_t> part(100000, 7);
    if (GetParam().at_offset)
      file.WriteAt(part.data(), part.size(), 300000);
    else
      file.Write(part.data(), part.size());
    ::raise(GetParam().signal);
    std::_Exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have died from that very signal, not from an exit or some other signal.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
  EXPECT_EQ(ReadWholeFile(path), earlier);
  std::vector<std::string> names = folder.Names();
  // A name beginning with '.' sorts before "kept.bmp", so a leftover hidden temporary ends up at
  // index 0.
  std::sort(names.begin(), names.end());  // a hidden name first
  // Only a named temporary under SIGKILL may stay behind, with a name beginning ".kept.bmp.". In
  // every other case the folder must hold only kept.bmp.
  if (GetParam().signal == SIGKILL && GetParam().temporary == ReplacingFile::Temporary::Named) {
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(".kept.bmp.", 0), 0u) << names[0];
  } else {
    EXPECT_EQ(names, std::vector<std::string>{"kept.bmp"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Temporaries, StoreEndedBySignal,
    testing::Values(EndedStoreCase{SIGTERM, ReplacingFile::Temporary::UnnamedWherePossible},
                    EndedStoreCase{SIGTERM, ReplacingFile::Temporary::Named},
                    EndedStoreCase{SIGKILL, ReplacingFile::Temporary::UnnamedWherePossible},
                    EndedStoreCase{SIGKILL, ReplacingFile::Temporary::Named},
                    EndedStoreCase{SIGTERM, ReplacingFile::Temporary::Named, true},
                    EndedStoreCase{SIGKILL, ReplacingFile::Temporary::UnnamedWherePossible, true}),
    [](const auto& info) {
      // Test names such as TERMNamed or KILLUnnamedAtOffset, built from the signal's short name.
      return std::string(sigabbrev_np(info.param.signal)) +
             (info.param.temporary == ReplacingFile::Temporary::Named ? "Named" : "Unnamed") +
             (info.param.at_offset ? "AtOffset" : "");
    });

TEST(BmpStore, NamedTemporaryIsStoredAsTheUnnamedOneIs) {
  ScratchFolder folder;
  const std::string path = folder.File("named.bmp");
  {
    ReplacingFile file(path, ReplacingFile::Temporary::Named);
    file.Write("BM", 2);
    // Commit puts the written bytes under `path`. After the block ends, the named temporary must
    // be gone too.
    file.Commit();
  }
  EXPECT_EQ(ReadFileText(path), "BM");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"named.bmp"});
}

TEST(BmpStore, FolderThatCannotHoldFilesNamesTheChosenFile) {
  ScratchFolder folder;
  const std::string file = folder.Write("plain", {1});
  // Each path fails in its own way, and each case pairs it with the system's reason: a plain file
  // used as a folder, a missing folder, and the folder itself used as the file.
  const std::pair<std::string, std::string> cases[] = {
      {file + "/result.bmp", "Not a directory"},
      {folder.File("missing/result.bmp"), "No such file or directory"},
      {folder.path(), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      StoreBmpFile(PatternBitmap(2, 2), path);
      FAIL() << "stored " << path;
    } catch (const EFCreateError& error) {
      // The message quotes the path the caller chose, followed by the system's reason.
      EXPECT_EQ(error.what(), "Cannot create file \"" + path + "\". " + reason);
    }
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain"});
}

// The user nobody, whom permissions bind.
constexpr uid_t kUnprivileged = 65534;

// What a store of a small picture to `path` reports: the EFCreateError's text, "stored" when
// it succeeds. Permissions do not bind root, so a test run as root (as CI runs) stores from a
// child process that has become the user nobody first.
std::string StoreErrorWithoutPrivilege(const std::string& path) {
  // Returns the outcome as text so it can cross the pipe unchanged. Other exceptions are marked so
  // they cannot be mistaken for the expected message.
  const auto store = [&]() -> std::string {
    try {
      StoreBmpFile(PatternBitmap(2, 2), path);
      return "stored";
    } catch (const EFCreateError& error) {
      return error.what();
    } catch (const std::exception& error) {
      return std::string("other error: ") + error.what();
    }
  };
  if (::geteuid() != 0)
    return store();
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0)
    return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    // setgroups and setgid must come before setuid, because once the process is nobody it can no
    // longer change its groups. The geteuid check makes sure the change actually happened.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivileged) == 0 &&
                         ::setuid(kUnprivileged) == 0 && ::geteuid() == kUnprivileged;
    const std::string text = dropped ? store() : "could not become nobody";
    const bool written =
        ::write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // std::_Exit leaves the copy of the test process without running exit handlers or static
    // destructors.
    std::_Exit(written ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  // Reads until end of input. This ends when the child exits, since the parent has closed its own
  // write end; it also ends at once if fork failed.
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  // The child's text counts only if it exited normally with status 0, meaning all of it was
  // written.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "the child failed: " + text;
  return text;
}

TEST(BmpStore, FolderOrFileWithoutWritePermission) {
  ScratchFolder folder;
  const std::string locked = folder.File("locked");
  // 0555 lets nobody, not even its owner, create entries in the folder.
  ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
  const std::string read_only = folder.Write("read-only.bmp", {5, 6});
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  if (::geteuid() == 0) {
    // Everything owned by the unprivileged user, as a user's own files are.
    for (const std::string& path : {folder.path(), locked, read_only})
      ASSERT_EQ(::chown(path.c_str(), kUnprivileged, kUnprivileged), 0) << path;
  }
  // Both the file under the locked folder and the read-only file must be refused with "Permission
  // denied", naming the path that was asked for.
  for (const std::string& path : {locked + "/result.bmp", read_only}) {
    EXPECT_EQ(StoreErrorWithoutPrivilege(path),
              "Cannot create file \"" + path + "\". Permission denied");
  }
  // The refused store must leave the read-only file's two bytes as they were.
  EXPECT_EQ(ReadWholeFile(read_only), (std::vector<std::uint8_t>{5, 6}));
  ::chmod(locked.c_str(), 0755);
}

}  // namespace
