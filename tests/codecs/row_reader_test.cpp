// Pictures read a row at a time side by side with the whole-picture readers: for every file
// of the fixtures and the public suites, whole, cut in the middle of its data and with a byte
// of its data spoilt, the row reader gives the same words or fails with the same error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_row_reader.h"
#include "platform/core/exception.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/jpeg_maker.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// What a reader made of a file: its picture, or its error's kind and text.
struct Outcome {
  std::string error;
  Picture picture;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  if (!outcome.error.empty())
    *out << outcome.error;
  else
    *out << outcome.picture.width << " x " << outcome.picture.height << " picture";
}

std::string ErrorOf(const std::exception& error) {
  return std::string(typeid(error).name()) + ": " + error.what();
}

Outcome ReadWhole(const std::string& path, PictureFileKind kind) {
  TBitmap bitmap;
  try {
    LoadPictureFile(bitmap, path, kind);
    return {"", PictureOf(bitmap)};
  } catch (const std::exception& error) {
    return {ErrorOf(error), {}};
  }
}

// The rows read one after the other, as few at a time as a window of bands holds them;
// `by_rows` tells whether the file had a row reader.
Outcome ReadByRows(const std::string& path, PictureFileKind kind, bool& by_rows) {
  by_rows = false;
  try {
    std::unique_ptr<PictureRowReader> reader = OpenPictureRows(path, kind, {});
    if (!reader)
      return ReadWhole(path, kind);
    by_rows = true;
    reader->Start(0);
    Picture picture(static_cast<std::size_t>(reader->Width()),
                    static_cast<std::size_t>(reader->Height()));
    std::vector<std::uint32_t> row(picture.width + 1, 0xDEADBEEF);
    for (std::size_t y = 0; y < picture.height; ++y) {
      // A reused row buffer: every word must be written again.
      std::fill(row.begin(), row.end(), 0xDEADBEEF);
      reader->ReadRow(row.data());
      EXPECT_EQ(row.back(), 0xDEADBEEF) << "row " << y << " written past its end";
      std::copy_n(row.begin(), picture.width, picture.words.begin() + y * picture.width);
    }
    return {"", picture};
  } catch (const std::exception& error) {
    return {ErrorOf(error), {}};
  }
}

std::vector<std::string> PictureFilesUnder(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file() &&
        PictureFileKindOf(entry.path().string()) != PictureFileKind::Unsupported)
      paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class RowReaderTest : public testing::Test {
 protected:
  // The file, then copies cut in the middle of its data and with a byte there spoilt.
  void ExpectSameAsWhole(const std::string& path, bool rows_expected) {
    const PictureFileKind kind = PictureFileKindOf(path);
    bool by_rows = false;
    EXPECT_EQ(ReadByRows(path, kind, by_rows), ReadWhole(path, kind)) << path;
    if (rows_expected) {
      EXPECT_TRUE(by_rows) << path << " was read whole";
    }
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const std::string extension = fs::path(path).extension().string();
    for (const std::size_t cut : {bytes.size() * 3 / 5, bytes.size() - 1}) {
      const std::string cut_path = folder_.Write(
          "cut" + extension, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
      EXPECT_EQ(ReadByRows(cut_path, kind, by_rows), ReadWhole(cut_path, kind))
          << path << " cut at " << cut << " of " << bytes.size() << " bytes";
    }
    std::vector<std::uint8_t> spoilt = bytes;
    spoilt[spoilt.size() * 2 / 3] ^= 0x5A;
    const std::string spoilt_path = folder_.Write("spoilt" + extension, spoilt);
    EXPECT_EQ(ReadByRows(spoilt_path, kind, by_rows), ReadWhole(spoilt_path, kind))
        << path << " with byte " << spoilt.size() * 2 / 3 << " spoilt";
  }

  ScratchFolder folder_;
};

TEST_F(RowReaderTest, FixturesReadAsWhole) {
  for (const std::string& path : PictureFilesUnder(FIXTURES_DIR)) {
    const PictureFileKind kind = PictureFileKindOf(path);
    const bool run_length = path.find("rle") != std::string::npos;
    ExpectSameAsWhole(path, kind == PictureFileKind::Jpeg || kind == PictureFileKind::Png ||
                                (kind == PictureFileKind::Bmp && !run_length));
  }
}

TEST_F(RowReaderTest, SuitesReadAsWhole) {
  const std::vector<std::string> bmp_files = PictureFilesUnder(BMPSUITE_DIR);
  const std::vector<std::string> png_files = PictureFilesUnder(PNGSUITE_DIR);
  if (bmp_files.empty() && png_files.empty())
    GTEST_SKIP() << "neither the BMP suite (" << BMPSUITE_DIR << ") nor the PNG suite ("
                 << PNGSUITE_DIR << ") is present";
  for (const std::string& path : bmp_files)
    ExpectSameAsWhole(path, false);
  for (const std::string& path : png_files)
    ExpectSameAsWhole(path, false);
}

// BMP rows found by offset, forward and backward, across the reader's batches of rows.
TEST_F(RowReaderTest, BmpRowsInEveryDirectionReadAsWhole) {
  struct Case {
    const char* name;
    BmpBuilder file;
  };
  BmpBuilder short_data = Rgb24Pattern(301, 40, 3);
  short_data.pixels.resize(short_data.pixels.size() / 2 + 7);  // ends inside a row
  BmpBuilder top_bytes;
  top_bytes.bits_per_pixel = 32;
  top_bytes.width = 5;
  top_bytes.height = -7;
  for (int i = 0; i < 5 * 7 * 4; ++i)
    top_bytes.pixels.push_back(static_cast<std::uint8_t>(i * 37));
  BmpBuilder masks = top_bytes;
  masks.compression = 3;
  masks.masks = std::array<std::uint32_t, 3>{0xFF000000, 0x00FF0000, 0x0000FF00};
  BmpBuilder indexed;
  indexed.bits_per_pixel = 4;
  indexed.width = 9;
  indexed.height = 3;
  indexed.palette = {0x102030, 0x405060, 0x708090};
  indexed.colors_used = 3;
  indexed.pixels = PaddedRows({{0x01, 0x20, 0xF1, 0x02, 0x10},
                               {0x22, 0x11, 0x00, 0x12, 0x00},
                               {0x10, 0x20, 0x30, 0x40, 0x50}});
  const Case cases[] = {
      {"bottom-up, many batches", Rgb24Pattern(3001, 400, 1)},
      {"top-down, many batches", Rgb24Pattern(3001, -400, 2)},
      {"top-down, 32 bits with top bytes", top_bytes},
      {"bit fields", masks},
      {"4 bits, indices past the table", indexed},
      {"two by two", Rgb24Pattern(2, 2, 4)},
  };
  for (const Case& c : cases) {
    const std::string path = folder_.Write("case.bmp", c.file.Bytes());
    bool by_rows = false;
    EXPECT_EQ(ReadByRows(path, PictureFileKind::Bmp, by_rows),
              ReadWhole(path, PictureFileKind::Bmp))
        << c.name;
    EXPECT_TRUE(by_rows) << c.name;
  }
  // Data that end inside a row are refused both ways, nothing made up for the rest.
  const std::string path = folder_.Write("short.bmp", short_data.Bytes());
  bool by_rows = false;
  const Outcome refused{ErrorOf(EReadError("Stream read error")), {}};
  EXPECT_EQ(ReadByRows(path, PictureFileKind::Bmp, by_rows), refused);
  EXPECT_EQ(ReadWhole(path, PictureFileKind::Bmp), refused);
}

TEST_F(RowReaderTest, MadeJpegsReadAsWhole) {
  auto spec = [](JpegKind kind, int width, int height, bool progressive) {
    JpegSpec made;
    made.kind = kind;
    made.width = width;
    made.height = height;
    made.progressive = progressive;
    return made;
  };
  const JpegSpec specs[] = {
      spec(JpegKind::Colour, 301, 203, false),
      spec(JpegKind::Grey, 77, 95, false),
      spec(JpegKind::Colour, 130, 61, true),
      spec(JpegKind::Cmyk, 33, 17, false),
  };
  for (const JpegSpec& spec : specs)
    ExpectSameAsWhole(folder_.Write("made.jpg", MakeJpeg(spec)), true);
}

TEST_F(RowReaderTest, PipesAndOtherFormsAreReadWhole) {
  // A BMP file that is no regular file is not even opened: nothing of a pipe is lost.
  EXPECT_EQ(OpenPictureRows("/dev/null", PictureFileKind::Bmp, {}), nullptr);
  const std::string empty = folder_.Write("empty.bmp", {});
  EXPECT_EQ(OpenPictureRows(empty, PictureFileKind::Bmp, {}), nullptr);
  EXPECT_EQ(
      OpenPictureRows(std::string(FIXTURES_DIR) + "/webp/lossy.webp", PictureFileKind::WebP, {}),
      nullptr);
  EXPECT_EQ(OpenPictureRows(std::string(FIXTURES_DIR) + "/bmp/rle8.bmp", PictureFileKind::Bmp, {}),
            nullptr);
}

TEST_F(RowReaderTest, HeaderIsCheckedAgainstTheLimits) {
  LoadLimits limits;
  limits.check_size = [](std::size_t, std::size_t) { throw EInvalidArgument("refused"); };
  const std::string jpeg = std::string(FIXTURES_DIR) + "/jpeg/colour.jpg";
  const std::string png = std::string(FIXTURES_DIR) + "/png/rgb8.png";
  const std::string bmp = folder_.Write("in.bmp", Rgb24Pattern(3, 3, 0).Bytes());
  for (const std::string& path : {jpeg, png, bmp})
    EXPECT_THROW(OpenPictureRows(path, PictureFileKindOf(path), limits), EInvalidArgument) << path;
}

}  // namespace
