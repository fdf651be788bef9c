/*
 * Starts each test on a newly shown main window whose error boxes are recorded in errors and
 * error_captions and whose file dialogs take the names queued by AnswerDialogs, and checks pixels
 * of grabbed images. SetUp requires both bitmap globals to be null, as freeing Form1 in the
 * previous TearDown leaves them. TearDown removes both callbacks, which capture this fixture.
 */
#include "tests/app/window_fixture.h"

#include <QTest>

#include "platform/ui/application.h"

void WindowTest::SetUp() {
  // Each window starts as the program does: no bitmaps, nothing loaded.
  ASSERT_EQ(SourceBitmap, nullptr);
  ASSERT_EQ(ResultBitmap, nullptr);
  ImageLoaded = false;
  ResultComplete = false;
  Application->SetErrorBox([this](const std::string& text, const std::string& caption) {
    errors.push_back(text);
    error_captions.push_back(caption);
  });
  TOpenDialog::SetAnswer([this](const TOpenDialog&) -> std::optional<std::string> {
    // Every dialog counts in dialogs_shown; one with nothing queued fails the test and is
    // cancelled.
    ++dialogs_shown;
    if (answers_.empty()) {
      ADD_FAILURE() << "a file dialog was not expected";
      return std::nullopt;
    }
    std::optional<std::string> answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  });
  Form1 = new TForm1(Application);
  Form1->Show();
  // Waiting for exposure lets grabs and sent events act on a painted window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
}

void WindowTest::TearDown() {
  // A test that freed Form1 itself leaves it null.
  if (Form1)
    Form1->Free();
  Form1 = nullptr;
  TOpenDialog::SetAnswer(nullptr);
  Application->SetErrorBox(nullptr);
}

QImage WindowTest::Grab() const {
  return Form1->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool AllPixels(const QImage& image, const TRect& rect, QRgb color) {
  for (int y = rect.Top; y < rect.Bottom; ++y) {
    for (int x = rect.Left; x < rect.Right; ++x) {
      if (image.pixel(x, y) != color)
        return false;
    }
  }
  return true;
}

void WindowTest::AnswerDialogs(std::vector<std::optional<std::string>> answers) {
  answers_ = std::move(answers);
}

void WindowTest::Click(TControl* control) {
  QTest::mouseClick(control->Widget(), Qt::LeftButton);
}

bool OutlineIs(const QImage& image, int left, int top, int right, int bottom, QRgb color) {
  // AllPixels excludes right and bottom, hence the +1s: the top row of (6, 142)-(409, 545) is
  // Rect(6, 142, 410, 143).
  return AllPixels(image, Rect(left, top, right + 1, top + 1), color) &&
         AllPixels(image, Rect(left, bottom, right + 1, bottom + 1), color) &&
         AllPixels(image, Rect(left, top, left + 1, bottom + 1), color) &&
         AllPixels(image, Rect(right, top, right + 1, bottom + 1), color);
}

TRect BoundsOf(const TControl* control) {
  return Rect(control->Left(), control->Top(), control->Left() + control->Width(),
              control->Top() + control->Height());
}
