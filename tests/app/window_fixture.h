#pragma once
// A freshly started main window, shown offscreen, with the error box replaced by a
// recorder and the file dialogs answered by the test.

#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The window's client area as the screen shows it.
  QImage Grab() const;

  // The next file dialogs answer these names in turn; no name is a cancel.
  void AnswerDialogs(std::vector<std::optional<std::string>> answers);
  // Clicks a button with the mouse.
  static void Click(TControl* control);

  std::vector<std::string> errors;          // texts of the error boxes shown
  std::vector<std::string> error_captions;  // and their captions
  int dialogs_shown = 0;

 private:
  std::vector<std::optional<std::string>> answers_;
};

// Every pixel of `rect` (right and bottom excluded) has `color`.
bool AllPixels(const QImage& image, const TRect& rect, QRgb color);
// Every pixel of the outline with corners (left, top) and (right, bottom), both included,
// has `color`.
bool OutlineIs(const QImage& image, int left, int top, int right, int bottom, QRgb color);
// The rectangle `control` covers in its window's client area.
TRect BoundsOf(const TControl* control);

inline constexpr QRgb kBtnFace = 0xFFF0F0F0;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
