// A JPEG file compressed in pieces on several threads against the same picture compressed in
// one pass by libjpeg: libjpeg-turbo's decoder and djpeg give the same pixels for both, the
// file is baseline with a restart marker between block rows, and its bytes do not depend on
// how the rows were handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "platform/codecs/jpeg/jpeg_row_writer.h"
#include "platform/codecs/picture_files.h"
#include "platform/runtime/parallel_pieces.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Noise and smooth gradients, so that blocks of every kind of content meet at the joins.
TBitmap MixedPicture(int width, int height, unsigned seed) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y,
                      (y / 7) % 2 ? static_cast<std::uint32_t>(random())
                                  : static_cast<std::uint32_t>((x + y) / 3 * 0x010203));
  return bitmap;
}

// The same picture through libjpeg in one pass, at libjpeg's defaults and `quality`.
std::vector<std::uint8_t> OnePassJpeg(const TBitmap& picture, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(picture.Width());
  info.image_height = static_cast<JDIMENSION>(picture.Height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int row = 0; row < picture.Height(); ++row) {
    auto* samples = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(picture.ScanLine(row)));
    jpeg_write_scanlines(&info, &samples, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> file(bytes, bytes + size);
  std::free(bytes);
  return file;
}

// libjpeg-turbo's decoding to red, green and blue, at its defaults.
std::vector<std::uint8_t> Decoded(const std::vector<std::uint8_t>& file) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  std::vector<std::uint8_t> samples(std::size_t{info.output_width} * 3 * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &samples[std::size_t{info.output_scanline} * info.output_width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return samples;
}

std::vector<std::uint8_t> DjpegOutput(const std::string& path) {
  const std::string command = "djpeg -pnm '" + path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return {};
  std::vector<std::uint8_t> output;
  std::uint8_t chunk[1 << 16];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    output.insert(output.end(), chunk, chunk + got);
  EXPECT_EQ(pclose(pipe), 0) << command << " failed (scripts/install-deps.sh test installs it)";
  return output;
}

// Pieces on four threads, each taking the highest piece left, so that they end out of order.
void RunPiecesBackwards(std::size_t count, const std::function<void(std::size_t)>& body) {
  std::atomic<std::size_t> left = count;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (std::size_t k; (k = left.fetch_sub(1)) > 0 && k <= count;)
        body(k - 1);
    });
  for (std::thread& thread : threads)
    thread.join();
}

class OnThreads : public ::testing::Test {
 protected:
  OnThreads() { InstallPieceRunner(RunPiecesBackwards); }
  ~OnThreads() override { InstallPieceRunner(nullptr); }
  const ScratchFolder folder;
};

// How often each marker code follows 0xFF in a file, stuffed zeros and fill bytes included.
std::vector<std::size_t> MarkerCounts(const std::vector<std::uint8_t>& file) {
  std::vector<std::size_t> counts(256);
  for (std::size_t at = 0; at + 1 < file.size(); ++at)
    if (file[at] == 0xFF)
      ++counts[file[at + 1]];
  return counts;
}

struct Shape {
  int width;
  int height;
  int quality;
};

class PiecesAgainstOnePass : public OnThreads, public ::testing::WithParamInterface<Shape> {};

TEST_P(PiecesAgainstOnePass, DecodersGiveTheOnePassPixels) {
  const Shape shape = GetParam();
  const TBitmap picture = MixedPicture(shape.width, shape.height, 11);
  const std::string pieces = folder.File("pieces.jpg");
  StoreJpegFile(picture, pieces, shape.quality, {});
  const std::string one_pass = folder.Write("one-pass.jpg", OnePassJpeg(picture, shape.quality));

  const std::vector<std::uint8_t> file = ReadWholeFile(pieces);
  EXPECT_EQ(Decoded(file), Decoded(ReadWholeFile(one_pass)));
  const std::vector<std::uint8_t> by_djpeg = DjpegOutput(pieces);
  EXPECT_FALSE(by_djpeg.empty());
  EXPECT_EQ(by_djpeg, DjpegOutput(one_pass));

  const std::vector<std::size_t> markers = MarkerCounts(file);
  EXPECT_EQ(markers[0xC0], 1u) << "one baseline frame";
  EXPECT_EQ(markers[0xDA], 1u) << "one scan";
  EXPECT_EQ(markers[0xDD], 1u) << "a restart interval";
  // RST0 to RST7 over and over, one after every block row but the last.
  std::vector<int> restarts;
  for (std::size_t at = 0; at + 1 < file.size(); ++at)
    if (file[at] == 0xFF && file[at + 1] >= 0xD0 && file[at + 1] <= 0xD7)
      restarts.push_back(file[at + 1] - 0xD0);
  ASSERT_EQ(restarts.size(), static_cast<std::size_t>((shape.height + 15) / 16 - 1));
  for (std::size_t i = 0; i < restarts.size(); ++i)
    ASSERT_EQ(restarts[i], static_cast<int>(i % 8)) << "restart marker " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PiecesAgainstOnePass,
    ::testing::Values(Shape{3, 1, 90},        // less than a block
                      Shape{40, 16, 90},      // one block row
                      Shape{517, 203, 90},    // a bottom block row cut short, odd width
                      Shape{2000, 700, 100},  // several pieces of several block rows
                      Shape{1500, 520, 1}));

// The file's bytes are the picture's: rows handed one at a time, in runs of any length or all
// at once give the same file, and so do threads that finish in any order.
TEST_F(OnThreads, BytesDependOnThePictureAlone) {
  const TBitmap picture = MixedPicture(1200, 1300, 5);
  const std::string whole = folder.File("whole.jpg");
  StoreJpegFile(picture, whole, 90, {});
  const std::vector<std::uint8_t> expected = ReadWholeFile(whole);

  const std::string by_rows = folder.File("rows.jpg");
  {
    JpegRowWriter writer(by_rows, picture.Width(), picture.Height(), 90);
    for (int row = 0; row < picture.Height(); ++row)
      writer.WriteRow(picture.ScanLine(row));
    writer.Commit();
  }
  EXPECT_EQ(ReadWholeFile(by_rows), expected);

  InstallPieceRunner(nullptr);  // on the calling thread, in order
  const std::string by_runs = folder.File("runs.jpg");
  {
    JpegRowWriter writer(by_runs, picture.Width(), picture.Height(), 90);
    std::mt19937 random(3);
    for (int row = 0; row < picture.Height();) {
      const int run = std::min(picture.Height() - row, 1 + static_cast<int>(random() % 900));
      std::vector<const std::uint32_t*> rows;
      for (int r = row; r < row + run; ++r)
        rows.push_back(picture.ScanLine(r));
      writer.WriteRows(rows.data(), rows.size());
      row += run;
    }
    writer.Commit();
  }
  EXPECT_EQ(ReadWholeFile(by_runs), expected);
}

}  // namespace
