// The band-by-band enlargement side by side with the whole-picture path that the window
// keeps: byte for byte, in-process for many ways of cutting the result into bands, and as a
// program for every kernel set this processor runs and several thread counts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/expand_picture_file.h"
#include "cli/streamed_enlargement.h"
#include "engine/kernel_sets.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "program_files.h"
#include "run_program.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/jpeg_maker.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = BITMAP_EXPAND_PROGRAM;

// The whole-picture path: the result held whole, then stored.
std::vector<std::uint8_t> WholePictureFileWith(const ExpandRequest& request,
                                               BatchStopwatch& stopwatch) {
  const Enlargement enlargement = EnlargeWholePicture(request, stopwatch);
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
      for (const char* output : {"out.bmp", "out.png", "out.jpg"}) {
        const std::vector<std::uint8_t> whole =
            WholePictureFile(Request(input, std::string("whole-") + output, factor));
        // From one source row per band to the whole picture in one band.
        for (const std::size_t band_bytes : {1, 3000, 9000, 40000, 1 << 24}) {
          const ExpandRequest request = Request(input, output, factor);
          fs::remove(request.output);
          StreamedEnlargement streamed =
              EnlargeInBands(request, stopwatch_, {.band_bytes = band_bytes});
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
  StreamedEnlargement streamed = EnlargeInBands(request, stopwatch_, {.band_bytes = 5000});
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
          EnlargeInBands(Request("in.bmp", output, 2), stopwatch_, {.band_bytes = 2000});
    }
    EXPECT_EQ(ReadFileText(Path(output)), "earlier");
  }
  EXPECT_EQ(folder_.Names().size(), 3u) << "a temporary file stayed behind";
}

// What a path made of a request: its file's bytes, or its error's text.
struct JobOutcome {
  std::string error;
  std::vector<std::uint8_t> file;
  bool operator==(const JobOutcome&) const = default;
};

void PrintTo(const JobOutcome& outcome, std::ostream* out) {
  *out << (outcome.error.empty() ? std::to_string(outcome.file.size()) + " bytes" : outcome.error);
}

const std::string kFixtures = FIXTURES_DIR;

// Every reader kind, decoded row by row as the bands ask (or read whole where its form asks
// for that), gives the whole-picture path's file or its error, however the bands cut it.
TEST_F(StreamedEnlargementTest, RowsDecodedAsTheBandsGoGiveTheWholePicturesFile) {
  std::vector<std::string> inputs = {
      kFixtures + "/png/rgb8.png",
      kFixtures + "/png/rgba16.png",
      kFixtures + "/png/palette4-trns.png",
      kFixtures + "/png/grey1.png",
      kFixtures + "/png/interlaced-rgb8.png",
      kFixtures + "/jpeg/colour.jpg",
      kFixtures + "/jpeg/grey.jpg",
      kFixtures + "/jpeg/progressive.jpg",
      kFixtures + "/jpeg/cmyk.jpg",
      kFixtures + "/bmp/rle8.bmp",
      kFixtures + "/bmp/bitfields16-topdown.bmp",
      kFixtures + "/webp/lossless.webp",
  };
  StoreBmpFile(PatternBitmap(61, 37), Path("bottom-up.bmp"));
  const std::pair<const char*, BmpBuilder> built[] = {
      {"top-down.bmp", Rgb24Pattern(23, -19)},
      {"two-by-two.bmp", Rgb24Pattern(2, 2)},
      {"one-row.bmp", Rgb24Pattern(5, 1)},
      {"one-column.bmp", Rgb24Pattern(1, 5)},
  };
  for (const auto& [name, file] : built)
    folder_.Write(name, file.Bytes());
  for (const char* name :
       {"bottom-up.bmp", "top-down.bmp", "two-by-two.bmp", "one-row.bmp", "one-column.bmp"})
    inputs.push_back(Path(name).string());
  // Files cut in the middle of their data: a PNG fails in the middle of the bands, a JPEG's
  // missing rows are filled by libjpeg and a BMP's are black, as the whole picture has them.
  for (const std::string name : {"png/rgb8.png", "jpeg/colour.jpg", "bottom-up.bmp"}) {
    const std::vector<std::uint8_t> bytes =
        ReadWholeFile(name.ends_with(".bmp") ? Path(name).string() : kFixtures + "/" + name);
    const std::string cut = "cut" + fs::path(name).extension().string();
    folder_.Write(cut, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    inputs.push_back(Path(cut).string());
  }
  // A PNG or JPEG file takes its rows top-down, a BMP file bottom-up: the window lies in
  // either order.
  for (const std::string extension : {".png", ".bmp", ".jpg"})
    for (const std::string& input : inputs) {
      for (const int factor : {2, 3}) {
        JobOutcome whole;
        ExpandRequest request = Request(input, "whole" + extension, factor);
        request.input = input;
        try {
          whole.file = WholePictureFile(request);
        } catch (const std::exception& error) {
          whole.error = error.what();
        }
        for (const std::size_t band_bytes : {1, 3000, 9000, 40000, 1 << 24}) {
          request.output = Path("out" + extension).string();
          fs::remove(request.output);
          JobOutcome streamed;
          try {
            StreamedEnlargement enlargement =
                EnlargeInBands(request, stopwatch_, {.band_bytes = band_bytes});
            enlargement.store->Commit();
            streamed.file = ReadWholeFile(request.output);
          } catch (const std::exception& error) {
            streamed.error = error.what();
            EXPECT_FALSE(fs::exists(request.output)) << input << ": a file after " << error.what();
          }
          EXPECT_EQ(streamed, whole) << input << " " << factor << "-fold to " << extension
                                     << ", bands of " << band_bytes << " bytes";
        }
      }
    }
  for (const std::string& name : folder_.Names()) {
    EXPECT_TRUE(name.ends_with(".bmp") || name.starts_with("cut.") || name == "whole.png" ||
                name == "out.png" || name == "whole.jpg" || name == "out.jpg")
        << name << ": a temporary file stayed behind";
  }
}

TEST_F(StreamedEnlargementTest, DataFailingMidwayLeaveTheEarlierFile) {
  const std::vector<std::uint8_t> png = ReadWholeFile(kFixtures + "/png/rgb8.png");
  folder_.Write("cut.png",
                std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() * 2 / 3));
  WriteFileText(Path("out.png"), "earlier");
  ExpandRequest request = Request("cut.png", "out.png", 3);
  EXPECT_THROW(ExpandPictureFile(request, stopwatch_), EPNG);
  EXPECT_EQ(ReadFileText(Path("out.png")), "earlier");
  EXPECT_EQ(folder_.Names().size(), 2u) << "a temporary file stayed behind";
}

// A tall picture's rows are never held all at once: the program's peak memory stays below
// the source picture's own size (240 MB here, against about 100 MB of bands, window and
// encoder; the whole source would hold all of it and more). Not built with AddressSanitizer,
// whose quarantine keeps freed memory resident.
#ifndef __SANITIZE_ADDRESS__
TEST_F(StreamedEnlargementTest, ProgramHoldsAFewBandsOfATallSource) {
  JpegSpec spec;
  spec.width = 1000;
  spec.height = 60000;
  spec.solid = {40, 90, 150};
  folder_.Write("tall.jpg", MakeJpeg(spec));
  const ProgramRun run =
      RunProgram(kProgram, {"--factor", "2", Path("tall.jpg"), Path("tall.png")});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const long source_kilobytes = 1000L * 60000 * 4 / 1024;
  EXPECT_LT(run.peak_kilobytes, source_kilobytes) << "peak " << run.peak_kilobytes << " KiB";
}
#endif

// A pipe takes the BMP file's bytes in order: the bands come bottom first, and the reader
// at its other end gets the whole picture's file.
TEST_F(StreamedEnlargementTest, PipeGetsTheWholePicturesFile) {
  // Bands of 2 MiB, each written in parts.
  StoreBmpFile(PatternBitmap(300, 400), Path("in.bmp"));
  const std::vector<std::uint8_t> whole = WholePictureFile(Request("in.bmp", "whole.bmp", 3));
  const std::string pipe = Path("pipe.bmp").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  std::vector<std::uint8_t> received;
  std::thread reading([&] { received = ReadUntilWriterCloses(reader); });
  {
    StreamedEnlargement streamed =
        EnlargeInBands(Request("in.bmp", "pipe.bmp", 3), stopwatch_, {.band_bytes = 2 << 20});
    streamed.store->Commit();
  }
  reading.join();
  ::close(reader);
  EXPECT_TRUE(whole == received) << received.size() << " bytes against " << whole.size();
}

TEST_F(StreamedEnlargementTest, DeviceTakesTheBands) {
  StoreBmpFile(PatternBitmap(300, 400), Path("in.bmp"));
  ExpandRequest request = Request("in.bmp", "out.bmp", 3);
  request.output = "/dev/null";
  StreamedEnlargement streamed = EnlargeInBands(request, stopwatch_, {.band_bytes = 2 << 20});
  EXPECT_NO_THROW(streamed.store->Commit());
}

// A write that fails on the writing thread (a file past its size limit, at the top band that
// goes to the file's end first) ends the enlargement with its error, and the earlier file
// stays.
TEST_F(StreamedEnlargementTest, TheWritersErrorReachesTheCaller) {
  StoreBmpFile(PatternBitmap(300, 200), Path("in.bmp"));
  WriteFileText(Path("out.bmp"), "earlier");
  {
    const FileSizeLimit limit(200000);
    EXPECT_THROW(EnlargeInBands(Request("in.bmp", "out.bmp", 3), stopwatch_, {.band_bytes = 40000}),
                 EWriteError);
  }
  EXPECT_EQ(ReadFileText(Path("out.bmp")), "earlier");
  EXPECT_EQ(folder_.Names().size(), 2u) << "a temporary file stayed behind";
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
