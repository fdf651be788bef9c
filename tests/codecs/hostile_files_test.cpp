// Files made to hurt the readers: cut at every byte, sizes at and beyond the limits, run-length
// data and masks that point outside the picture, JPEG data that cannot be trusted. Each must
// end in a picture or in one of the layer's errors; under the sanitizers any read or write
// outside a buffer fails the test as well.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "endless_inputs.h"
#include "jpeg_fixtures.h"
#include "platform/codecs/bmp/bmp_decoder.h"
#include "platform/codecs/files/byte_source.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/jpeg/jpeg_decoder.h"
#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/jpeg_maker.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// What a load ended in: a picture, or the text of the layer's error.
struct Outcome {
  // Holds a picture only on success. On failure it holds the error text, which stays empty on
  // success.
  std::optional<Picture> picture;
  std::string error{};
};

// Loads through LoadPictureFile into a top-down bitmap. A false return becomes the text "not
// read", and any Exception from the layer becomes its own text.
Outcome LoadAs(const std::string& path) {
  TBitmap bitmap(TRowOrder::TopDown);
  try {
    if (!LoadPictureFile(bitmap, path))
      return {std::nullopt, "not read"};
  } catch (const Exception& error) {
    return {std::nullopt, error.what()};
  }
  return {PictureOf(bitmap), ""};
}

// Writes the bytes under `name` in a scratch folder, then loads that path. The file is loaded
// before the folder goes out of scope.
Outcome Load(const std::vector<std::uint8_t>& bytes, const char* name) {
  ScratchFolder folder;
  return LoadAs(folder.Write(name, bytes));
}

// The same decoders on bytes in memory, for loops over many files: what LoadPictureFile
// adds to them is opening the file.
Outcome DecodeInMemory(const std::vector<std::uint8_t>& bytes, bool jpeg) {
  TBitmap bitmap(TRowOrder::TopDown);
  try {
    if (jpeg) {
      DecodeJpeg(bytes.data(), bytes.size(), bitmap);
    } else {
      MemoryByteSource file(bytes.data(), bytes.size());
      bitmap = DecodeBmp(file, TRowOrder::TopDown);
    }
    // Makes the format 32-bit, so these pictures can be compared with those that LoadPictureFile
    // gives.
    bitmap.SetPixelFormat(pf32bit);
  } catch (const Exception& error) {
    return {std::nullopt, error.what()};
  }
  return {PictureOf(bitmap), ""};
}

// Starts from the builder's defaults; only the fields that `edit` sets differ from them.
std::vector<std::uint8_t> Bmp(std::function<void(BmpBuilder&)> edit) {
  BmpBuilder file;
  edit(file);
  return file.Bytes();
}

// --- Truncation at every byte offset ------------------------------------------------------

std::vector<std::uint8_t> EightBitsWithTable() {
  // A bottom-up 3 × 2 picture with 8-bit indices, whose three-entry table lets the cuts fall
  // inside the table as well as inside the headers and pixels.
  return Bmp([](BmpBuilder& f) {
    f.width = 3;
    f.height = 2;
    f.bits_per_pixel = 8;
    f.colors_used = 3;
    f.palette = {0x112233, 0x445566, 0x778899};
    f.pixels = PaddedRows({{0, 1, 2}, {2, 1, 0}});
  });
}

std::vector<std::uint8_t> TwentyFourBits() {
  return Bmp([](BmpBuilder& f) {
    f.width = 2;
    f.height = 2;
    f.pixels = PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  });
}

// Uses the 12-byte core header with a 16-entry table. At 4 bits per pixel a 3-pixel row takes 2
// bytes.
std::vector<std::uint8_t> CoreHeaderFourBits() {
  return Bmp([](BmpBuilder& f) {
    f.header_bytes = 12;
    f.width = 3;
    f.height = 2;
    f.bits_per_pixel = 4;
    f.palette.assign(16, 0x102030);
    f.pixels = PaddedRows({{0x12, 0x30}, {0xF0, 0x10}});
  });
}

// A negative height makes the picture top-down. The 5-6-5 masks read each 16-bit word
// little-endian, so the bytes FF FF give white, 00 F8 red, E0 07 green and 1F 00 blue.
std::vector<std::uint8_t> BitFieldsSixteen() {
  return Bmp([](BmpBuilder& f) {
    f.width = 2;
    f.height = -2;
    f.bits_per_pixel = 16;
    f.compression = 3;
    f.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
    f.pixels = PaddedRows({{0xFF, 0xFF, 0x00, 0xF8}, {0xE0, 0x07, 0x1F, 0x00}});
  });
}

// The first rows are read as follows. A run of three index-1 pixels comes first, then a literal of
// three indices (2, 1, 2) padded to an even length with a 0, then an end of line.
std::vector<std::uint8_t> RunLengthEight() {
  return Bmp([](BmpBuilder& f) {
    f.width = 6;
    f.height = 3;
    f.bits_per_pixel = 8;
    f.compression = 1;
    f.colors_used = 3;
    f.palette = {0x000001, 0x000002, 0x000003};
    f.pixels = {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 2, 2, 1, 2, 1, 0, 1};
  });
}

// The first row is a run of five pixels alternating indices 1 and 2. After the end of line comes a
// literal of three indices (2, 1, 0) in two bytes, and 0, 1 ends the picture.
std::vector<std::uint8_t> RunLengthFour() {
  return Bmp([](BmpBuilder& f) {
    f.width = 5;
    f.height = 2;
    f.bits_per_pixel = 4;
    f.compression = 2;
    f.colors_used = 3;
    f.palette = {0x000001, 0x000002, 0x000003};
    f.pixels = {5, 0x12, 0, 0, 0, 3, 0x21, 0x00, 0, 1};
  });
}

// 19 × 11 is a multiple of the 8-pixel JPEG block in neither direction, so the last blocks in each
// direction are partial.
JpegSpec SmallJpeg(JpegKind kind, bool progressive) {
  JpegSpec spec;
  spec.kind = kind;
  spec.progressive = progressive;
  spec.width = 19;
  spec.height = 11;
  return spec;
}

struct TruncatedCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> bytes;
  const char* file_name;
};

// Each case must load whole before its cuts are tried. BMP and JPEG cases are told apart by the
// file name's ending.
const TruncatedCase kTruncated[] = {
    {"EightBitsWithTable", EightBitsWithTable, "cut.bmp"},
    {"TwentyFourBits", TwentyFourBits, "cut.bmp"},
    {"CoreHeaderFourBits", CoreHeaderFourBits, "cut.bmp"},
    {"BitFieldsSixteenTopDown", BitFieldsSixteen, "cut.bmp"},
    {"RunLengthEight", RunLengthEight, "cut.bmp"},
    {"RunLengthFour", RunLengthFour, "cut.bmp"},
    {"JpegBaseline", [] { return MakeJpeg(SmallJpeg(JpegKind::Colour, false)); }, "cut.jpg"},
    {"JpegProgressive", [] { return MakeJpeg(SmallJpeg(JpegKind::Colour, true)); }, "cut.jpg"},
    {"JpegGreyProgressive", [] { return MakeJpeg(SmallJpeg(JpegKind::Grey, true)); }, "cut.jpg"},
    {"JpegYcck", [] { return MakeJpeg(SmallJpeg(JpegKind::Ycck, false)); }, "cut.jpg"},
};

void PrintTo(const TruncatedCase& c, std::ostream* os) {
  *os << c.name;
}

class TruncatedFile : public testing::TestWithParam<TruncatedCase> {};

// Cut inside every header, the masks, the colour table and the pixels: a BMP gives its
// picture with what it holds, or "Stream read error" where a header or table is incomplete;
// a JPEG gives a picture (libjpeg only warns about missing data) or the JPEG error. The
// picture always has the size the headers claim.
TEST_P(TruncatedFile, EndsInAPictureOfItsSizeOrAClearErrorAtEveryLength) {
  const std::vector<std::uint8_t> whole = GetParam().bytes();
  // The whole file goes through LoadPictureFile and must give a picture, whose size is what every
  // cut that still decodes must match.
  const Outcome full = Load(whole, GetParam().file_name);
  ASSERT_TRUE(full.picture) << full.error;
  const bool jpeg = std::string(GetParam().file_name).ends_with(".jpg");
  // The lengths run from 0 to one byte short of the whole file, so each cut point is tried.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
    // Decoded in memory, which keeps thousands of cuts from each writing a file.
    const Outcome outcome = DecodeInMemory(cut, jpeg);
    if (outcome.picture) {
      // An empty input is not held to the full size, even when it yields a picture.
      if (length > 0) {
        EXPECT_EQ(outcome.picture->width, full.picture->width);
        EXPECT_EQ(outcome.picture->height, full.picture->height);
      }
    } else if (jpeg) {
      // The JPEG reader's errors carry libjpeg's message code after this prefix.
      EXPECT_TRUE(outcome.error.starts_with("JPEG error #")) << outcome.error;
    } else {
      EXPECT_EQ(outcome.error, "Stream read error");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TruncatedFile, testing::ValuesIn(kTruncated),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Sizes, colour tables, run-length data and masks ---------------------------------------

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// One BMP case; the error's empty default means the load must succeed.
struct BmpCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> bytes;
  // The picture, top row first; empty with `error` set when the load must fail.
  Picture picture;
  const char* error = "";
};

void PrintTo(const BmpCase& c, std::ostream* os) {
  *os << c.name;
}

// Sets `colors_used` to the table's length, so an empty table writes 0 there, which asks for a
// full table.
std::vector<std::uint8_t> Indexed(int bits, int width, int height,
                                  std::vector<std::uint32_t> palette,
                                  std::vector<std::uint8_t> pixels, std::uint32_t compression = 0) {
  return Bmp([&](BmpBuilder& f) {
    f.width = width;
    f.height = height;
    f.bits_per_pixel = static_cast<std::uint16_t>(bits);
    f.compression = compression;
    f.colors_used = static_cast<std::uint32_t>(palette.size());
    f.palette = palette;
    f.pixels = pixels;
  });
}

// A run-length 8 file (compression 1) whose indices 0, 1 and 2 are red, green and blue.
std::vector<std::uint8_t> RunLength8(int width, int height, std::vector<std::uint8_t> data) {
  return Indexed(8, width, height, {kRed, kGreen, kBlue}, data, 1);
}

// Bit-field data (compression 3) with one row made of `pixel`'s bytes; the size is left at the
// builder's defaults.
std::vector<std::uint8_t> Masked(int bits, std::array<std::uint32_t, 3> masks,
                                 std::vector<std::uint8_t> pixel) {
  return Bmp([&](BmpBuilder& f) {
    f.bits_per_pixel = static_cast<std::uint16_t>(bits);
    f.compression = 3;
    f.masks = masks;
    f.pixels = PaddedRows({pixel});
  });
}

const BmpCase kBmpCases[] = {
    // Sizes. A picture without rows or columns is empty whatever its data.
    {"HeightZero",
     [] {
       return Indexed(8, 5, 0, {kRed}, {0, 0, 0, 0});
     },
     Picture(5, 0)},
    {"WidthZeroWithRows",
     [] {
       return Indexed(8, 0, 3, {kRed}, {0, 0, 0, 0});
     },
     Picture(0, 3)},
    {"HeightMinusOneIsOneRowTopDown",
     [] {
       // Height -1 gives one top-down row. Index 1 is blue and index 0 is red.
       return Indexed(8, 2, -1, {kRed, kBlue}, {1, 0, 0, 0});
     },
     {{kBlue, kRed}}},
    {"OnePixelOneBit",
     [] {
       // In 0x80 only the top bit is set, so the single pixel takes index 1, which is green.
       return Indexed(1, 1, 1, {kRed, kGreen}, {0x80, 0, 0, 0});
     },
     {{kGreen}}},
    {"NegativeWidthOfOne",
     [] {
       return Indexed(8, -1, 1, {kRed}, {0, 0, 0, 0});
     },
     {},
     "Bitmap image is not valid"},
    {"CoreHeaderWidthsAreUnsigned",
     [] {
       // The core header's width is 16 bits, and both its bytes are set to 0xFF, giving 65535. The
       // pixel data are 65535 × 3 = 196605 bytes, padded to 196608. The first pixel's bytes 1, 2,
       // 3 are blue, green and red, which gives 0x030201.
       auto bytes = Bmp([](BmpBuilder& f) {
         f.header_bytes = 12;
         f.width = 1;
         f.height = 1;
         f.bits_per_pixel = 24;
         f.pixels.assign(65535 * 3 + 3, 0);
         f.pixels[0] = 1;
         f.pixels[1] = 2;
         f.pixels[2] = 3;
       });
       bytes[18] = bytes[19] = 0xFF;  // width 65535, height 1
       return bytes;
     },
     [] {
       Picture row(65535, 1);
       row.At(0, 0) = 0x030201;
       return row;
     }()},
    {"MorePixelsThanMemoryAtOneBit",
     [] {
       // 0x7FFFFFFF × 0x7FFFFFFF pixels declared at one bit each, with only four bytes of data
       // behind them.
       return Indexed(1, 0x7FFFFFFF, 0x7FFFFFFF, {kRed, kGreen}, {0xFF, 0, 0, 0});
     },
     {},
     "Out of memory"},
    {"OverThePixelBudgetAtOneBit",
     [] {
       // 40000 × 40000: 6.4 GB of pixels, over the budget on any machine.
       return Indexed(1, 40000, 40000, {kRed, kGreen}, {0xFF, 0, 0, 0});
     },
     {},
     "Out of memory"},
    {"RowSizeOverflowing32BitsWithImageSizeZero",
     [] {
       // 0x7FFFFFFF pixels of 32 bits: a row of 8 GB, the whole picture far beyond memory.
       return Bmp([](BmpBuilder& f) {
         // Rows of 0x7FFFFFFF × 4 bytes need more than 32 bits. With `image_size` 0 the reader has
         // to work the size out itself.
         f.width = 0x7FFFFFFF;
         f.height = 0x40000000;
         f.bits_per_pixel = 32;
         f.image_size = 0;
         f.pixels = {1, 2, 3, 4};
       });
     },
     {},
     "Out of memory"},
    // Colour tables.
    {"TableLongerThanTheFile",
     [] {
       // Five entries are claimed but two are written, and nothing follows them, so the file ends
       // inside the table.
       return Bmp([](BmpBuilder& f) {
         f.bits_per_pixel = 8;
         f.colors_used = 5;
         f.palette = {kRed, kRed};
       });
     },
     {},
     "Stream read error"},
    {"TableClaimedLongerThanTheFileOn24Bits",
     [] {
       // A 24-bit file asking for 300 entries, which would be 1200 bytes. The file holds only 4
       // bytes of pixels after its headers, and the load fails.
       return Bmp([](BmpBuilder& f) {
         f.colors_used = 300;
         f.pixels = {1, 2, 3, 0};
       });
     },
     {},
     "Stream read error"},
    {"TableOf300EntriesUsesTheFirst256",
     [] {
       // Only entries 0 to 255 are used, so index 255 is green and index 0 is blue, even though 44
       // more entries follow.
       std::vector<std::uint32_t> table(300, kBlue);
       table[255] = kGreen;
       return Indexed(8, 2, 1, table, {255, 0, 0, 0});
     },
     {{kGreen, kBlue}}},
    {"IndicesBeyondAOneEntryTableAreBlack",
     [] {
       return Indexed(8, 3, 1, {kRed}, {0, 1, 255, 0});
     },
     {{kRed, 0, 0}}},
    {"OneBitIndexBeyondAOneEntryTableIsBlack",
     [] {
       // 0x40 gives bits 0 and 1: the first pixel takes index 0 (red), and the second takes index
       // 1, past the table.
       return Indexed(1, 2, 1, {kRed}, {0x40, 0, 0, 0});
     },
     {{kRed, 0}}},
    {"TableOfZeroEntriesGivesTheFullTable",
     [] {
       auto bytes = Indexed(4, 1, 1, {}, {0x10, 0, 0, 0});
       return bytes;  // colors_used 0 asks for 16 entries: the file ends inside them
     },
     {},
     "Stream read error"},
    // Run-length data.
    {"RunLengthLiteralPastTheRow",
     [] {
       // A literal of five indices (2, 1, 0, 1, 2) plus its pad byte. The 2-pixel row keeps blue
       // and green and drops the other three.
       return RunLength8(2, 1, {0, 5, 2, 1, 0, 1, 2, 0, 0, 1});
     },
     {{kBlue, kGreen}}},
    {"RunLengthRunsPastThePictureAreDropped",
     [] {
       // The single pixel takes green. The two 255-pixel runs of index 2 after the ends of line
       // fall outside the picture.
       return RunLength8(1, 1, {1, 1, 0, 0, 255, 2, 0, 0, 255, 2, 0, 1});
     },
     {{kGreen}}},
    {"RunLengthDeltaRightBeyondTheRow",
     [] {
       // Rows fill from the bottom. A delta 200 to the right moves past the bottom row, so its one
       // green pixel is dropped and the row stays black. After the end of line, the top row takes
       // three blue pixels.
       return RunLength8(3, 2, {0, 2, 200, 0, 1, 1, 0, 0, 3, 2, 0, 1});
     },
     {{kBlue, kBlue, kBlue}, {0, 0, 0}}},
    {"RunLengthEndOfLinesBeyondThePicture",
     [] {
       // Four ends of line move past a picture of two rows, so the green run after them lands
       // nowhere and both pixels stay black.
       return RunLength8(1, 2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1});
     },
     {{0}, {0}}},
    {"RunLengthIndicesBeyondTheTableAreBlack",
     [] {
       // Index 200 is past the three-entry table and gives black. The delta (7, 1) then leaves the
       // picture, so the second pixel is never written.
       return RunLength8(2, 1, {1, 200, 0, 2, 7, 1, 0, 1});
     },
     {{0, 0}}},
    {"RunLengthEndsInsideADelta",
     [] {
       // One blue pixel is written, and then the data end after the delta's first offset byte; the
       // picture keeps what was written, with the rest black.
       return RunLength8(2, 1, {1, 2, 0, 2, 1});
     },
     {{kBlue, 0}}},
    {"RunLengthFourLiteralEndsInsideItself",
     [] {
       // A 4-bit literal of four indices whose data hold only the byte 0x12. It gives green and
       // blue, and the last two pixels stay black.
       return Indexed(4, 4, 1, {kRed, kGreen, kBlue}, {0, 4, 0x12}, 2);
     },
     {{kGreen, kBlue, 0, 0}}},
    {"RunLengthWithImageSizeZeroIsReadToTheFilesEnd",
     [] {
       // 24 bytes of one-pixel runs for 12 pixels, whose uncompressed rows are 12 bytes.
       return Bmp([](BmpBuilder& f) {
         f.width = 4;
         f.height = 3;
         f.bits_per_pixel = 8;
         f.compression = 1;
         f.colors_used = 3;
         f.palette = {kRed, kGreen, kBlue};
         f.image_size = 0;
         // With `image_size` 0, the data are read to the end of the file rather than stopping at
         // the 12 bytes that uncompressed rows would take. The bottom row comes from the first
         // four runs: red, green, blue, red.
         f.pixels = {1, 0, 1, 1, 1, 2, 1, 0, 0, 0, 1, 1, 1, 2, 1, 0, 1, 1, 0, 0, 2, 2, 2, 1, 0, 1};
       });
     },
     {{kBlue, kBlue, kGreen, kGreen}, {kGreen, kBlue, kRed, kGreen}, {kRed, kGreen, kBlue, kRed}}},
    {"RunLengthFourRunPastTheRowKeepsItsAlternation",
     [] {
       // The 255-pixel run alternates 1 and 2, so the bottom row gets green, blue, green and the
       // rest is dropped. After the end of line, the run 2, 0x20 gives blue then red.
       return Indexed(4, 3, 2, {kRed, kGreen, kBlue}, {255, 0x12, 0, 0, 2, 0x20, 0, 1}, 2);
     },
     {{kBlue, kRed, 0}, {kGreen, kBlue, kGreen}}},
    {"RunLengthDataOnlyAnEndMark",
     [] {
       // The data are nothing but the end-of-picture mark, so every pixel stays black.
       return RunLength8(2, 2, {0, 1});
     },
     {{0, 0}, {0, 0}}},
    // Bit-field masks.
    {"AllMasksZeroGiveBlack",
     [] {
       return Masked(32, {0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF});
     },
     {{0}}},
    {"SameMaskForEveryChannelGivesGrey",
     [] {
       // The value 0x00A0 under the mask 0x00F0 gives 0xA. Widened by bit replication that is 0xAA
       // in each channel.
       return Masked(16, {0x00F0, 0x00F0, 0x00F0}, {0xA0, 0x00});
     },
     {{0xAAAAAA}}},
    {"MasksOfAllThirtyTwoBitsKeepTheTopByte",
     [] {
       // The word is 0x81000000. A mask of all 32 bits gives each channel the top eight bits,
       // 0x81.
       return Masked(32, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0x00, 0x00, 0x00, 0x81});
     },
     {{0x818181}}},
    {"SixteenBitMasksAboveTheValueGiveBlack",
     [] {
       // A 16-bit word is 0xFFFF, which none of these masks reaches, so each channel is 0.
       return Masked(16, {0xFFFF0000, 0xFFFF0000, 0x80000000}, {0xFF, 0xFF});
     },
     {{0}}},
    {"MasksWithHolesSpanTheirOuterBits",
     [] {
       // The word is 0x8000000F. Red's top eight bits give 0x80, green's bits 23..16 give 0, and
       // blue's four bits 0xF widen to 0xFF.
       return Masked(32, {0x80000001, 0x00FF00FF, 0x0000000F}, {0x0F, 0x00, 0x00, 0x80});
     },
     {{0x8000FF}}},  // red takes bits 31..24, green 23..16, blue its 4 bits
};

class HostileBmp : public testing::TestWithParam<BmpCase> {};

TEST_P(HostileBmp, GivesItsPictureOrItsError) {
  const Outcome outcome = Load(GetParam().bytes(), "hostile.bmp");
  // A failing case must produce exactly the layer's error text; its picture field is then not
  // looked at.
  if (*GetParam().error != '\0') {
    EXPECT_FALSE(outcome.picture);
    EXPECT_EQ(outcome.error, GetParam().error);
    return;
  }
  ASSERT_TRUE(outcome.picture) << outcome.error;
  EXPECT_EQ(*outcome.picture, GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileBmp, testing::ValuesIn(kBmpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- JPEG ----------------------------------------------------------------------------------

std::string JpegErrorText(int code) {
  // Matches the text the JPEG reader reports, built from a libjpeg message code such as
  // JERR_NO_SOI.
  return "JPEG error #" + std::to_string(code);
}

// Where each segment of a JPEG file starts; a scan's segment runs on over its entropy-coded
// data up to the next marker.
struct Segment {
  std::uint8_t marker;
  std::size_t begin, end;
};

// Walks the file from the start-of-image marker. Each length field is big-endian and counts its
// own two bytes, so a length of 0x0011 at offset 20 ends the segment at 20 + 2 + 17 = 39. The walk
// stops at the end-of-image marker, or at a byte where no marker starts.
std::vector<Segment> Segments(const std::vector<std::uint8_t>& jpeg) {
  std::vector<Segment> segments{{0xD8, 0, 2}};
  std::size_t pos = 2;
  while (pos + 2 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const std::uint8_t marker = jpeg[pos + 1];
    if (marker == 0xD9) {
      segments.push_back({marker, pos, pos + 2});
      break;
    }
    std::size_t end = pos + 2 + ((jpeg[pos + 2] << 8) | jpeg[pos + 3]);
    // Restart markers are 0xD0 to 0xD7, which `& 0xF8` maps to 0xD0. Only 0xFF followed by some
    // other nonzero byte ends a scan's data.
    if (marker == 0xDA) {
      // Entropy-coded data: 0xFF is followed by 0 (a stuffed byte) or a restart marker.
      while (end + 1 < jpeg.size() &&
             !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
        ++end;
    }
    segments.push_back({marker, pos, end});
    pos = end;
  }
  return segments;
}

// Copies every segment except those with the given marker. The cases use it for 0xC4, the Huffman
// tables, and 0xEE, the Adobe segment.
std::vector<std::uint8_t> Without(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker) {
  std::vector<std::uint8_t> out;
  for (const Segment& s : Segments(jpeg)) {
    if (s.marker != marker)
      out.insert(out.end(), jpeg.begin() + s.begin, jpeg.begin() + s.end);
  }
  return out;
}

// The progressive file with its last scan repeated until it holds `scans` scans. libjpeg
// warns about the repeated progression and goes on.
std::vector<std::uint8_t> WithScans(const std::vector<std::uint8_t>& jpeg, int scans) {
  // Copies the segments up to the end-of-image marker, counting the scans. The last scan is
  // appended again until there are `scans` of them, and a new end-of-image marker closes the file.
  // A file that already holds enough scans gets none added.
  const std::vector<Segment> segments = Segments(jpeg);
  std::vector<std::uint8_t> out;
  int held = 0;
  const Segment* last_scan = nullptr;
  for (const Segment& s : segments) {
    if (s.marker == 0xD9)
      break;
    out.insert(out.end(), jpeg.begin() + s.begin, jpeg.begin() + s.end);
    if (s.marker == 0xDA) {
      ++held;
      last_scan = &s;
    }
  }
  for (; held < scans; ++held)
    out.insert(out.end(), jpeg.begin() + last_scan->begin, jpeg.begin() + last_scan->end);
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

// Width and height in the start-of-frame segment.
std::vector<std::uint8_t> WithFrameSize(std::vector<std::uint8_t> jpeg, int width, int height) {
  for (const Segment& s : Segments(jpeg)) {
    // In the baseline (0xC0) and progressive (0xC2) frame headers, the marker and length take four
    // bytes and the precision one. Height and width follow, each as two big-endian bytes.
    if (s.marker == 0xC0 || s.marker == 0xC2) {
      jpeg[s.begin + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[s.begin + 6] = static_cast<std::uint8_t>(height);
      jpeg[s.begin + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[s.begin + 8] = static_cast<std::uint8_t>(width);
    }
  }
  return jpeg;
}

// Every byte of the entropy-coded data of every scan run through a simple scrambler, but no
// byte made 0xFF, so that the markers stay where they are.
std::vector<std::uint8_t> WithScrambledData(std::vector<std::uint8_t> jpeg, unsigned seed) {
  for (const Segment& s : Segments(jpeg)) {
    if (s.marker != 0xDA)
      continue;
    // The entropy-coded data start after the scan header, whose length field counts its own two
    // bytes.
    const std::size_t data = s.begin + 2 + ((jpeg[s.begin + 2] << 8) | jpeg[s.begin + 3]);
    for (std::size_t i = data; i < s.end; ++i) {
      // 0xFF bytes and the byte after each are left alone, so stuffed zeros and restart markers
      // stay as they are.
      if (jpeg[i] == 0xFF || (i > data && jpeg[i - 1] == 0xFF))
        continue;
      // A linear congruential step. The cast keeps bits 16 to 23 of the seed as the byte to XOR,
      // and a given seed always scrambles the same way.
      seed = seed * 1103515245u + 12345u;
      const auto scrambled = static_cast<std::uint8_t>(jpeg[i] ^ (seed >> 16));
      // A result of 0xFF would start a new marker, so that byte keeps its old value.
      if (scrambled != 0xFF)
        jpeg[i] = scrambled;
    }
  }
  return jpeg;
}

struct JpegCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> bytes;
  int width = 0, height = 0;  // of the picture; 0 × 0 with `error` set when the load must fail
  std::string error{};
};

void PrintTo(const JpegCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::uint8_t> Progressive() {
  return MakeJpeg(SmallJpeg(JpegKind::Colour, true));
}

// Most sizes follow from SmallJpeg's 19 × 11. Only the resized frame expects another size, 3000 ×
// 2000, which it must give even though the data cover far less.
const JpegCase kJpegCases[] = {
    {"WidthZero", [] { return WithFrameSize(Progressive(), 0, 11); }, 0, 0,
     JpegErrorText(JERR_EMPTY_IMAGE)},
    {"HeightZero",
     [] { return WithFrameSize(MakeJpeg(SmallJpeg(JpegKind::Colour, false)), 19, 0); }, 0, 0,
     JpegErrorText(JERR_EMPTY_IMAGE)},
    {"SizeLargerThanTheDataGivesThePictureSize",
     [] { return WithFrameSize(MakeJpeg(SmallJpeg(JpegKind::Colour, false)), 3000, 2000); }, 3000,
     2000},
    {"CorruptEntropyData", [] { return WithScrambledData(Progressive(), 1); }, 19, 11},
    {"CorruptBaselineEntropyData",
     [] { return WithScrambledData(MakeJpeg(SmallJpeg(JpegKind::Grey, false)), 7); }, 19, 11},
    {"CorruptFourComponentData",
     [] { return WithScrambledData(MakeJpeg(SmallJpeg(JpegKind::Cmyk, true)), 3); }, 19, 11},
    {"FourComponentsWithoutAdobeMarker",
     [] { return Without(MakeJpeg(SmallJpeg(JpegKind::Ycck, false)), 0xEE); }, 19, 11},
    {"WithoutHuffmanTables", [] { return Without(Progressive(), 0xC4); }, 0, 0,
     JpegErrorText(JERR_NO_HUFF_TABLE)},
    {"AThousandScansDecode", [] { return WithScans(Progressive(), 1000); }, 19, 11},
    {"MoreThanAThousandScansFail", [] { return WithScans(Progressive(), 1001); }, 0, 0,
     JpegErrorText(JERR_BAD_PROGRESSION)},
    // 4096 × 4096 pixels: 2^32 pixels of scans are 256 scans.
    {"LargePictureStopsAfterFewerScans",
     [] { return WithScans(WithFrameSize(Progressive(), 4096, 4096), 257); }, 0, 0,
     JpegErrorText(JERR_BAD_PROGRESSION)},
};

class HostileJpeg : public testing::TestWithParam<JpegCase> {};

// Only the size is checked for pictures; the scrambled cases have no known pixels to compare.
TEST_P(HostileJpeg, GivesAPictureOfItsSizeOrItsError) {
  const Outcome outcome = Load(GetParam().bytes(), "hostile.jpg");
  if (!GetParam().error.empty()) {
    EXPECT_FALSE(outcome.picture);
    EXPECT_EQ(outcome.error, GetParam().error);
    return;
  }
  ASSERT_TRUE(outcome.picture) << outcome.error;
  EXPECT_EQ(outcome.picture->height, static_cast<std::size_t>(GetParam().height));
  EXPECT_EQ(outcome.picture->width, static_cast<std::size_t>(GetParam().width));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileJpeg, testing::ValuesIn(kJpegCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- JPEG files that never end, or end far after the picture -----------------------------

using CountedJpeg = Counted<Outcome>;

// Decodes a JPEG through a counting wrapper around `file`, returning the outcome together with the
// bytes the decoder took.
CountedJpeg DecodeJpegCounting(ByteStream& file) {
  return DecodeCountingWith<Outcome>(file, [](ByteStream& counting) {
    TBitmap bitmap(TRowOrder::TopDown);
    DecodeJpeg(counting, bitmap);
    return bitmap;
  });
}

const std::string kNoStartOfImage = "JPEG error #" + std::to_string(JERR_NO_SOI);

// /dev/zero never ends. The reader must take only the two bytes where the start-of-image marker
// should be. LoadPictureFile, reaching it through a symlink, must fail the same way.
TEST(JpegEndlessInput, DevZeroFailsOnItsFirstTwoBytes) {
  InputFile file("/dev/zero");
  const CountedJpeg result = DecodeJpegCounting(file);
  EXPECT_EQ(result.outcome.error, kNoStartOfImage);
  EXPECT_EQ(result.taken, 2u);
  ScratchFolder folder;
  ASSERT_EQ(symlink("/dev/zero", folder.File("zero.jpg").c_str()), 0);
  EXPECT_EQ(LoadAs(folder.File("zero.jpg")).error, kNoStartOfImage);
}

// Decoding ends with the last row: the 4 GB of zeros after the picture are never read.
TEST(JpegEndlessInput, NothingIsReadAfterTheLastRowOfASparseFourGigabyteFile) {
  for (const bool progressive : {false, true}) {
    JpegSpec spec;
    spec.width = 64;
    spec.height = 64;
    spec.progressive = progressive;
    const std::vector<std::uint8_t> jpeg = MakeJpeg(spec);
    ScratchFolder folder;
    const std::string path = folder.File("sparse.jpg");
    // The JPEG starts a 4 GiB sparse file. The bound below allows a read buffer of 64 KiB past the
    // picture, and no more.
    WriteSparseFile(path, jpeg, std::size_t{4} << 30);
    InputFile file(path);
    const CountedJpeg result = DecodeJpegCounting(file);
    ASSERT_TRUE(result.outcome.picture) << result.outcome.error;
    EXPECT_EQ(*result.outcome.picture, *DecodeInMemory(jpeg, true).picture);
    EXPECT_LE(result.taken, jpeg.size() + 64 * 1024);
  }
}

// The pipe's writer goes on until the reader closes it: each load ends all the same, with
// the picture fed first or at the zeros' first bytes.
TEST(JpegEndlessInput, EndlessPipeEndsWhereThePictureDoes) {
  const std::vector<std::uint8_t> jpeg = MakeJpeg({});
  ScratchFolder folder;
  {
    EndlessFifo fifo(folder.File("picture.jpg"), jpeg);
    const Outcome outcome = LoadAs(folder.File("picture.jpg"));
    ASSERT_TRUE(outcome.picture) << outcome.error;
    EXPECT_EQ(*outcome.picture, *DecodeInMemory(jpeg, true).picture);
  }
  // An empty start, so the pipe feeds zeros alone.
  EndlessFifo zeros(folder.File("zeros.jpg"), {});
  EXPECT_EQ(LoadAs(folder.File("zeros.jpg")).error, kNoStartOfImage);
}

// --- BMP from a stream that never ends ------------------------------------------------------

// 64 × 64, 24-bit rows: 12288 bytes of pixels that end exactly where the rows do.
std::vector<std::uint8_t> UncompressedSquare() {
  // Each row is 64 × 3 = 192 bytes, already a multiple of 4, so the 64 rows hold exactly 12288
  // bytes with no padding.
  return Bmp([](BmpBuilder& f) {
    f.width = 64;
    f.height = 64;
    std::vector<std::vector<std::uint8_t>> rows(64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x)
        rows[y].insert(rows[y].end(), {std::uint8_t(x * 4), std::uint8_t(y * 4), 0x80});
    }
    f.pixels = PaddedRows(rows);
  });
}

// 64 × 64, 8-bit runs of 16 pixels, an end of line per row and the end of the picture; the
// image-size field is 0, so only the picture's size bounds the runs.
std::vector<std::uint8_t> RunLengthSquare() {
  // Each row is four 2-byte runs plus a 2-byte end of line, which is 10 bytes. The 64 rows and the
  // final 0, 1 make 642 bytes of data, the count that the endless-pipe test subtracts to find the
  // headers.
  return Bmp([](BmpBuilder& f) {
    f.width = 64;
    f.height = 64;
    f.bits_per_pixel = 8;
    f.compression = 1;
    f.image_size = 0;
    for (std::uint32_t i = 0; i < 256; ++i)
      f.palette.push_back(i * 0x010101u);
    for (int y = 0; y < 64; ++y) {
      for (int run = 0; run < 4; ++run)
        f.pixels.insert(f.pixels.end(), {16, std::uint8_t(y * 4 + run)});
      f.pixels.insert(f.pixels.end(), {0, 0});
    }
    f.pixels.insert(f.pixels.end(), {0, 1});
  });
}

using CountedBmp = Counted<Outcome>;

CountedBmp DecodeBmpCounting(InputFile& file) {
  return DecodeCountingWith<Outcome>(file, [](ByteStream& counting) {
    TBitmap bitmap = DecodeBmpStream(counting, TRowOrder::TopDown);
    bitmap.SetPixelFormat(pf32bit);
    return bitmap;
  });
}

// A run-length picture may take up to 4 bytes per pixel and row: never the stream's rest.
std::size_t RunLengthBound(std::size_t headers) {
  // The headers plus at most 4 bytes for each of the 64 × 64 pixels, the 64 ends of line and the
  // end mark.
  return headers + 4 * (64 * 64 + 64 + 1);
}

TEST(BmpEndlessInput, EndlessPipeIsReadOnlyAsFarAsThePictureGoes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bmp;
    std::size_t most_taken;
  };
  const std::vector<std::uint8_t> uncompressed = UncompressedSquare();
  const std::vector<std::uint8_t> run_length = RunLengthSquare();
  // Everything before the 642 bytes of run data counts as headers.
  const std::size_t run_length_headers = run_length.size() - (64 * 10 + 2);
  for (const Case& test : {Case{"uncompressed", uncompressed, uncompressed.size()},
                           Case{"run-length", run_length, RunLengthBound(run_length_headers)}}) {
    SCOPED_TRACE(test.name);
    // The same bytes decoded in memory give the picture that the pipe must also give.
    const Outcome expected = DecodeInMemory(test.bmp, false);
    ASSERT_TRUE(expected.picture) << expected.error;
    ScratchFolder folder;
    {
      EndlessFifo fifo(folder.File("counted.bmp"), test.bmp);
      InputFile file(folder.File("counted.bmp"));
      const CountedBmp result = DecodeBmpCounting(file);
      ASSERT_TRUE(result.outcome.picture) << result.outcome.error;
      EXPECT_EQ(*result.outcome.picture, *expected.picture);
      // For uncompressed data the reader must stop where the rows end, never taking more than the
      // file's own size, even though the pipe goes on.
      EXPECT_LE(result.taken, test.most_taken);
    }
    // The second pipe is loaded through LoadPictureFile. Its writer is joined at the end of each
    // loop pass.
    EndlessFifo fifo(folder.File("picture.bmp"), test.bmp);
    const Outcome loaded = LoadAs(folder.File("picture.bmp"));
    ASSERT_TRUE(loaded.picture) << loaded.error;
    EXPECT_EQ(*loaded.picture, *expected.picture);
  }
}

TEST(BmpEndlessInput, EndlessZerosFailOnTheirFirstBytes) {
  ScratchFolder folder;
  {
    // Zeros alone must be refused as not a bitmap, with at most 64 bytes taken from the pipe.
    EndlessFifo zeros(folder.File("counted.bmp"), {});
    InputFile file(folder.File("counted.bmp"));
    const CountedBmp result = DecodeBmpCounting(file);
    EXPECT_EQ(result.outcome.error, "Bitmap image is not valid");
    EXPECT_LE(result.taken, 64u);
  }
  {
    EndlessFifo zeros(folder.File("zeros.bmp"), {});
    EXPECT_EQ(LoadAs(folder.File("zeros.bmp")).error, "Bitmap image is not valid");
  }
  // The same result through a symlink to /dev/zero, which never reports an end.
  ASSERT_EQ(symlink("/dev/zero", folder.File("zero.bmp").c_str()), 0);
  EXPECT_EQ(LoadAs(folder.File("zero.bmp")).error, "Bitmap image is not valid");
}

// A stream that ends is decoded as the file it is, cut or whole.
TEST(BmpEndlessInput, StreamThatEndsDecodesAsItsFile) {
  // Cuts at 0, 10, 60 and 200 bytes, at half and at the whole file. For each, the stream decoder
  // must agree with the in-memory decoder on both the error text and the picture.
  for (const std::vector<std::uint8_t>& bmp : {UncompressedSquare(), RunLengthSquare()}) {
    for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{60},
                                  std::size_t{200}, bmp.size() / 2, bmp.size()}) {
      SCOPED_TRACE(cut);
      const std::vector<std::uint8_t> part(bmp.begin(), bmp.begin() + cut);
      MemoryByteStream stream(part.data(), part.size());
      const Outcome expected = DecodeInMemory(part, false);
      Outcome streamed;
      try {
        TBitmap bitmap = DecodeBmpStream(stream, TRowOrder::TopDown);
        bitmap.SetPixelFormat(pf32bit);
        streamed.picture = PictureOf(bitmap);
      } catch (const Exception& error) {
        streamed.error = error.what();
      }
      EXPECT_EQ(streamed.error, expected.error);
      EXPECT_EQ(streamed.picture, expected.picture);
    }
  }
}

}  // namespace
