// The band-by-band enlargement side by side with the whole-picture path that the window
// keeps: byte for byte, in-process for many ways of cutting the result into bands, and as a
// program for every kernel set this processor runs and several thread counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/expand_picture_file.h"
#include "cli/streamed_enlargement.h"
#include "engine/kernel_sets.h"
#include "platform/codecs/picture_files.h"
#include "program_files.h"
#include "run_program.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = BITMAP_EXPAND_PROGRAM;

// The whole-picture path: the result held whole, then stored.
std::vector<std::uint8_t> WholePictureFileWith(const ExpandRequest& request,
                                               BatchStopwatch& stopwatch) {
  const Enlargement enlargement = EnlargePictureFile(request, stopwatch);
  StorePictureFile(enlargement.result, request.output);
  return ReadWholeFile(request.output);
}

class StreamedEnlargementTest : public BitmapExpandProgram {
 protected:
  ExpandRequest Request(const std::string& input, const std::string& output, int factor) {
    ExpandRequest request;
    request.factor = factor;
    request.input = Path(input).string();
    request.output = Path(output).string();
    return request;
  }
  std::vector<std::uint8_t> WholePictureFile(const ExpandRequest& request) {
    return WholePictureFileWith(request, stopwatch_);
  }

  BatchStopwatch stopwatch_;  // calibrated once for the test's many enlargements
};

TEST_F(StreamedEnlargementTest, BandsOfEverySizeGiveTheWholePicturesFile) {
  StoreBmpFile(PatternBitmap(61, 37), Path("in.bmp"));
  StoreBmpFile(PatternBitmap(5, 2), Path("tiny.bmp"));
  for (const char* input : {"in.bmp", "tiny.bmp"}) {
    for (const int factor : {2, 3}) {
      for (const char* output : {"out.bmp", "out.png"}) {
        const std::vector<std::uint8_t> whole =
            WholePictureFile(Request(input, std::string("whole-") + output, factor));
        // From one source row per band to the whole picture in one band.
        for (const std::size_t band_bytes : {1, 3000, 9000, 40000, 1 << 24}) {
          const ExpandRequest request = Request(input, output, factor);
          fs::remove(request.output);
          StreamedEnlargement streamed = StreamPictureFileInBands(request, stopwatch_, band_bytes);
          EXPECT_FALSE(fs::exists(request.output)) << "in place before its commit";
          streamed.store->Commit();
          EXPECT_TRUE(IsTimeText(streamed.time_text)) << streamed.time_text;
          EXPECT_TRUE(whole == ReadWholeFile(request.output))
              << input << " " << factor << "-fold to " << output << ", bands of " << band_bytes
              << " bytes";
        }
      }
    }
  }
}

TEST_F(StreamedEnlargementTest, RepeatTimesEveryRunAndWritesOnce) {
  StoreBmpFile(PatternBitmap(40, 30, TRowOrder::BottomUp, kColourBits), Path("in.bmp"));
  const std::vector<std::uint8_t> whole = WholePictureFile(Request("in.bmp", "whole.png", 3));
  ExpandRequest request = Request("in.bmp", "out.png", 3);
  request.repeat = 4;
  StreamedEnlargement streamed = StreamPictureFileInBands(request, stopwatch_, 5000);
  streamed.store->Commit();
  const std::size_t space = streamed.time_text.find(' ');
  ASSERT_NE(space, std::string::npos) << streamed.time_text;
  EXPECT_TRUE(IsTimeText(streamed.time_text.substr(0, space))) << streamed.time_text;
  EXPECT_TRUE(IsTimeText(streamed.time_text.substr(space + 1))) << streamed.time_text;
  EXPECT_TRUE(whole == ReadWholeFile(request.output));
}

TEST_F(StreamedEnlargementTest, DroppedBeforeItsCommitLeavesTheEarlierFile) {
  StoreBmpFile(PatternBitmap(40, 30, TRowOrder::BottomUp, kColourBits), Path("in.bmp"));
  for (const char* output : {"out.bmp", "out.png"}) {
    WriteFileText(Path(output), "earlier");
    {
      const StreamedEnlargement streamed =
          StreamPictureFileInBands(Request("in.bmp", output, 2), stopwatch_, 2000);
    }
    EXPECT_EQ(ReadFileText(Path(output)), "earlier");
  }
  EXPECT_EQ(folder_.Names().size(), 3u) << "a temporary file stayed behind";
}

// The program's bands (a few of them at this size) on every kernel set and thread count.
TEST_F(StreamedEnlargementTest, ProgramGivesTheWholePicturesFileOnEverySetAndThreadCount) {
  StoreBmpFile(PatternBitmap(600, 2000), Path("in.bmp"));
  for (const int factor : {2, 3}) {
    for (const char* output : {"out.bmp", "out.png"}) {
      const std::vector<std::uint8_t> whole =
          WholePictureFile(Request("in.bmp", std::string("whole-") + output, factor));
      for (const KernelSet set : AllKernelSets()) {
        if (!ProcessorHas(set))
          continue;  // the engine's tests report the sets this processor lacks
        for (const char* threads : {"1", "4"}) {
          ::setenv("BITMAP_EXPANSION_KERNELS", KernelSetName(set), 1);
          ::setenv("OMP_NUM_THREADS", threads, 1);
          const ProgramRun run = RunProgram(
              kProgram, {"--factor", std::to_string(factor), Path("in.bmp"), Path(output)});
          ::unsetenv("BITMAP_EXPANSION_KERNELS");
          ::unsetenv("OMP_NUM_THREADS");
          EXPECT_EQ(run.exit_status, 0) << run.standard_error;
          EXPECT_TRUE(whole == ReadWholeFile(Path(output)))
              << factor << "-fold to " << output << ", " << KernelSetName(set) << ", " << threads
              << " threads";
        }
      }
    }
  }
}

}  // namespace
