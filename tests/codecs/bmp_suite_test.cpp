// The public BMP suite, read by path: good files match the suite's renderings pixel for
// pixel, questionable ones decode or fail as listed, bad ones fail cleanly or decode safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/codecs/picture_files.h"
#include "platform/core/exception.h"
#include "png_reader.h"
#include "tests/support/picture.h"

namespace {

// The expected end of loading one suite file. LoadsAsListed accepts Matches and Decodes only when
// LoadPictureFile succeeds. It accepts Invalid, ReadError and OutOfMemory only when an
// EInvalidGraphic, EReadError or EOutOfMemory is thrown.
enum class Outcome {
  Matches,  // decodes to the reference rendering; pixels it leaves undefined are black here
  Decodes,  // decodes to a picture of the listed size; no rendering to compare
  Invalid,  // "Bitmap image is not valid"
  // The file ends before the reader has what it needs; the load must throw EReadError and leave
  // the bitmap untouched.
  ReadError,
  OutOfMemory,
};

// How a decoded picture is held against its rendering.
enum Comparison : unsigned {
  // The values are bits that a row's `comparison` ORs together, with kFourthBytesKept as a further
  // bit. For example, kWithinOne | kVisibleOnly is 3. kExact is 0 and sets no bit.
  kExact = 0,
  // Channels not 8 bits wide: ours are widened by bit replication (or their low bits
  // dropped), the renderings scale them; the two lie at most 1 apart.
  kWithinOne = 1,
  // The file has an alpha mask, which plays no part in our load: colours are compared
  // wherever the rendering shows any, and where it shows none it holds no colour.
  kVisibleOnly = 2,
  // The rendering shows its grey background (C0C0C0) where the file's alpha is 0; our load
  // keeps the file's colours there. Fair only while those colours hold no such grey, which
  // is checked.
  kGreyBackground = 4,
};

// 32 bits without masks: the words' fourth bytes are kept (here not all 0); every other
// load gives 0 there.
constexpr unsigned kFourthBytesKept = 8;

// Compared both with the 24-bit colours of a rendering and with whole 32-bit pixels of our bitmap.
// A pixel of ours with a nonzero fourth byte therefore never equals it.
constexpr std::uint32_t kRenderingBackground = 0xC0C0C0;

// One row of kSuite. Rows written in braces with four fields leave `comparison` at kExact and the
// size at 0 × 0.
struct SuiteFile {
  const char* path;
  Outcome outcome;
  const char* reference;  // in reference/, for Matches
  const char* why;        // where our rules decide, the reason
  // The OR of Comparison bits and kFourthBytesKept; it is read only for Matches.
  unsigned comparison = kExact;
  int width = 0;  // for Decodes, the size of the picture
  int height = 0;
};

// Builds a Decodes row, whose size the brace rows cannot give without also spelling out
// `comparison`. The reference is empty because nothing is compared for such a row.
SuiteFile Decodes(const char* path, int width, int height, const char* why) {
  return {path, Outcome::Decodes, "", why, kExact, width, height};
}

// Where the suite and our load rules differ, our rules win; the reason says which rule.
const SuiteFile kSuite[] = {
    {"g/pal1.bmp", Outcome::Matches, "pal1.png", ""},
    {"g/pal1bg.bmp", Outcome::Matches, "pal1bg.png", ""},
    {"g/pal1wb.bmp", Outcome::Matches, "pal1.png", ""},
    {"g/pal4.bmp", Outcome::Matches, "pal4.png", ""},
    {"g/pal4gs.bmp", Outcome::Matches, "pal4gs.png", ""},
    {"g/pal4rle.bmp", Outcome::Matches, "pal4.png", ""},
    {"g/pal8-0.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8gs.bmp", Outcome::Matches, "pal8gs.png", ""},
    {"g/pal8nonsquare.bmp", Outcome::Matches, "pal8nonsquare-e.png",
     "pixel density plays no part: the picture as stored"},
    {"g/pal8os2.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8rle.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8topdown.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8v4.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8v5.bmp", Outcome::Matches, "pal8.png", ""},
    {"g/pal8w124.bmp", Outcome::Matches, "pal8w124.png", ""},
    {"g/pal8w125.bmp", Outcome::Matches, "pal8w125.png", ""},
    {"g/pal8w126.bmp", Outcome::Matches, "pal8w126.png", ""},
    {"g/rgb16-565.bmp", Outcome::Matches, "rgb16-565.png", "", kWithinOne},
    {"g/rgb16-565pal.bmp", Outcome::Matches, "rgb16-565.png", "", kWithinOne},
    {"g/rgb16.bmp", Outcome::Matches, "rgb16.png", "", kWithinOne},
    {"g/rgb16bfdef.bmp", Outcome::Matches, "rgb16.png", "", kWithinOne},
    {"g/rgb24.bmp", Outcome::Matches, "rgb24.png", ""},
    {"g/rgb24pal.bmp", Outcome::Matches, "rgb24.png", ""},
    {"g/rgb32.bmp", Outcome::Matches, "rgb24.png", ""},
    {"g/rgb32bf.bmp", Outcome::Matches, "rgb24.png", ""},
    {"g/rgb32bfdef.bmp", Outcome::Matches, "rgb24.png", ""},

    {"q/pal1huffmsb.bmp", Outcome::Invalid, "",
     "compression 3 is bit fields, which 1 bit per pixel cannot have (OS/2 Huffman coding "
     "is not read)"},
    {"q/pal1p1.bmp", Outcome::Matches, "pal1p1.png", "index 1 beyond the one-entry table is black"},
    {"q/pal2.bmp", Outcome::Invalid, "", "2 bits per pixel is no BMP bit count we read"},
    {"q/pal2color.bmp", Outcome::Invalid, "", "2 bits per pixel is no BMP bit count we read"},
    {"q/pal4rlecut.bmp", Outcome::Matches, "pal4rlecut.png", "pixels the data skip stay black"},
    {"q/pal4rletrns.bmp", Outcome::Matches, "pal4rletrns.png", "pixels the data skip stay black"},
    {"q/pal8offs.bmp", Outcome::Matches, "pal8.png",
     "pixel data start at the file header's offset"},
    {"q/pal8os2-hs.bmp", Outcome::Matches, "pal8.png", ""},
    {"q/pal8os2-sz.bmp", Outcome::Matches, "pal8.png", "the file-size field plays no part"},
    {"q/pal8os2sp.bmp", Outcome::Matches, "pal8.png",
     "the table is read in full; pixels start at the file header's offset"},
    {"q/pal8os2v2-16.bmp", Outcome::Invalid, "",
     "an info header of 16 bytes is neither the 12-byte core header nor 40 or more"},
    {"q/pal8os2v2-40sz.bmp", Outcome::Matches, "pal8.png", ""},
    {"q/pal8os2v2-sz.bmp", Outcome::Matches, "pal8.png", ""},
    {"q/pal8os2v2.bmp", Outcome::Matches, "pal8.png", "a 64-byte header is read as a longer one"},
    {"q/pal8oversizepal.bmp", Outcome::Matches, "pal8.png", "entries past 256 are never indexed"},
    {"q/pal8rlecut.bmp", Outcome::Matches, "pal8rlecut.png", "pixels the data skip stay black"},
    {"q/pal8rletrns.bmp", Outcome::Matches, "pal8rletrns.png", "pixels the data skip stay black"},
    {"q/rgb16-231.bmp", Outcome::Matches, "rgb16-231.png", "channels widened by bit replication"},
    {"q/rgb16-3103.bmp", Outcome::Matches, "rgb16-3103.png", "channels widened by bit replication",
     kWithinOne},
    {"q/rgb16faketrns.bmp", Outcome::Matches, "rgb16.png", "the unused bit is no transparency",
     kWithinOne},
    {"q/rgb24jpeg.bmp", Outcome::Invalid, "", "embedded JPEG data (bit count 0, compression 4)"},
    {"q/rgb24largepal.bmp", Outcome::Matches, "rgb24.png", ""},
    {"q/rgb24lprof.bmp", Outcome::Matches, "rgb24.png", "colour profiles play no part"},
    {"q/rgb24png.bmp", Outcome::Invalid, "", "embedded PNG data (bit count 0, compression 5)"},
    {"q/rgb24prof.bmp", Outcome::Matches, "rgb24.png", "colour profiles play no part"},
    Decodes("q/rgb24prof2.bmp", 127, 64,
            "colour profiles play no part, so red and green stay swapped"),
    {"q/rgb24rle24.bmp", Outcome::Invalid, "",
     "compression 4 is no run-length form we read (OS/2's 24-bit RLE)"},
    {"q/rgb32-111110.bmp", Outcome::Matches, "rgb24.png", "", kWithinOne},
    {"q/rgb32-7187.bmp", Outcome::Matches, "rgb32-7187.png", ""},
    {"q/rgb32-xbgr.bmp", Outcome::Matches, "rgb24.png", ""},
    {"q/rgb32fakealpha.bmp", Outcome::Matches, "rgb24.png",
     "32 bits without masks keep every word whole: the fourth bytes stay as stored",
     kFourthBytesKept},
    {"q/rgb32h52.bmp", Outcome::Matches, "rgb24.png", ""},
    {"q/rgba16-1924.bmp", Outcome::Matches, "rgba16-1924.png", "the alpha mask plays no part",
     kWithinOne | kVisibleOnly},
    {"q/rgba16-4444.bmp", Outcome::Matches, "rgba16-4444.png", "the alpha mask plays no part",
     kVisibleOnly},
    {"q/rgba16-5551.bmp", Outcome::Matches, "rgba16-5551.png", "the alpha mask plays no part",
     kWithinOne | kGreyBackground},
    {"q/rgba32-1.bmp", Outcome::Matches, "rgba32.png", "the alpha mask plays no part",
     kVisibleOnly},
    {"q/rgba32-1010102.bmp", Outcome::Matches, "rgba32-1010102.png", "the alpha mask plays no part",
     kWithinOne | kVisibleOnly},
    {"q/rgba32-2.bmp", Outcome::Matches, "rgba32.png", "the alpha mask plays no part",
     kVisibleOnly},
    {"q/rgba32-61754.bmp", Outcome::Matches, "rgba32-61754.png", "the alpha mask plays no part",
     kWithinOne | kVisibleOnly},
    {"q/rgba32-81284.bmp", Outcome::Matches, "rgba32-81284.png", "the alpha mask plays no part",
     kWithinOne | kVisibleOnly},
    {"q/rgba32abf.bmp", Outcome::Invalid, "", "compression 6 (alpha bit fields) is not read"},
    {"q/rgba32h56.bmp", Outcome::Matches, "rgba32.png", "the alpha mask plays no part",
     kVisibleOnly},
    {"q/rgba64.bmp", Outcome::Invalid, "", "64 bits per pixel is not read"},

    {"x/ba-bm.bmp", Outcome::Invalid, "", "a bitmap array (\"BA\") is no BMP file"},

    {"b/badbitcount.bmp", Outcome::Invalid, "", ""},
    Decodes("b/badbitssize.bmp", 127, 64, "the data taken are cut to what the file holds"),
    Decodes("b/baddens1.bmp", 127, 64, "pixel density plays no part"),
    Decodes("b/baddens2.bmp", 127, 64, "pixel density plays no part"),
    Decodes("b/badfilesize.bmp", 127, 64, "the file-size field plays no part"),
    Decodes("b/badheadersize.bmp", 127, 64, "a header of 40 bytes or more is read whole"),
    {"b/badpalettesize.bmp", Outcome::ReadError, "", "the file ends inside the colour table"},
    {"b/badplanes.bmp", Outcome::Invalid, "", ""},
    Decodes("b/badrle.bmp", 127, 64, "runs past the picture are dropped"),
    Decodes("b/badrle4.bmp", 127, 64, "runs past the picture are dropped"),
    Decodes("b/badrle4bis.bmp", 127, 64, "runs past the picture are dropped"),
    Decodes("b/badrle4ter.bmp", 127, 64, "runs past the picture are dropped"),
    Decodes("b/badrlebis.bmp", 127, 64, "runs past the picture are dropped"),
    Decodes("b/badrleter.bmp", 127, 64, "runs past the picture are dropped"),
    {"b/badwidth.bmp", Outcome::Invalid, "", "a negative width"},
    Decodes("b/pal8badindex.bmp", 127, 64, "indices beyond the colour table are black"),
    {"b/reallybig.bmp", Outcome::OutOfMemory, "", "3000000 × 2000000 pixels"},
    Decodes("b/rgb16-880.bmp", 127, 64, "a zero mask gives a channel of 0"),
    {"b/rletopdown.bmp", Outcome::Invalid, "", "run-length data have no top-down form"},
    {"b/shortfile.bmp", Outcome::ReadError, "", "the file ends before its rows do"},
};

// gtest prints a parameter through this overload, so each failure names the file by its path
// instead of dumping the struct's bytes.
void PrintTo(const SuiteFile& file, std::ostream* os) {
  *os << file.path;
}

// Joins the suite folder and a relative name, so "g/pal1.bmp" becomes BMPSUITE_DIR/g/pal1.bmp.
// References are reached the same way through "reference/".
std::string SuitePath(const std::string& name) {
  return std::string(BMPSUITE_DIR) + "/" + name;
}

class BmpSuite : public testing::TestWithParam<SuiteFile> {
 protected:
  // Without the suite folder every parameterised case is skipped instead of failing on a file that
  // is not there.
  void SetUp() override {
    if (!std::filesystem::is_directory(BMPSUITE_DIR))
      GTEST_SKIP() << "no BMP suite at " BMPSUITE_DIR;
  }
};

// Compares with the rendering: pixels it leaves fully transparent are those the data never
// define, which must be black here (unless the file has an alpha mask).
void ExpectMatchesReference(const TBitmap& bitmap, const std::string& reference,
                            unsigned comparison) {
  // The rendering's `rgb` and `alpha` arrays are indexed row by row, top row first. The size
  // checks are assertions, so a size mismatch ends the comparison before any pixel is indexed.
  const PngPicture png = ReadPng(SuitePath("reference/" + reference));
  ASSERT_EQ(bitmap.Width(), png.width);
  ASSERT_EQ(bitmap.Height(), png.height);
  // Every mismatch is counted, but only the first five are reported, which keeps a wholly wrong
  // picture from flooding the output.
  int mismatches = 0;
  // Gathers the top byte of every pixel by OR. The result is nonzero exactly when at least one
  // pixel keeps a nonzero fourth byte.
  std::uint32_t fourth_bytes = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      // Row-major index into the rendering. With width 127, pixel (3, 2) is at 2 × 127 + 3 = 257.
      const std::size_t i = static_cast<std::size_t>(y) * png.width + x;
      const std::uint32_t actual = bitmap.Pixel(x, y);
      fourth_bytes |= actual >> 24;
      // The grey check runs before the skip below, so every pixel of ours is held against the
      // grey, including those where the rendering shows its background.
      if (comparison & kGreyBackground) {
        EXPECT_NE(actual, kRenderingBackground) << "the file's own data hold the background grey";
        if (png.rgb[i] == kRenderingBackground)
          continue;
      }
      // Where the file has an alpha mask, a fully transparent rendering pixel carries no colour to
      // compare.
      if (png.alpha[i] == 0 && (comparison & kVisibleOnly))
        continue;
      // Without an alpha mask, a fully transparent rendering pixel marks data the file never
      // defines, and our load must leave it black (0).
      const std::uint32_t expected = png.alpha[i] == 0 ? 0 : png.rgb[i];
      const int allowed = (comparison & kWithinOne) ? 1 : 0;
      // Because of short-circuiting, `mismatches` rises only for a real mismatch. A sixth or later
      // mismatch is counted but not printed.
      if (ChannelDistance(actual, expected) > allowed && ++mismatches <= 5) {
        ADD_FAILURE() << "at (" << x << ", " << y << ") " << std::hex << actual << " instead of "
                      << expected << " (alpha " << std::dec << int{png.alpha[i]} << ")";
      }
    }
  }
  // This makes the total number of mismatches part of the failure, including those beyond the five
  // printed.
  EXPECT_EQ(mismatches, 0);
  // For kFourthBytesKept, at least one pixel must keep its stored fourth byte. For every other
  // file, every pixel's top byte must be 0.
  if (comparison & kFourthBytesKept) {
    EXPECT_NE(fourth_bytes, 0u);
  } else {
    EXPECT_EQ(fourth_bytes, 0u);
  }
}

// Loads each listed file into a bitmap that already holds a 2 × 2 picture. Success is then checked
// against the row's outcome and reference, and each failure is checked by exception type and by
// the bitmap being left unchanged.
TEST_P(BmpSuite, LoadsAsListed) {
  const SuiteFile& file = GetParam();
  TBitmap bitmap;
  // The starting size and the marker pixel at (1, 1) are what the failure path checks afterwards
  // to show the load changed nothing.
  bitmap.SetSize(2, 2);
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetPixel(1, 1, 0x12345678);
  const std::string path = SuitePath(file.path);
  try {
    // A false return fails here. A thrown exception skips the rest of the block and goes to the
    // matching catch.
    ASSERT_TRUE(LoadPictureFile(bitmap, path));
    // Reached only when the file decoded; a row listed as failing then fails, reporting the size
    // it decoded to.
    ASSERT_TRUE(file.outcome == Outcome::Matches || file.outcome == Outcome::Decodes)
        << "decoded, " << bitmap.Width() << " × " << bitmap.Height();
    // Each successful load must give 32-bit pixels, whatever the file's bit count; the reference
    // comparison relies on this.
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    if (file.outcome == Outcome::Matches)
      ExpectMatchesReference(bitmap, file.reference, file.comparison);
    if (file.outcome == Outcome::Decodes) {
      EXPECT_EQ(bitmap.Width(), file.width);
      EXPECT_EQ(bitmap.Height(), file.height);
    }
    // Success returns here, because the unchanged-bitmap checks below hold only for a failed load.
    return;
  } catch (const EInvalidGraphic& error) {
    EXPECT_EQ(file.outcome, Outcome::Invalid) << error.what();
  } catch (const EReadError& error) {
    EXPECT_EQ(file.outcome, Outcome::ReadError) << error.what();
  } catch (const EOutOfMemory& error) {
    EXPECT_EQ(file.outcome, Outcome::OutOfMemory) << error.what();
  }
  // Every failure leaves the bitmap as it was.
  EXPECT_EQ(bitmap.Width(), 2);
  // Only the width and the marker pixel are checked; together they show that the earlier 2 × 2
  // picture survived.
  EXPECT_EQ(bitmap.Pixel(1, 1), 0x12345678u);
}

// gtest test names allow only letters, digits and underscores, so "g/pal8-0.bmp" becomes
// "g_pal8_0_bmp".
INSTANTIATE_TEST_SUITE_P(Files, BmpSuite, testing::ValuesIn(kSuite), [](const auto& info) {
  std::string name = info.param.path;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  }
  return name;
});

// Every file found in the four folders must have a row in kSuite, so a file added to the suite
// cannot go untested. The reference folder is not walked.
TEST(BmpSuiteTable, ListsEveryFileOfTheSuite) {
  if (!std::filesystem::is_directory(BMPSUITE_DIR))
    GTEST_SKIP() << "no BMP suite at " BMPSUITE_DIR;
  // Used as a set of listed paths: `count` gives 1 for a listed path and 0 for any other.
  std::map<std::string, bool> listed;
  for (const SuiteFile& file : kSuite)
    listed[file.path] = true;
  for (const char* folder : {"g", "q", "b", "x"}) {
    for (const auto& entry : std::filesystem::directory_iterator(SuitePath(folder))) {
      // Builds the same "folder/name" form that the table uses, for example "q/rgb24jpeg.bmp".
      const std::string name = std::string(folder) + "/" + entry.path().filename().string();
      EXPECT_TRUE(listed.count(name)) << name << " is not in the table";
    }
  }
}

}  // namespace
