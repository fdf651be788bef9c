// The real modal boxes: the error message box and the file dialogs, answered from a timer
// while they run.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "platform/ui/application.h"
#include "tests/app/picture_fixtures.h"
#include "tests/app/window_fixture.h"

namespace {

// Runs `answer` on the modal widget of type Box as soon as it is shown.
template <class Box>
void WhenShown(std::function<void(Box&)> answer) {
  // Each tick checks whether the active modal widget is already a Box; if not, it arms another 10
  // ms timer with the same answer. The ticks run inside the box's own event loop, so the test's
  // Click returns only after the answer has closed the box, and the checks after it rely on that.
  // If no Box ever appears, the polling goes on.
  QTimer::singleShot(10, [answer] {
    if (auto* box = qobject_cast<Box*>(QApplication::activeModalWidget())) {
      answer(*box);
    } else {
      WhenShown<Box>(answer);
    }
  });
}

// With no error box and no dialog answer set in SetUp, every test here expects the application to
// show the real QMessageBox or QFileDialog, which WhenShown then answers.
class RealDialogsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Application->SetErrorBox(nullptr);
    TOpenDialog::SetAnswer(nullptr);
  }
  // Picture files made by a test go under folder, and the dialogs are answered with its paths.
  PictureFolder folder;
};

}  // namespace

TEST_F(RealDialogsTest, ErrorBoxShowsTheMessageWithAFullStopUnderTheTitle) {
  // The click handler throws, so the error reaches the application's handling, which shows the box
  // with a full stop added: "Stream read error" becomes "Stream read error.".
  Form1->BitBtn4->OnClick = [](TObject*) { throw EReadError("Stream read error"); };
  bool shown = false;
  WhenShown<QMessageBox>([&shown](QMessageBox& box) {
    shown = true;
    EXPECT_EQ(box.text(), QStringLiteral("Stream read error."));
    EXPECT_EQ(box.windowTitle().toStdString(), Application->Title());
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    // Clicking Ok ends the modal box and lets Click return; without it the test would hang.
    box.button(QMessageBox::Ok)->click();
  });
  Click(Form1->BitBtn4);
  EXPECT_TRUE(shown);
  // The error leaves the form open and visible.
  EXPECT_TRUE(Form1->Widget()->isVisible());
}

TEST_F(RealDialogsTest, OpenDialogOffersTheImagesFilterAndReturnsTheChosenFile) {
  const std::string path = folder.Bmp("chosen.bmp", 3, 2);
  WhenShown<QFileDialog>([&path](QFileDialog& dialog) {
    // The open dialog has exactly one filter, which lists every readable extension.
    EXPECT_EQ(dialog.nameFilters(),
              QStringList{QStringLiteral("images (*.bmp *.jpg *.jpeg *.jpe *.png *.webp)")});
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    dialog.selectFile(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();  // the file dialog's own accept
  });
  Click(Form1->BitBtn1);
  // The chosen path lands in FileName, and the load runs as after any open: the picture is loaded
  // and the status line names the bare file.
  EXPECT_EQ(Form1->OpenDialog1->FileName, path);
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: chosen.bmp");
}

TEST_F(RealDialogsTest, SaveDialogAddsTheDefaultExtensionAndAsksNothingOnReplace) {
  // A complete result must exist before the store button opens its dialog.
  ResultBitmap = new TBitmap;
  ResultComplete = true;
  FillWithPattern(*ResultBitmap, 2, 2);
  // typed.bmp already exists, so the store must replace it without a confirmation prompt; such a
  // prompt would be a second modal box that no timer answers.
  folder.WriteText("typed.bmp", "old contents");
  WhenShown<QFileDialog>([this](QFileDialog& dialog) {
    EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("bitmap (*.bmp)"),
                                                 QStringLiteral("JPEG image (*.jpg *.jpeg *.jpe)"),
                                                 QStringLiteral("PNG image (*.png)"),
                                                 QStringLiteral("WebP image (*.webp)")}));
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("bitmap (*.bmp)"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    // A bare name is chosen; the store adds ".bmp" from the selected bitmap filter.
    dialog.selectFile(QString::fromStdString(folder.File("typed")));
    static_cast<QDialog&>(dialog).accept();  // the file dialog's own accept
  });
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->SaveDialog1->FileName, folder.File("typed.bmp"));
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: typed.bmp");
  // 54 + 16 is the bitmap header plus the pixel data of the 2 × 2 picture, so the old 12-byte text
  // was replaced.
  EXPECT_EQ(ReadFileText(folder.File("typed.bmp")).size(), 54u + 16u);
}

// The type chosen in the dialog gives a bare name its extension, and so the stored format.
TEST_F(RealDialogsTest, SaveDialogWithThePngTypeAndABareNameStoresNamePng) {
  ResultBitmap = new TBitmap;
  ResultComplete = true;
  FillWithPattern(*ResultBitmap, 2, 2);
  WhenShown<QFileDialog>([this](QFileDialog& dialog) {
    // The PNG type is chosen before the bare name, so "name" becomes "name.png".
    dialog.selectNameFilter(QStringLiteral("PNG image (*.png)"));
    dialog.selectFile(QString::fromStdString(folder.File("name")));
    static_cast<QDialog&>(dialog).accept();
  });
  Click(Form1->BitBtn2);
  EXPECT_EQ(Form1->SaveDialog1->FileName, folder.File("name.png"));
  EXPECT_EQ(Form1->msglabel->Caption(), "saved: name.png");
  // A PNG file begins with the byte 0x89 followed by "PNG".
  EXPECT_EQ(ReadFileText(folder.File("name.png")).substr(0, 4), "\x89PNG");
  EXPECT_FALSE(std::filesystem::exists(folder.File("name.bmp")));
  // Puts the store dialog back on filter 1, the bitmap filter that the other save test expects
  // selected; otherwise the chosen PNG type would stay in SaveDialog1.
  Form1->SaveDialog1->FilterIndex = 1;
}

TEST_F(RealDialogsTest, CancellingTheRealOpenDialogLoadsNothing) {
  WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  Click(Form1->BitBtn1);
  // A rejected open dialog creates no source bitmap.
  EXPECT_EQ(SourceBitmap, nullptr);
  EXPECT_FALSE(ImageLoaded);
}

TEST_F(RealDialogsTest, OpenDialogListsTheRecentFilesAndTheirFolders) {
  const std::string first = folder.Bmp("first.bmp", 3, 2);
  std::filesystem::create_directory(folder.File("other"));
  const std::string second = folder.Bmp("other/second.bmp", 4, 2);
  // Two loads put both files in the recent list, with the newest first.
  Form1->LoadFile(first);
  Form1->LoadFile(second);
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    // The application adds its own combo box, named recentFiles, to the file dialog; the test
    // fails at once if it is missing.
    auto* recent = dialog.findChild<QComboBox*>(QStringLiteral("recentFiles"));
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->count(), 2);
    // Each item's data holds the full path.
    EXPECT_EQ(recent->itemData(0).toString().toStdString(), second);
    EXPECT_EQ(recent->itemData(1).toString().toStdString(), first);
    const QStringList history = dialog.history();
    EXPECT_TRUE(history.contains(QString::fromStdString(folder.File("other"))));
    EXPECT_TRUE(history.contains(QString::fromStdString(folder.path())));
    // Choosing the older one selects it, and the dialog's own accept loads it.
    recent->activated(1);
    static_cast<QDialog&>(dialog).accept();
  });
  Click(Form1->BitBtn1);
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: first.bmp");
  // StaticText1 shows the loaded picture's width: first.bmp is 3 pixels wide.
  EXPECT_EQ(Form1->StaticText1->Caption(), "3");
}
