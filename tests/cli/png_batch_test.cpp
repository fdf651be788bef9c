// The batch tool with PNG files: read as the window reads them, results stored as PNG under
// a ".png" name (checked with ImageMagick's decoding against the BMP store), and the longer
// JPEG names read as JPEG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/codecs/picture_files.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = BITMAP_EXPAND_PROGRAM;
const fs::path kPngFixtures = PNG_FIXTURES_DIR;
const fs::path kJpegFixture = JPEG_FIXTURE;

std::string ContentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class PngBatch : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bitmap-expand-png-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Path(const std::string& name) const { return folder_ / name; }

  void Expand(const std::vector<std::string>& arguments) {
    const ProgramRun run = RunProgram(kProgram, arguments);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
  }

  fs::path folder_;
};

// The PNG source enlarged is the same file as its BMP copy enlarged.
TEST_F(PngBatch, ReadsPngAsTheWindowDoes) {
  for (const char* name : {"interlaced-rgba16", "palette4-trns", "grey2"}) {
    SCOPED_TRACE(name);
    const fs::path png = Path(std::string(name) + ".PNG");
    fs::copy_file(kPngFixtures / (std::string(name) + ".png"), png,
                  fs::copy_options::overwrite_existing);
    TBitmap picture;
    LoadPictureFile(picture, png.string());
    StoreBmpFile(picture, Path("copy.bmp").string());
    Expand({"--factor", "3", png.string(), Path("from-png.bmp").string()});
    Expand({"--factor", "3", Path("copy.bmp").string(), Path("from-bmp.bmp").string()});
    EXPECT_EQ(ContentOf(Path("from-png.bmp")), ContentOf(Path("from-bmp.bmp")));
  }
}

// Red, green and blue of each pixel, top row first, as ImageMagick reads the file.
std::string ImageMagickRgb(const fs::path& file) {
  const fs::path rgb = file.string() + ".rgb";
  const std::string command =
      "convert '" + file.string() + "' -alpha off -depth 8 'rgb:" + rgb.string() + "'";
  if (std::system(command.c_str()) != 0)
    return "";
  return ContentOf(rgb);
}

TEST_F(PngBatch, StoresPngUnderAPngNameWithTheColoursOfTheBmpStore) {
  if (std::system("convert -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  Expand({kJpegFixture.string(), Path("result.bmp").string()});
  Expand({kJpegFixture.string(), Path("result.png").string()});
  EXPECT_EQ(ContentOf(Path("result.png")).substr(1, 3), "PNG");
  const std::string from_png = ImageMagickRgb(Path("result.png"));
  ASSERT_FALSE(from_png.empty());
  EXPECT_EQ(from_png, ImageMagickRgb(Path("result.bmp")));
}

TEST_F(PngBatch, ReadsTheLongerJpegNamesAsJpeg) {
  Expand({kJpegFixture.string(), Path("from-jpg.bmp").string()});
  for (const char* name : {"photo.jpeg", "photo.JPE", "photo.Jpeg"}) {
    fs::copy_file(kJpegFixture, Path(name));
    Expand({Path(name).string(), Path("out.bmp").string()});
    EXPECT_EQ(ContentOf(Path("out.bmp")), ContentOf(Path("from-jpg.bmp"))) << name;
  }
}

TEST_F(PngBatch, ADamagedPngIsOneErrorLineNamingTheReason) {
  std::string bytes = ContentOf(kPngFixtures / "rgb8.png");
  bytes[50] ^= 0x55;  // inside the compressed image data
  std::ofstream(Path("bad.png"), std::ios::binary) << bytes;
  const ProgramRun run = RunProgram(kProgram, {Path("bad.png").string(), Path("out.png").string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "bitmap-expand: PNG error: IDAT: incorrect data check.\n");
  EXPECT_FALSE(fs::exists(Path("out.png")));
}

}  // namespace
