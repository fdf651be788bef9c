// A picture named on the command line loads once the window is shown, as a dropped file does.

#include <QApplication>
#include <filesystem>

#include "app/command_line.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"
#include "tests/support/jpeg_maker.h"

namespace {

class CommandLineTest : public WindowTest {
 protected:
  static void Start(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    LoadFileNamedOnCommandLine(static_cast<int>(arguments.size()), argv.data());
  }
  PictureFolder folder;
};

}  // namespace

TEST_F(CommandLineTest, TheNamedFileLoadsOnceTheMessageLoopRuns) {
  Start({"bitmap-expansion", folder.Bmp("named.bmp", 12, 10)});
  EXPECT_FALSE(ImageLoaded);  // not before the loop runs
  QApplication::processEvents();
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: named.bmp");
  EXPECT_EQ(Form1->StaticText1->Caption(), "12");
  EXPECT_EQ(Grab().pixel(8 + 11, 144 + 9), 0xFF000000u | PatternColour(11, 9));
  EXPECT_EQ(dialogs_shown, 0);
  EXPECT_TRUE(errors.empty());
}

// As the desktop entry hands over a photo: the window reads .jpeg as the batch tool does.
TEST_F(CommandLineTest, AJpegNamedDotJpegLoads) {
  Start({"bitmap-expansion",
         folder.Write("photo.jpeg", MakeJpeg({.width = 9, .height = 5, .solid = {10, 200, 30}}))});
  QApplication::processEvents();
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: photo.jpeg");
  EXPECT_EQ(Form1->StaticText1->Caption(), "9");
  EXPECT_TRUE(errors.empty());
}

TEST_F(CommandLineTest, ARelativeNameIsReportedWithItsFullPath) {
  Start({"bitmap-expansion", "no-such-picture.bmp"});
  QApplication::processEvents();
  ASSERT_EQ(errors.size(), 1u);
  const std::string full = (std::filesystem::current_path() / "no-such-picture.bmp").string();
  EXPECT_EQ(errors[0].rfind("Cannot open file \"" + full + "\"", 0), 0u) << errors[0];
  EXPECT_FALSE(ImageLoaded);
  ASSERT_NE(SourceBitmap, nullptr);  // as after a failed load
}

TEST_F(CommandLineTest, WithoutAnArgumentNothingChanges) {
  Start({"bitmap-expansion"});
  QApplication::processEvents();
  EXPECT_EQ(SourceBitmap, nullptr);
  EXPECT_EQ(Form1->msglabel->Caption(), "");
  EXPECT_TRUE(errors.empty());
}
