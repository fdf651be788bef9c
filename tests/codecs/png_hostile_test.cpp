// PNG files made to hurt the reader: cut at every byte, bytes changed at random, chunks that
// claim more than the file holds and compressed text that expands without end. Each must end
// in a picture or in one of the layer's errors; under the sanitizers any read or write
// outside a buffer fails the test as well.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <random>
#include <string>

#include "platform/codecs/png_decoder.h"
#include "platform/core/exception.h"
#include "png_fixture_files.h"
#include "tests/support/picture.h"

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

class PngCutAtEveryByte : public testing::TestWithParam<const char*> {};

// libpng reads to the end chunk, so every cut file is an error, never a partial picture.
TEST_P(PngCutAtEveryByte, EndsInThePngErrorAtEveryLength) {
  const std::vector<std::uint8_t> whole = PngFixture(GetParam());
  ASSERT_TRUE(Decode(whole).picture);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const Outcome outcome = Decode({whole.begin(), whole.begin() + length});
    EXPECT_FALSE(outcome.picture) << "cut after " << length;
    EXPECT_EQ(outcome.error.rfind("PNG error: ", 0), 0u) << length << ": " << outcome.error;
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

}  // namespace
