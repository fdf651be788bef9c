// The main window as it starts, its frames, its two "clear" buttons and its shut-down.

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "platform/ui/application.h"
#include "tests/app/window_fixture.h"

namespace {

// Null when no component has the name or that component is not a TControl.
TControl* ControlNamed(const std::string& name) {
  return dynamic_cast<TControl*>(Form1->FindComponent(name));
}

struct Placement {
  const char* name;
  int left, top, width, height;
};

// Client-area geometry of each listed control; the bars run 801 pixels, one more than the
// 800-pixel view.
constexpr Placement kPlacements[] = {
    {"PaintBox2", 432, 16, 800, 800},  {"SpeedButton1", 144, 8, 47, 22},
    {"SpeedButton2", 192, 8, 47, 22},  {"PaintBox1", 8, 144, 400, 400},
    {"msglabel", 8, 640, 409, 21},     {"Label1", 120, 64, 93, 15},
    {"Label3", 280, 560, 29, 15},      {"Label4", 280, 587, 34, 15},
    {"BitBtn1", 8, 8, 75, 25},         {"BitBtn2", 336, 8, 75, 25},
    {"BitBtn3", 8, 72, 75, 41},        {"Hscrollbar", 432, 825, 801, 16},
    {"Vscrollbar", 1243, 16, 16, 801}, {"BitBtn4", 360, 784, 57, 25},
    {"BitBtn5", 8, 560, 49, 25},       {"timelabel", 112, 88, 129, 25},
    {"StaticText1", 320, 552, 89, 25}, {"StaticText2", 320, 584, 89, 25},
};

// pixels is the font's pixel size; color must match both the ButtonText and the WindowText roles,
// so buttons and labels are checked the same way.
struct Lettering {
  const char* name;
  const char* text;
  int pixels;
  bool bold;
  QRgb color;
};

constexpr Lettering kLetterings[] = {
    {"SpeedButton1", "x 2", 16, true, 0xFFFF00FF},
    {"SpeedButton2", "x 3", 16, true, 0xFFFF00FF},
    {"msglabel", "", 16, false, 0xFF000000},
    {"Label1", "time (microsecs)", 12, false, 0xFF000000},
    {"Label3", "width", 12, false, 0xFF000000},
    {"Label4", "height", 12, false, 0xFF000000},
    {"BitBtn1", "load", 16, true, 0xFF0000FF},
    {"BitBtn2", "store", 16, true, 0xFF0000FF},
    {"BitBtn3", "GO", 21, true, 0xFF000080},
    {"BitBtn4", "clear", 13, true, 0xFFFF0000},
    {"BitBtn5", "clear", 13, true, 0xFFFF0000},
    {"timelabel", "", 13, true, 0xFF000000},
    {"StaticText1", "", 13, false, 0xFF000000},
    {"StaticText2", "", 13, false, 0xFF000000},
};

}  // namespace

TEST_F(WindowTest, ComponentsAreCreatedInTheDeclaredOrder) {
  // Components reports creation order; the 24 names include the two dialogs and the timer.
  const std::vector<std::string> expected{
      "PaintBox2", "SpeedButton1", "SpeedButton2", "PaintBox1",   "linkbutton",  "sourcelabel",
      "msglabel",  "Label1",       "Label3",       "Label4",      "BitBtn1",     "BitBtn2",
      "BitBtn3",   "Hscrollbar",   "resultlabel",  "Vscrollbar",  "BitBtn4",     "BitBtn5",
      "timelabel", "StaticText1",  "StaticText2",  "OpenDialog1", "SaveDialog1", "xtimer"};
  std::vector<std::string> names;
  for (int i = 0; i < Form1->ComponentCount(); ++i)
    names.push_back(Form1->Components(i)->Name());
  EXPECT_EQ(names, expected);
  // The published member and the lookup by name must be the same object.
  EXPECT_EQ(Form1->xtimer, Form1->FindComponent("xtimer"));
  // Filters are description and patterns joined by bars, with patterns inside one entry split by
  // semicolons.
  EXPECT_EQ(Form1->OpenDialog1->Filter, "images|*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.webp");
  EXPECT_EQ(Form1->SaveDialog1->Filter,
            "bitmap|*.bmp|JPEG image|*.jpg;*.jpeg;*.jpe|PNG image|*.png|WebP image|*.webp");
  EXPECT_EQ(Form1->SaveDialog1->DefaultExt, "bmp");
}

TEST_F(WindowTest, WindowOpensAtItsDesignedSizeAndCanBeResizedAndMaximised) {
  QWidget* window = Form1->Window();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("bitmap expansion"));
  EXPECT_EQ(Form1->ClientWidth(), 1276);
  EXPECT_EQ(Form1->ClientHeight(), 861);
  EXPECT_EQ(window->minimumSize(), QSize(676, 690));
  // QWIDGETSIZE_MAX on both sides means no upper bound, so the window can grow and be maximised.
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(Form1->Color(), clBtnFace);
}

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(p.name);
    TControl* control = ControlNamed(p.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Widget()->geometry(), QRect(p.left, p.top, p.width, p.height));
    EXPECT_TRUE(control->Widget()->isVisible());
  }
}

TEST_F(WindowTest, TextsAndFontsAreTheLayoutsOwn) {
  for (const Lettering& l : kLetterings) {
    SCOPED_TRACE(l.name);
    TControl* control = ControlNamed(l.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Caption(), l.text);
    const QFont font = control->Widget()->font();
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
    // QFontInfo reports the font actually matched, so this fails when Liberation Sans is not
    // installed, even though the request names it.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(font.pixelSize(), l.pixels);
    EXPECT_EQ(font.bold(), l.bold);
    EXPECT_EQ(control->Widget()->palette().color(QPalette::ButtonText).rgb(), l.color);
    EXPECT_EQ(control->Widget()->palette().color(QPalette::WindowText).rgb(), l.color);
  }
  // The time text is a QLabel, so its alignment and sunken shadow are read from Qt; the static
  // texts through their own properties.
  auto* time_text = static_cast<QLabel*>(Form1->timelabel->Widget());
  EXPECT_TRUE(time_text->alignment() & Qt::AlignRight);
  EXPECT_EQ(time_text->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(Form1->StaticText1->BorderStyle(), sbsSunken);
  EXPECT_EQ(Form1->StaticText2->Alignment(), taRightJustify);
}

TEST_F(WindowTest, StartStateHasNothingLoadedAndXTwoDown) {
  EXPECT_TRUE(Form1->SpeedButton1->Down());
  EXPECT_FALSE(Form1->SpeedButton2->Down());
  EXPECT_EQ(Form1->SpeedButton1->GroupIndex(), 1);
  EXPECT_EQ(Form1->SpeedButton2->GroupIndex(), 1);
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(SourceBitmap, nullptr);
  EXPECT_EQ(ResultBitmap, nullptr);
  // Before any result, both bars use the range 0 to 100 with no page size; LargeChange already
  // equals the 800-pixel view.
  for (TScrollBar* bar : {Form1->Hscrollbar, Form1->Vscrollbar}) {
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->PageSize(), 0);
    EXPECT_EQ(bar->SmallChange(), 1);
    EXPECT_EQ(bar->LargeChange(), 800);  // a page: one view
  }
  EXPECT_EQ(Form1->Hscrollbar->Kind(), sbHorizontal);
  EXPECT_EQ(Form1->Vscrollbar->Kind(), sbVertical);
  const QImage shown = Grab();
  // Nothing is drawn yet, so both views show the window's button-face background.
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox1), kBtnFace));
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox2), kBtnFace));
}

TEST_F(WindowTest, TabSequenceSkipsTheStaticTexts) {
  const std::vector<TControl*> expected{Form1->BitBtn1,    Form1->BitBtn2,    Form1->BitBtn3,
                                        Form1->Hscrollbar, Form1->Vscrollbar, Form1->BitBtn4,
                                        Form1->BitBtn5};
  Form1->BitBtn1->Widget()->setFocus();
  QWidget* at = Form1->BitBtn1->Widget();
  // Stops 1 to 7 are checked; expected[7 % 7] is BitBtn1 again, so the chain must close into a
  // cycle.
  for (std::size_t i = 1; i < expected.size() + 1; ++i) {
    at = at->nextInFocusChain();
    // Widgets with no focus or hidden are passed over, as Tab passes over them.
    while (at->focusPolicy() == Qt::NoFocus || !at->isVisible())
      at = at->nextInFocusChain();
    EXPECT_EQ(at, expected[i % expected.size()]->Widget()) << "stop " << i;
  }
}

TEST_F(WindowTest, DoubleFramesLieExactlyAroundBothViews) {
  const QImage shown = Grab();
  struct Frame {
    TPaintBox* box;
    int left, top, right, bottom;  // outer outline, both corners included
  };
  for (const Frame& f :
       {Frame{Form1->PaintBox1, 6, 142, 409, 545}, Frame{Form1->PaintBox2, 430, 14, 1233, 817}}) {
    SCOPED_TRACE(f.box->Name());
    EXPECT_TRUE(OutlineIs(shown, f.left, f.top, f.right, f.bottom, kBlack));
    // The second outline is one pixel inside the first, right next to the view.
    EXPECT_TRUE(OutlineIs(shown, f.left + 1, f.top + 1, f.right - 1, f.bottom - 1, kBlack));
    // Nothing beyond the two outlines: the ring outside is background, the view untouched.
    EXPECT_TRUE(OutlineIs(shown, f.left - 1, f.top - 1, f.right + 1, f.bottom + 1, kBtnFace));
    // left + 2 is the view's own edge, here 8, which must still show background.
    EXPECT_TRUE(OutlineIs(shown, f.left + 2, f.top + 2, f.right - 2, f.bottom - 2, kBtnFace));
  }
}

TEST_F(WindowTest, SourceClearWhitensTheSourceViewAndEmptiesTheFourTexts) {
  // ImageLoaded and the four texts are set by hand so the clear has something to undo.
  ImageLoaded = true;
  Form1->msglabel->SetCaption("loaded: a.bmp");
  Form1->StaticText1->SetCaption("7");
  Form1->StaticText2->SetCaption("8");
  Form1->timelabel->SetCaption("1.5");
  Click(Form1->BitBtn5);
  EXPECT_FALSE(ImageLoaded);
  for (TControl* text : std::initializer_list<TControl*>{Form1->msglabel, Form1->StaticText1,
                                                         Form1->StaticText2, Form1->timelabel}) {
    EXPECT_EQ(text->Caption(), "") << text->Name();
  }
  // The QLabel's own text is read as well as Caption.
  EXPECT_EQ(static_cast<QLabel*>(Form1->msglabel->Widget())->text(), QString());
  const QImage shown = Grab();
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox1), kWhite));
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox2), kBtnFace));
  // The inner black outline one pixel outside the view survives, so the whitening stays within the
  // view.
  EXPECT_TRUE(OutlineIs(shown, 7, 143, 408, 544, kBlack));
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, ResultClearWhitensOnlyTheResultViewAndTheTimeText) {
  ImageLoaded = true;
  Form1->msglabel->SetCaption("loaded: a.bmp");
  Form1->StaticText1->SetCaption("7");
  Form1->timelabel->SetCaption("1.5");
  Click(Form1->BitBtn4);
  // The result clear leaves the loaded flag and the source's texts alone and does not reset the
  // bar range.
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(Form1->timelabel->Caption(), "");
  EXPECT_EQ(Form1->msglabel->Caption(), "loaded: a.bmp");
  EXPECT_EQ(Form1->StaticText1->Caption(), "7");
  EXPECT_EQ(Form1->Hscrollbar->Max(), 100);
  const QImage shown = Grab();
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox2), kWhite));
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox1), kBtnFace));
  // (431, 15)-(1232, 816) is the inner outline, one pixel outside the 800-pixel view at (432, 16).
  EXPECT_TRUE(OutlineIs(shown, 431, 15, 1232, 816, kBlack));
}

TEST_F(WindowTest, ViewsKeepTheirPictureWhenTheWindowRepaints) {
  Click(Form1->BitBtn4);
  // Repainting the window and then the view must not lose the white the clear drew.
  Form1->Widget()->repaint();
  Form1->PaintBox2->Widget()->repaint();
  const QImage shown = Grab();
  EXPECT_TRUE(AllPixels(shown, BoundsOf(Form1->PaintBox2), kWhite));
  EXPECT_TRUE(OutlineIs(shown, 430, 14, 1233, 817, kBlack));
}

TEST_F(WindowTest, SpeedButtonsKeepExactlyOneDown) {
  Click(Form1->SpeedButton2);
  EXPECT_TRUE(Form1->SpeedButton2->Down());
  EXPECT_FALSE(Form1->SpeedButton1->Down());
  // Group index 1 makes the pair behave as radio buttons, so clicking the one already down changes
  // nothing.
  Click(Form1->SpeedButton2);  // the one that is down stays down
  EXPECT_TRUE(Form1->SpeedButton2->Down());
  EXPECT_FALSE(Form1->SpeedButton1->Down());
  Click(Form1->SpeedButton1);
  EXPECT_TRUE(Form1->SpeedButton1->Down());
  EXPECT_FALSE(Form1->SpeedButton2->Down());
  // The Qt checked property must follow Down.
  EXPECT_TRUE(Form1->SpeedButton1->Widget()->property("checked").toBool());
  EXPECT_FALSE(Form1->SpeedButton2->Widget()->property("checked").toBool());
}

TEST_F(WindowTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
  // Each throw escapes an OnClick handler into the recorder, which adds a full stop where the text
  // lacks one: "Stream read error" becomes "Stream read error." while the second text already ends
  // with one.
  Form1->BitBtn4->OnClick = [](TObject*) { throw EReadError("Stream read error"); };
  Click(Form1->BitBtn4);
  Form1->BitBtn5->OnClick = [](TObject*) { throw EFOpenError("Cannot open file \"/x\". gone."); };
  Click(Form1->BitBtn5);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Stream read error.", "Cannot open file \"/x\". gone."}));
  // The caption is the application's title, and the window stays shown afterwards.
  EXPECT_EQ(error_captions[0], Application->Title());
  EXPECT_TRUE(Form1->Widget()->isVisible());
}

// Closing the window and freeing it frees whichever bitmaps exist, once (the sanitizer
// build catches a double or missing free).
class WindowShutdownTest : public WindowTest,
                           public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(WindowShutdownTest, ClosingFreesExactlyTheBitmapsThatExist) {
  // The bitmaps are allocated straight into the globals, bypassing load and GO.
  const auto [source, result] = GetParam();
  if (source)
    SourceBitmap = new TBitmap;
  if (result)
    ResultBitmap = new TBitmap;
  // Close must hide the window before Free releases it.
  Form1->Close();
  EXPECT_FALSE(Form1->Widget()->isVisible());
  Form1->Free();
  // Nulling Form1 keeps TearDown from freeing it a second time.
  Form1 = nullptr;
  EXPECT_EQ(SourceBitmap, nullptr);
  EXPECT_EQ(ResultBitmap, nullptr);
  // Shutting down must raise no error box.
  EXPECT_TRUE(errors.empty());
}

// Three cases: neither bitmap, source only, both.
INSTANTIATE_TEST_SUITE_P(BitmapsPresent, WindowShutdownTest,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false},
                                           std::pair{true, true}),
                         [](const ::testing::TestParamInfo<std::pair<bool, bool>>& info) {
                           // Names follow the pair, e.g. {true, false} gives SourceNoResult.
                           return std::string(info.param.first ? "Source" : "NoSource") +
                                  (info.param.second ? "AndResult" : "NoResult");
                         });
