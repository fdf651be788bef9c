// Files the BMP reader refuses: each gives its one clear error and leaves the bitmap as it
// was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Which of the three exceptions a case must raise; the test body compares it with the catch clause
// that is actually entered.
enum class Error { Read, Invalid, OutOfMemory };

struct FailureCase {
  const char* name;
  // Built on demand when the test runs, so each instance writes a fresh byte vector and no case
  // sees another's edits.
  std::function<std::vector<std::uint8_t>()> bytes;
  Error error;
};

// A 2 × 2 picture whose 6-byte rows are padded to 8. Most cases below spoil or cut exactly one
// part of it.
std::vector<std::uint8_t> Valid24() {
  BmpBuilder file;
  file.width = 2;
  file.height = 2;
  file.pixels = PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  return file.Bytes();
}

// Builds the same 2 × 2 picture as Valid24, but lets the caller change fields of the builder
// before the bytes are produced, so header fields can be spoiled without patching raw offsets.
std::vector<std::uint8_t> Edited(std::function<void(BmpBuilder&)> edit) {
  BmpBuilder file;
  file.width = 2;
  file.height = 2;
  file.pixels = PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  edit(file);
  return file.Bytes();
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// An 8-bit file whose colours-used field and real table length can disagree. Every entry is the
// same colour, so only the table's size matters.
std::vector<std::uint8_t> EightBitWithTable(std::uint32_t colors_used, std::size_t table_entries) {
  BmpBuilder file;
  file.bits_per_pixel = 8;
  file.colors_used = colors_used;
  file.palette.assign(table_entries, 0x123456);
  file.pixels = {0, 0, 0, 0};
  return file.Bytes();
}

// The cut lengths follow the BMP layout: a 14-byte file header, a 40-byte info header ending at
// 54, then any masks or colour table. For example, 256 four-byte entries end at 54 + 1024, so 1000
// cuts inside them. A colours-used field of 0x40000000 asks for a 4 GiB table but must still fail
// as a read error, not as out of memory.
const FailureCase kFailures[] = {
    {"NoBmSignature",
     [] {
       // Only the signature is spoiled; every other field stays valid.
       auto bytes = Valid24();
       bytes[0] = 'B';
       bytes[1] = 'A';
       return bytes;
     },
     Error::Invalid},
    {"PlanesNotOne", [] { return Edited([](BmpBuilder& f) { f.planes = 2; }); }, Error::Invalid},
    {"ShorterThanTheFileHeader", [] { return Truncated(Valid24(), 13); }, Error::Read},
    {"EndsRightAfterTheFileHeader", [] { return Truncated(Valid24(), 14); }, Error::Read},
    {"EndsInsideTheInfoHeader", [] { return Truncated(Valid24(), 40); }, Error::Read},
    {"EndsInsideTheMasks",
     [] {
       // In a 32-bit bit-field file the three 4-byte masks sit at 54 to 66, so cutting at 60 ends
       // inside the second mask.
       return Truncated(Edited([](BmpBuilder& f) {
                          f.bits_per_pixel = 32;
                          f.compression = 3;
                          f.masks = std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
                          f.pixels.clear();
                        }),
                        60);
     },
     Error::Read},
    {"EndsInsideTheColourTable", [] { return Truncated(EightBitWithTable(0, 256), 54 + 1000); },
     Error::Read},
    // Nothing is made up for rows the file does not hold, whatever the image-size field says.
    {"EndsInsideThePixelData", [] { return Truncated(Valid24(), Valid24().size() - 3); },
     Error::Read},
    {"EndsBeforeItsRowsWithASmallImageSize",
     [] {
       // The header promises 10000 rows of 30000 bytes, but the file holds only the 2 × 2 pixels.
       // An image-size field of 4 must not let the reader accept the missing rows.
       return Edited([](BmpBuilder& f) {
         f.width = 10000;
         f.height = 10000;
         f.image_size = 4;
       });
     },
     Error::Read},
    {"ColoursUsedFarBeyondTheFile", [] { return EightBitWithTable(0x40000000, 4); }, Error::Read},
    {"InfoHeaderOfSixteenBytes", [] { return Edited([](BmpBuilder& f) { f.header_bytes = 16; }); },
     Error::Invalid},
    {"InfoHeaderLongerThanTheFile",
     [] {
       // Bytes 14 and 15 are the low half of the little-endian info-header size. This turns 40
       // into 65535, far beyond the roughly 70-byte file, which is a read error rather than an
       // invalid size.
       auto bytes = Valid24();
       bytes[14] = 0xFF;
       bytes[15] = 0xFF;
       return bytes;
     },
     Error::Read},
    {"BitsPerPixelTwo", [] { return Edited([](BmpBuilder& f) { f.bits_per_pixel = 2; }); },
     Error::Invalid},
    {"BitsPerPixelZero", [] { return Edited([](BmpBuilder& f) { f.bits_per_pixel = 0; }); },
     Error::Invalid},
    {"BitsPerPixelSixtyFour", [] { return Edited([](BmpBuilder& f) { f.bits_per_pixel = 64; }); },
     Error::Invalid},
    {"RunLength8On24Bits", [] { return Edited([](BmpBuilder& f) { f.compression = 1; }); },
     Error::Invalid},
    {"RunLength4On8Bits",
     [] {
       // Compression 2 is 4-bit run-length coding, so asking for it on 8-bit pixels is invalid
       // even with a proper one-entry table.
       return Edited([](BmpBuilder& f) {
         f.bits_per_pixel = 8;
         f.compression = 2;
         f.colors_used = 1;
         f.palette = {0};
       });
     },
     Error::Invalid},
    {"BitFieldsOn24Bits", [] { return Edited([](BmpBuilder& f) { f.compression = 3; }); },
     Error::Invalid},
    {"EmbeddedJpegCompression", [] { return Edited([](BmpBuilder& f) { f.compression = 4; }); },
     Error::Invalid},
    {"RunLengthStoredTopDown",
     [] {
       // The pixels {0, 1} are just the end-of-picture escape, so the data decodes. The refusal
       // comes only from pairing run-length coding with a negative (top-down) height.
       return Edited([](BmpBuilder& f) {
         f.bits_per_pixel = 8;
         f.compression = 1;
         f.height = -2;
         f.colors_used = 1;
         f.palette = {0};
         f.pixels = {0, 1};
       });
     },
     Error::Invalid},
    {"NegativeWidth", [] { return Edited([](BmpBuilder& f) { f.width = -2; }); }, Error::Invalid},
    {"MoreRowsThanAnyHeightCanHold",
     [] { return Edited([](BmpBuilder& f) { f.height = INT32_MIN; }); }, Error::Invalid},
    {"MorePixelsThanMemory",
     [] {
       // Both sides are the largest int32. The expected error is OutOfMemory, not Read or Invalid,
       // even though the file holds only four pixels.
       return Edited([](BmpBuilder& f) {
         f.width = 0x7FFFFFFF;
         f.height = 0x7FFFFFFF;
       });
     },
     Error::OutOfMemory},
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpFailure : public testing::TestWithParam<FailureCase> {};

// Whatever the failure, the bitmap must keep its size, pixels, 32-bit format and top-down order.
// Any exception type other than the three caught here escapes and fails the test.
TEST_P(BmpFailure, GivesItsErrorAndLeavesTheBitmapAsItWas) {
  ScratchFolder folder;
  const std::string path = folder.Write("bad.bmp", GetParam().bytes());
  TBitmap bitmap(TRowOrder::TopDown);
  bitmap.SetSize(3, 2);
  bitmap.SetPixelFormat(pf32bit);
  // One pixel that is not zero, so a reset to an empty or zeroed bitmap would show in the
  // comparison below.
  bitmap.SetPixel(2, 1, 0xCAFE0123);
  const Picture before = PictureOf(bitmap);
  try {
    LoadBmpFile(bitmap, path);
    // Reached only if loading wrongly succeeds.
    FAIL() << "loaded";
  } catch (const EReadError& error) {
    EXPECT_EQ(GetParam().error, Error::Read);
    EXPECT_STREQ(error.what(), "Stream read error");
  } catch (const EInvalidGraphic& error) {
    EXPECT_EQ(GetParam().error, Error::Invalid);
    EXPECT_STREQ(error.what(), "Bitmap image is not valid");
  } catch (const EOutOfMemory& error) {
    EXPECT_EQ(GetParam().error, Error::OutOfMemory);
    EXPECT_STREQ(error.what(), "Out of memory");
  }
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.RowOrder(), TRowOrder::TopDown);
  EXPECT_EQ(PictureOf(bitmap), before);
}

// Test names come from each case's name, so the names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Failures, BmpFailure, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFile, ThatCannotBeOpenedNamesItsPathAndTheSystemsReason) {
  ScratchFolder folder;
  // The path names a file that was never written.
  const std::string path = folder.File("missing.bmp");
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  try {
    LoadBmpFile(bitmap, path);
    FAIL() << "loaded";
  } catch (const EFOpenError& error) {
    // The message joins the quoted path with the system's own text for the failed open.
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"" + path + "\". No such file or directory");
  }
  EXPECT_EQ(bitmap.Width(), 1);
  // A directory cannot be opened as a picture either, and it gives the same exception type.
  EXPECT_THROW(LoadBmpFile(bitmap, folder.path()), EFOpenError);
}

TEST(BmpFile, ThatIsEmptyLoadsAsNoPixels) {
  ScratchFolder folder;
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  // An empty file with an upper-case extension still loads successfully, as 0 × 0 with 32-bit
  // pixels, replacing the earlier 4 × 4 size.
  ASSERT_TRUE(LoadPictureFile(bitmap, folder.Write("empty.BMP", {})));
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
}

}  // namespace
