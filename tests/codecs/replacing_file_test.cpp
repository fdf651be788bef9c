// What a store leaves behind: concurrent stores under an ending signal, names that appear
// while a store runs, and targets that are no regular file (a pipe, a device).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/codecs/files/replacing_file.h"
#include "platform/core/exception.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/scratch_folder.h"

namespace {

using Temporary = ReplacingFile::Temporary;

const std::vector<std::uint8_t> kEarlier(500, 9);

std::string TemporaryKindName(Temporary temporary) {
  return temporary == Temporary::Named ? "Named" : "Unnamed";
}

// Waits for `child` and returns its status, killing it first if it has not ended within
// `seconds` (a store that blocks fails the test instead of hanging it).
int StatusWithin(pid_t child, int seconds) {
  for (int tenth = 0; tenth < seconds * 10; ++tenth) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child)
      return status;
    ::usleep(100000);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ADD_FAILURE() << "still running after " << seconds << " s";
  return status;
}

// Several stores in flight in one process, each under a hidden name as on file systems
// without unnamed files, while another store of the same process finishes: the ending
// signal removes every one of them, and leaves the earlier files and the finished one.
class ConcurrentStoresEndedBySignal : public testing::TestWithParam<int> {};

TEST_P(ConcurrentStoresEndedBySignal, RemoveEveryTemporary) {
  constexpr int kStores = 6;
  ScratchFolder folder;
  std::vector<std::string> expected_names = {"finished.bmp"};
  for (int store = 0; store < kStores; ++store) {
    const std::string name = "out" + std::to_string(store) + ".bmp";
    if (store % 2 == 0) {  // half of them replace a file, half make a new one
      folder.Write(name, kEarlier);
      expected_names.push_back(name);
    }
  }
  std::sort(expected_names.begin(), expected_names.end());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A test run as a background job inherits the signal ignored, which stores leave so.
    ::signal(GetParam(), SIG_DFL);
    int never[2];
    if (::pipe(never) != 0)
      std::_Exit(3);
    std::vector<std::thread> stores;
    for (int store = 0; store < kStores; ++store) {
      stores.emplace_back([&, store] {
        ReplacingFile file(folder.File("out" + std::to_string(store) + ".bmp"), Temporary::Named);
        const std::vector<std::uint8_t> part(10000, 7);
        file.Write(part.data(), part.size());
        char byte = 's';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
        [[maybe_unused]] const ssize_t never_read = ::read(never[0], &byte, 1);  // in flight
      });
    }
    {
      ReplacingFile finished(folder.File("finished.bmp"), Temporary::Named);
      finished.Write("BM", 2);
      finished.Commit();
    }
    char byte = 'f';
    [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
    for (;;)
      ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  for (int message = 0; message < kStores + 1; ++message)
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, GetParam()), 0);
  const int status = StatusWithin(child, 20);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
  std::vector<std::string> names = folder.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected_names);
  for (int store = 0; store < kStores; store += 2)
    EXPECT_EQ(ReadWholeFile(folder.File("out" + std::to_string(store) + ".bmp")), kEarlier);
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, ConcurrentStoresEndedBySignal,
                         testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

class StoreOfBothKinds : public testing::TestWithParam<Temporary> {};

// A store that began on a new name keeps to its promise when a file takes the name before
// it ends: that file is replaced whole, and nothing else is left.
TEST_P(StoreOfBothKinds, NameThatAppearsMeanwhileIsReplacedWhole) {
  ScratchFolder folder;
  const std::string path = folder.File("late.bmp");
  {
    ReplacingFile file(path, GetParam());
    file.Write("new", 3);
    folder.Write("late.bmp", kEarlier);
    file.Commit();
  }
  EXPECT_EQ(ReadFileText(path), "new");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"late.bmp"});
}

// Bytes written at offsets, out of order and from several threads at once, in steps larger
// than the early write-out's: the file holds each where it was asked, a new file and a
// replaced one alike.
TEST_P(StoreOfBothKinds, BytesWrittenAtOffsetsLandThere) {
  ScratchFolder folder;
  constexpr std::size_t kPart = (std::size_t{9} << 20) + 13;
  constexpr std::size_t kParts = 4;
  std::vector<std::uint8_t> expected(3 + kParts * kPart);
  for (std::size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<std::uint8_t>(i * 131 + i / 4099);
  for (const bool replacing : {false, true}) {
    const std::string path = folder.File("parts.bmp");
    if (replacing)
      folder.Write("parts.bmp", kEarlier);
    {
      ReplacingFile file(path, GetParam());
      ASSERT_TRUE(file.WritesAt());
      file.Write(expected.data(), 3);
      std::vector<std::thread> writers;
      for (std::size_t part = kParts; part-- > 0;)
        writers.emplace_back([&, part] {
          const std::size_t offset = 3 + part * kPart;
          file.WriteAt(expected.data() + offset, kPart, offset);
        });
      for (std::thread& writer : writers)
        writer.join();
      file.Commit();
    }
    EXPECT_TRUE(ReadWholeFile(path) == expected) << (replacing ? "replaced" : "new");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"parts.bmp"});
  }
}

// Abandoned before Commit, a store onto a new name leaves no file at all.
TEST_P(StoreOfBothKinds, AbandonedStoreLeavesNothing) {
  ScratchFolder folder;
  {
    ReplacingFile file(folder.File("never.bmp"), GetParam());
    file.Write("part", 4);
  }
  EXPECT_TRUE(folder.Names().empty());
}

// A folder where no file can be made (/proc): the store fails and keeps no descriptor open.
TEST_P(StoreOfBothKinds, FailedCreationKeepsNoDescriptor) {
  const auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = open_descriptors();
  EXPECT_THROW(ReplacingFile("/proc/result.bmp", GetParam()), EFCreateError);
  EXPECT_EQ(open_descriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, StoreOfBothKinds,
                         testing::Values(Temporary::UnnamedWherePossible, Temporary::Named),
                         [](const auto& info) { return TemporaryKindName(info.param); });

// A pipe that no program reads is refused at once, in a child process under a time limit.
TEST(SpecialTarget, PipeWithoutReaderIsRefusedAtOnce) {
  ScratchFolder folder;
  const std::string pipe = folder.File("pipe.bmp");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      ReplacingFile file(pipe);
      std::_Exit(1);
    } catch (const EFCreateError& error) {
      const std::string expected =
          "Cannot create file \"" + pipe + "\". It is a pipe that no program reads";
      std::_Exit(error.what() == expected ? 0 : 2);
    }
  }
  const int status = StatusWithin(child, 10);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe.bmp"});
}

// With a reader, the pipe gets every byte, more than a pipe holds at once (so the writes
// wait for the reader rather than fail).
TEST(SpecialTarget, PipeWithReaderGetsEveryByte) {
  ScratchFolder folder;
  const std::string pipe = folder.File("pipe.bmp");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<std::uint8_t> bytes(1 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reader);
    try {
      ReplacingFile file(pipe);
      file.Write(bytes.data(), bytes.size());
      file.Commit();
      std::_Exit(0);
    } catch (...) {
      std::_Exit(1);
    }
  }
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  ::alarm(20);  // a writer that never comes ends the test binary rather than hang it
  const std::vector<std::uint8_t> received = ReadUntilWriterCloses(reader);
  ::alarm(0);
  ::close(reader);
  const int status = StatusWithin(child, 10);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(received, bytes);
}

// A device is written straight, directly or through a link: no temporary beside it, no
// rename over it.
TEST(SpecialTarget, DeviceIsWrittenInPlace) {
  ScratchFolder folder;
  const std::string link = folder.File("discard.bmp");
  ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
  for (const std::string& path : {std::string("/dev/null"), link}) {
    ReplacingFile file(path);
    file.Write("BM", 2);
    file.Commit();
  }
  {
    ReplacingFile file("/dev/null");
    EXPECT_FALSE(file.WritesAt());
    EXPECT_THROW(file.WriteAt("BM", 2, 0), EInvalidArgument);
  }
  struct stat device {};
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"discard.bmp"});
  for (const auto& entry : std::filesystem::directory_iterator("/dev"))
    EXPECT_NE(entry.path().filename().string().rfind(".null.", 0), 0u) << entry.path();
}

}  // namespace
