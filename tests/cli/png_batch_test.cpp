// The batch tool with PNG files: read as the window reads them, results stored as PNG under
// a ".png" name (checked with ImageMagick's decoding against the BMP store), and the longer
// JPEG names read as JPEG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/codecs/picture_files.h"
#include "run_program.h"
#include "tests/support/image_magick.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The program, the PNG fixture folder and the JPEG fixture come from definitions the build
// supplies.
const std::string kProgram = BITMAP_EXPAND_PROGRAM;
const fs::path kPngFixtures = PNG_FIXTURES_DIR;
const fs::path kJpegFixture = JPEG_FIXTURE;

class PngBatch : public testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return folder_.File(name); }

  // Runs the tool and counts the run as good only if it exits with status 0 and writes nothing to
  // standard error; that text is shown with any failure.
  void Expand(const std::vector<std::string>& arguments) {
    const ProgramRun run = RunProgram(kProgram, arguments);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
  }

  ScratchFolder folder_;
};

// The PNG source enlarged is the same file as its BMP copy enlarged.
TEST_F(PngBatch, ReadsPngAsTheWindowDoes) {
  for (const char* name : {"interlaced-rgba16", "palette4-trns", "grey2"}) {
    SCOPED_TRACE(name);
    // The copy gets an upper-case ".PNG" extension, so the tool has to pick its PNG reader
    // whatever the case of the name.
    const fs::path png = Path(std::string(name) + ".PNG");
    fs::copy_file(kPngFixtures / (std::string(name) + ".png"), png,
                  fs::copy_options::overwrite_existing);
    TBitmap picture;
    // The window's own reader loads the PNG and stores it as BMP, so both runs below enlarge the
    // same decoded picture, one by way of the tool's PNG reading.
    LoadPictureFile(picture, png.string());
    StoreBmpFile(picture, Path("copy.bmp").string());
    Expand({"--factor", "3", png.string(), Path("from-png.bmp").string()});
    Expand({"--factor", "3", Path("copy.bmp").string(), Path("from-bmp.bmp").string()});
    EXPECT_EQ(ReadFileText(Path("from-png.bmp")), ReadFileText(Path("from-bmp.bmp")));
  }
}

TEST_F(PngBatch, StoresPngUnderAPngNameWithTheColoursOfTheBmpStore) {
  Expand({kJpegFixture.string(), Path("result.bmp").string()});
  Expand({kJpegFixture.string(), Path("result.png").string()});
  // A PNG file starts with one non-text byte and then the letters "PNG", so bytes 1 to 3 show
  // which form was written.
  EXPECT_EQ(ReadFileText(Path("result.png")).substr(1, 3), "PNG");
  const Picture from_png = ImageMagickDecode(Path("result.png").string());
  // A width above zero makes sure the decode gave a picture, since two empty results would also
  // compare equal.
  EXPECT_GT(from_png.width, 0u);
  EXPECT_TRUE(SamePicture(ImageMagickDecode(Path("result.bmp").string()), from_png));
}

TEST_F(PngBatch, ReadsTheLongerJpegNamesAsJpeg) {
  Expand({kJpegFixture.string(), Path("from-jpg.bmp").string()});
  // Every spelling's output is compared with the result from the fixture's own name, so each one
  // must pick the JPEG reader.
  for (const char* name : {"photo.jpeg", "photo.JPE", "photo.Jpeg"}) {
    fs::copy_file(kJpegFixture, Path(name));
    Expand({Path(name).string(), Path("out.bmp").string()});
    EXPECT_EQ(ReadFileText(Path("out.bmp")), ReadFileText(Path("from-jpg.bmp"))) << name;
  }
}

TEST_F(PngBatch, ADamagedPngIsOneErrorLineNamingTheReason) {
  std::string bytes = ReadFileText(kPngFixtures / "rgb8.png");
  // Changing one byte of the compressed data makes zlib's checksum fail, which gives the
  // "incorrect data check" reason expected below.
  bytes[50] ^= 0x55;  // inside the compressed image data
  std::ofstream(Path("bad.png"), std::ios::binary) << bytes;
  const ProgramRun run = RunProgram(kProgram, {Path("bad.png").string(), Path("out.png").string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "bitmap-expand: PNG error: IDAT: incorrect data check.\n");
  // A failed read leaves no output file behind.
  EXPECT_FALSE(fs::exists(Path("out.png")));
}

}  // namespace
