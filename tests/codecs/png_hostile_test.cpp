// PNG files made to hurt the reader: cut at every byte, bytes changed at random, chunks that
// claim more than the file holds and compressed text that expands without end. Each must end
// in a picture or in one of the layer's errors; under the sanitizers any read or write
// outside a buffer fails the test as well.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "endless_inputs.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/png/png_decoder.h"
#include "platform/core/exception.h"
#include "png_fixture_files.h"
#include "tests/support/picture.h"
#include "tests/support/scratch_folder.h"

namespace {

struct Outcome {
  std::optional<Picture> picture;
  std::string error{};
};

Outcome Decode(const std::vector<std::uint8_t>& bytes) {
  try {
    return {PictureOf(DecodePng(bytes.data(), bytes.size(), TRowOrder::TopDown)), ""};
  } catch (const Exception& error) {
    return {std::nullopt, error.what()};
  }
}

// The offset of the last chunk of the type in a PNG file.
std::size_t LastChunk(const std::vector<std::uint8_t>& png, const char* type) {
  std::size_t last = png.size();
  for (std::size_t at = 8; at + 8 <= png.size();) {
    if (std::memcmp(png.data() + at + 4, type, 4) == 0)
      last = at;
    const std::uint32_t length =
        (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    at += 12 + std::size_t{length};
  }
  return last;
}

class PngCutAtEveryByte : public testing::TestWithParam<const char*> {};

// The reader stops once the last row is complete, so a file cut after that loads whole; every
// file cut before its last image data chunk is an error, and none is ever a partial picture.
TEST_P(PngCutAtEveryByte, EndsInThePngErrorOrTheWholePictureAtEveryLength) {
  const std::vector<std::uint8_t> whole = PngFixture(GetParam());
  const Outcome complete = Decode(whole);
  ASSERT_TRUE(complete.picture);
  const std::size_t last_image_data = LastChunk(whole, "IDAT");
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Outcome outcome = Decode({whole.begin(), whole.begin() + length});
    if (outcome.picture) {
      EXPECT_GT(length, last_image_data) << "cut after " << length;
      EXPECT_EQ(*outcome.picture, *complete.picture) << "cut after " << length;
    } else {
      EXPECT_EQ(outcome.error.rfind("PNG error: ", 0), 0u) << length << ": " << outcome.error;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngCutAtEveryByte,
                         testing::Values("rgb16", "palette4-trns", "interlaced-rgba16",
                                         "interlaced-grey2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// Changed bytes, CRCs mended so that libpng reads on into what they mean.
std::vector<std::uint8_t> WithCrcsMended(std::vector<std::uint8_t> png) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length =
        (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (length > png.size() - at - 12)
      break;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[at + 4], 4 + length));
    for (int i = 0; i < 4; ++i)
      png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + std::size_t{length};
  }
  return png;
}

TEST(PngHostile, RandomlyChangedBytesEndInAPictureOrTheError) {
  std::mt19937 random(18);
  for (const char* name : {"rgb8", "palette8", "interlaced-palette4", "grey-alpha16"}) {
    const std::vector<std::uint8_t> whole = PngFixture(name);
    for (int round = 0; round < 200; ++round) {
      std::vector<std::uint8_t> changed = whole;
      // After the header: sizes are the bitmap's limits' business, and large ones slow.
      for (int n = 0; n < 3; ++n)
        changed[33 + random() % (changed.size() - 33)] = static_cast<std::uint8_t>(random());
      for (const auto& bytes : {changed, WithCrcsMended(changed)}) {
        const Outcome outcome = Decode(bytes);
        if (outcome.picture) {
          EXPECT_EQ(outcome.picture->height, 11u) << name;
        } else {
          EXPECT_FALSE(outcome.error.empty());
        }
      }
    }
  }
}

std::vector<std::uint8_t> WithChunkBeforeImageData(std::vector<std::uint8_t> png, const char* type,
                                                   const std::vector<std::uint8_t>& data,
                                                   std::uint32_t claimed_length) {
  std::vector<std::uint8_t> chunk;
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk.push_back(static_cast<std::uint8_t>(claimed_length >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const std::uint32_t crc =
      static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, chunk.size() - 4));
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
  png.insert(png.begin() + FindChunk(png, "IDAT"), chunk.begin(), chunk.end());
  return png;
}

TEST(PngHostile, ChunkClaimingMoreThanTheFileHoldsIsAnError) {
  const std::vector<std::uint8_t> good = PngFixture("rgb8");
  for (const char* type : {"tEXt", "IDAT", "PLTE", "zzZz"}) {
    const Outcome outcome = Decode(WithChunkBeforeImageData(good, type, {1, 2, 3}, 0x7FFFFFF0));
    EXPECT_FALSE(outcome.picture) << type;
    EXPECT_EQ(outcome.error.rfind("PNG error: ", 0), 0u) << outcome.error;
  }
}

// A compressed text chunk of 40 MB of text in 40 kB: skipped unread, the picture kept.
TEST(PngHostile, CompressedTextThatExpandsWithoutEndIsSkipped) {
  const std::vector<std::uint8_t> text(40'000'000, 'a');
  uLongf size = compressBound(text.size());
  std::vector<std::uint8_t> data = {'C', 0, 0};  // keyword, its end, compression method
  std::vector<std::uint8_t> compressed(size);
  compress2(compressed.data(), &size, text.data(), text.size(), 9);
  data.insert(data.end(), compressed.begin(), compressed.begin() + size);
  const std::vector<std::uint8_t> png = WithChunkBeforeImageData(
      PngFixture("rgb8"), "zTXt", data, static_cast<std::uint32_t>(data.size()));
  const Outcome outcome = Decode(png);
  EXPECT_TRUE(outcome.picture) << outcome.error;
}

// --- Files that claim more than they hold, or never end ----------------------------------

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A chunk of the type with its data and CRC.
std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data) {
  return WithChunkBeforeImageData({}, type, data, static_cast<std::uint32_t>(data.size()));
}

// 64 × 64 RGB rows of a gradient, each with its filter byte.
std::vector<std::uint8_t> GradientRows() {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < 64; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 64; ++x)
      raw.insert(raw.end(), {static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(4 * y),
                             static_cast<std::uint8_t>(x ^ y)});
  }
  return raw;
}

std::vector<std::uint8_t> Gradient() {
  return MakePng(64, 64, 8, 2, GradientRows());
}

// The 64 × 64 gradient whose one zlib stream goes on after the last row with 64 MiB of zeros
// in about 290 kB: the picture is complete, what follows inflates to nothing any row needs.
std::vector<std::uint8_t> GradientWithZlibBomb() {
  static const std::vector<std::uint8_t> png = [] {
    const std::vector<std::uint8_t> rows = GradientRows();
    const std::vector<std::uint8_t> zeros(kMiB);
    std::vector<std::uint8_t> compressed;
    z_stream stream{};
    deflateInit(&stream, 1);
    std::vector<std::uint8_t> out(256 * 1024);
    const auto feed = [&](const std::vector<std::uint8_t>& in, int flush) {
      stream.next_in = const_cast<Bytef*>(in.data());
      stream.avail_in = static_cast<uInt>(in.size());
      do {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        compressed.insert(compressed.end(), out.data(), stream.next_out);
      } while (stream.avail_out == 0);
    };
    feed(rows, Z_NO_FLUSH);
    for (int mib = 0; mib < 63; ++mib)
      feed(zeros, Z_NO_FLUSH);
    feed(zeros, Z_FINISH);
    deflateEnd(&stream);
    std::vector<std::uint8_t> file = Gradient();
    const std::size_t idat = FindChunk(file, "IDAT");
    file.resize(idat);
    for (const auto& chunk : {Chunk("IDAT", compressed), Chunk("IEND", {})})
      file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
  }();
  return png;
}

using CountedOutcome = Counted<Outcome>;

CountedOutcome DecodeCounting(ByteStream& file) {
  return DecodeCountingWith<Outcome>(
      file, [](ByteStream& counting) { return DecodePng(counting, TRowOrder::TopDown); });
}

TEST(PngHostile, ZlibBombAfterACompletePictureIsNeitherInflatedNorRead) {
  const std::vector<std::uint8_t> bomb = GradientWithZlibBomb();
  ASSERT_GT(bomb.size(), 256 * 1024u);
  MemoryByteStream file(bomb.data(), bomb.size());
  const CountedOutcome result = DecodeCounting(file);
  ASSERT_TRUE(result.outcome.picture) << result.outcome.error;
  EXPECT_EQ(*result.outcome.picture, *Decode(Gradient()).picture);
  // A buffer of it, no more.
  EXPECT_LE(result.taken, 128 * 1024u);
}

TEST(PngHostile, NothingIsReadAfterTheLastRowOfASparseFourGigabyteFile) {
  ScratchFolder folder;
  const std::string path = folder.File("sparse.png");
  WriteSparseFile(path, Gradient(), std::size_t{4} << 30);
  InputFile file(path);
  const CountedOutcome result = DecodeCounting(file);
  ASSERT_TRUE(result.outcome.picture) << result.outcome.error;
  EXPECT_EQ(*result.outcome.picture, *Decode(Gradient()).picture);
  EXPECT_LE(result.taken, 128 * 1024u);
}

TEST(PngHostile, DevZeroFailsOnItsFirstEightBytes) {
  InputFile file("/dev/zero");
  const CountedOutcome result = DecodeCounting(file);
  EXPECT_EQ(result.outcome.error, "PNG error: Not a PNG file");
  EXPECT_EQ(result.taken, 8u);
  ScratchFolder folder;
  ASSERT_EQ(symlink("/dev/zero", folder.File("zero.png").c_str()), 0);
  TBitmap bitmap;
  EXPECT_THROW(LoadPictureFile(bitmap, folder.File("zero.png")), EPNG);
}

// The pipe's writer goes on until the reader closes it: each load ends all the same, with
// the picture fed first or at the zeros' first bytes.
TEST(PngHostile, EndlessPipeEndsWhereThePictureDoes) {
  ScratchFolder folder;
  {
    EndlessFifo fifo(folder.File("picture.png"), Gradient());
    TBitmap bitmap(TRowOrder::TopDown);
    ASSERT_TRUE(LoadPictureFile(bitmap, folder.File("picture.png")));
    EXPECT_EQ(PictureOf(bitmap), *Decode(Gradient()).picture);
  }
  EndlessFifo zeros(folder.File("zeros.png"), {});
  TBitmap bitmap;
  try {
    LoadPictureFile(bitmap, folder.File("zeros.png"));
    ADD_FAILURE() << "loaded";
  } catch (const EPNG& error) {
    EXPECT_STREQ(error.what(), "PNG error: Not a PNG file");
  }
}

// 68 bytes whose header claims a picture of hundreds of megabytes: the pixels are committed
// only as rows are decoded, so the file costs what it holds before libpng finds the data
// missing.
TEST(PngHostile, ClaimOfHundredsOfMegabytesCostsWhatTheFileHolds) {
  const std::vector<std::uint8_t> claim = MakePng(10300, 10300, 8, 2, std::vector<std::uint8_t>(7));
  ASSERT_EQ(claim.size(), 68u);
  EXPECT_EQ(Decode(claim).error, "PNG error: Not enough image data");
  const std::size_t growth = PeakResidentGrowth([&] { Decode(claim); });
  EXPECT_LT(growth, 64 * kMiB) << "424 MB claimed";
}

}  // namespace
