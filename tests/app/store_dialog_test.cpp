// The store dialog helps: it suggests the source's name with the factor in the source's
// format, opens again with a name it refused, and remembers the folder and type of the last
// store.

#include <filesystem>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

class StoreDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Replaces the real dialogs: each store dialog's suggested name and filter are recorded first,
    // then the queued answers are used front first; an unexpected dialog fails the test and is
    // answered as a cancel.
    TOpenDialog::SetAnswer([this](const TOpenDialog& dialog) -> std::optional<std::string> {
      if (dialog.IsSaveDialog())
        offered.push_back({dialog.FileName, dialog.FilterIndex});
      if (answers.empty()) {
        ADD_FAILURE() << "a file dialog was not expected";
        return std::nullopt;
      }
      std::optional<std::string> answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  void LoadAndGo(const std::string& path, int factor) {
    answers.push_back(path);
    Click(Form1->BitBtn1);
    // Factor 2 presses SpeedButton1; any other factor presses SpeedButton2.
    Click(factor == 2 ? Form1->SpeedButton1 : Form1->SpeedButton2);
    Click(Form1->BitBtn3);
    ASSERT_TRUE(ResultComplete);
  }
  // Writes a 6 × 4 patterned picture under folder with the given name and returns its full path.
  std::string StoreAs(const std::string& name) const {
    TBitmap picture;
    FillWithPattern(picture, 6, 4);
    const std::string path = folder.File(name);
    StorePictureFile(picture, path);
    return path;
  }
  struct Offer {
    std::string name;
    int filter;
    // The defaulted comparison lets EXPECT_EQ compare whole offers.
    bool operator==(const Offer&) const = default;
  };
  std::vector<Offer> offered;
  std::vector<std::optional<std::string>> answers;
  PictureFolder folder;
};

}  // namespace

// The filters: 1 bitmap, 2 JPEG, 3 PNG, 4 WebP.
TEST_F(StoreDialogTest, SuggestsTheSourcesNameWithTheFactorInItsFormat) {
  const struct {
    const char* source;
    int factor;
    const char* suggested;
    int filter;
  } cases[] = {{"photo.png", 3, "photo-x3.png", 3},
               {"holiday.JPG", 2, "holiday-x2.JPG", 2},
               {"scan.bmp", 3, "scan-x3.bmp", 1},
               {"web.picture.webp", 2, "web.picture-x2.webp", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    offered.clear();
    LoadAndGo(StoreAs(c.source), c.factor);
    answers.push_back(std::nullopt);  // a cancel: nothing stored, nothing remembered
    Click(Form1->BitBtn2);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], (Offer{folder.File(c.suggested), c.filter}));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(StoreDialogTest, OpensAgainWithARefusedNameAndStoresTheCorrectedOne) {
  LoadAndGo(StoreAs("photo.png"), 3);
  // The ".gif" name is refused with an error that lists the picture file names; the dialog then
  // opens again with that name, and the ".webp" answer is stored.
  answers = {folder.File("photo-x3.gif"), folder.File("photo-x3.webp")};
  Click(Form1->BitBtn2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(PictureFileNames()), std::string::npos);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[1].name, folder.File("photo-x3.gif"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("photo-x3.gif")));
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: photo-x3.webp");
  TBitmap stored;
  LoadPictureFile(stored, folder.File("photo-x3.webp"));
  // The 6-pixel-wide source at factor 3 gives a stored width of 18.
  EXPECT_EQ(stored.Width(), 18);
}

TEST_F(StoreDialogTest, RemembersTheFolderAndTypeOfTheLastStore) {
  std::filesystem::create_directory(folder.File("out"));
  LoadAndGo(StoreAs("first.png"), 2);
  answers.push_back(folder.File("out/kept.webp"));
  Click(Form1->BitBtn2);
  LoadAndGo(StoreAs("second.bmp"), 3);
  answers.push_back(std::nullopt);
  Click(Form1->BitBtn2);
  ASSERT_EQ(offered.size(), 2u);
  // The second source is a bitmap, but the suggestion uses the folder and the WebP type of the
  // last store.
  EXPECT_EQ(offered[1], (Offer{folder.File("out/second-x3.webp"), 4}));
}

TEST_F(StoreDialogTest, TheClipboardsPictureIsSuggestedAsABitmap) {
  SourceBitmap = new TBitmap;
  FillWithPattern(*SourceBitmap, 5, 5);
  ImageLoaded = true;
  Click(Form1->BitBtn3);
  answers.push_back(std::nullopt);
  Click(Form1->BitBtn2);
  ASSERT_EQ(offered.size(), 1u);
  // A picture with no file name gets "clipboard" with no folder and the bitmap type; 2 is the
  // default factor.
  EXPECT_EQ(offered[0], (Offer{"clipboard-x2.bmp", 1}));
}
