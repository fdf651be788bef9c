#include "app/Unit1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "app/Unit1_form.h"
#include "app/folder_pictures.h"
#include "app/prepared_result.h"
#include "app/zoomed_view.h"
#include "engine/enlarge_step.h"
#include "engine/enlargeable_source.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"
#include "platform/runtime/file_name_parts.h"
#include "platform/runtime/int_to_str.h"
#include "platform/ui/application.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/component_classes.h"
#include "platform/ui/progress_line.h"

TForm1* Form1 = nullptr;
TBitmap* SourceBitmap = nullptr;
TBitmap* ResultBitmap = nullptr;
bool ImageLoaded = false;
bool ResultComplete = false;

namespace {

// True while ResultBitmap is the enlargement of the picture loaded now: from a completed
// "GO" to the next load, paste or source-side "clear".
bool ResultOfLoadedSource = false;
// As many recently loaded files as the load dialog offers.
constexpr std::size_t kRecentFiles = 10;

// The memory of the next result, made while the user looks at the loaded picture.
PreparedResult& NextResultMemory() {
  static PreparedResult prepared;
  return prepared;
}

// After a load: the memory of the larger enlargement ("x 3") made ready, so that either factor
// finds its result's memory faulted in and zeroed. Nothing is made where the result already
// holds as much, or where the block would not fit beside what the window holds; "GO" then
// sizes the result as it always does. The last result stays whole until the next "GO".
void PrepareNextResultMemory() {
  std::size_t bytes = 0;
  try {
    bytes = ResultBytes(SourceBitmap->Width(), SourceBitmap->Height(), 3);
    const std::size_t held = ResultBitmap ? ResultBitmap->MemoryBytes() : 0;
    if (bytes <= held) {
      NextResultMemory().Take();  // any block for an earlier picture goes
      return;
    }
    const std::size_t source = CheckedPixelBytes(static_cast<std::size_t>(SourceBitmap->Width()),
                                                 static_cast<std::size_t>(SourceBitmap->Height()));
    CheckMemoryBudget(bytes, CheckedAdd(source, held));
  } catch (const Exception&) {
    NextResultMemory().Take();
    return;
  }
  NextResultMemory().Prepare(bytes);
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  RegisterComponentClass("Tqox7Timer",
                         [](TComponent* owner) -> TComponent* { return new Tqox7Timer(owner); });

  PublishField("PaintBox2", PaintBox2);
  PublishField("BitBtn1", BitBtn1);
  PublishField("BitBtn2", BitBtn2);
  PublishField("SpeedButton1", SpeedButton1);
  PublishField("SpeedButton2", SpeedButton2);
  PublishField("PaintBox1", PaintBox1);
  PublishField("BitBtn3", BitBtn3);
  PublishField("msglabel", msglabel);
  PublishField("Hscrollbar", Hscrollbar);
  PublishField("Vscrollbar", Vscrollbar);
  PublishField("BitBtn4", BitBtn4);
  PublishField("BitBtn5", BitBtn5);
  PublishField("OpenDialog1", OpenDialog1);
  PublishField("SaveDialog1", SaveDialog1);
  PublishField("xtimer", xtimer);
  PublishField("timelabel", timelabel);
  PublishField("Label1", Label1);
  PublishField("StaticText1", StaticText1);
  PublishField("StaticText2", StaticText2);
  PublishField("Label3", Label3);
  PublishField("Label4", Label4);
  PublishField("linkbutton", linkbutton);
  PublishField("sourcelabel", sourcelabel);
  PublishField("resultlabel", resultlabel);

  PublishMethod("FormPaint", &TForm1::FormPaint);
  PublishMethod("BitBtn1Click", &TForm1::BitBtn1Click);
  PublishMethod("BitBtn3Click", &TForm1::BitBtn3Click);
  PublishMethod("BitBtn5Click", &TForm1::BitBtn5Click);
  PublishMethod("BitBtn4Click", &TForm1::BitBtn4Click);
  PublishMethod("FormDestroy", &TForm1::FormDestroy);
  PublishMethod("BitBtn2Click", &TForm1::BitBtn2Click);
  PublishMethod("VscrollbarChange", &TForm1::VscrollbarChange);
  PublishMethod("FormDropFiles", &TForm1::FormDropFiles);
  PublishMethod("PaintBox2Zoom", &TForm1::PaintBox2Zoom);
  PublishMethod("FormCopy", &TForm1::FormCopy);
  PublishMethod("FormResize", &TForm1::FormResize);
  PublishMethod("PaintBox1Scroll", &TForm1::PaintBox1Scroll);
  PublishMethod("PaintBox1Zoom", &TForm1::PaintBox1Zoom);
  PublishMethod("FormLinkViews", &TForm1::FormLinkViews);
  PublishMethod("FormPaste", &TForm1::FormPaste);
  PublishMethod("FormNextPicture", &TForm1::FormNextPicture);
  PublishMethod("FormPreviousPicture", &TForm1::FormPreviousPicture);

  LoadFromDescription(Form1Description());
}

void DrawFrame(TPaintBox* box) {
  TCanvas& canvas = Form1->Canvas();
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  const int L = box->Left();
  const int T = box->Top();
  const int W = box->Width();
  const int H = box->Height();
  for (int i = 0; i <= 1; ++i) {
    const int left = L - 2 + i;
    const int top = T - 2 + i;
    const int right = L + W + 1 - i;
    const int bottom = T + H + 1 - i;
    canvas.MoveTo(left, top);
    canvas.LineTo(left, bottom);
    canvas.LineTo(right, bottom);
    canvas.LineTo(right, top);
    canvas.LineTo(left, top);
  }
}

void ClearPaintBox(TPaintBox* box) {
  TCanvas& canvas = box->Canvas();
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.FillRect(Rect(0, 0, box->Width(), box->Height()));
}

void TForm1::FormPaint(TObject*) {
  DrawFrame(PaintBox1);
  DrawFrame(PaintBox2);
}

void TForm1::BitBtn5Click(TObject*) {
  ClearPaintBox(PaintBox1);
  ImageLoaded = false;
  ResultOfLoadedSource = false;
  sourcelabel->SetCaption("");
  msglabel->SetCaption("");
  StaticText1->SetCaption("");
  StaticText2->SetCaption("");
  timelabel->SetCaption("");
}

void TForm1::BitBtn4Click(TObject*) {
  ClearPaintBox(PaintBox2);
  timelabel->SetCaption("");
}

void TForm1::FormDestroy(TObject*) {
  NextResultMemory().Take();
  delete SourceBitmap;
  SourceBitmap = nullptr;
  delete ResultBitmap;
  ResultBitmap = nullptr;
  ResultComplete = false;
  ResultOfLoadedSource = false;
}

void CreateSourceBitmap() {
  SourceBitmap = new TBitmap;
  SourceBitmap->SetWidth(400);
  SourceBitmap->SetHeight(400);
  SourceBitmap->SetPixelFormat(pf32bit);
}

void TForm1::BitBtn1Click(TObject*) {
  msglabel->SetCaption("");
  if (!OpenDialog1->Execute())
    return;
  LoadChosenFile(OpenDialog1->FileName);
}

void TForm1::LoadFile(const std::string& FileName) {
  msglabel->SetCaption("");
  LoadChosenFile(FileName);
}

void TForm1::FormDropFiles(TObject*) {
  // Several files dropped at once: the first is loaded.
  if (DroppedFiles().empty())
    return;
  const std::string first = DroppedFiles().front();
  LoadFile(first);
}

void TForm1::LoadChosenFile(const std::string& FileName) {
  const BusyCursor busy;
  if (!SourceBitmap)
    CreateSourceBitmap();
  ImageLoaded = false;
  ResultOfLoadedSource = false;
  // By the name's extension: the JPEG, BMP, PNG or WebP reader, then 32 bits per pixel. An
  // error ends the handler here with ImageLoaded false; so does a name of another kind,
  // which reads nothing but is not passed over without a word.
  {
    // The readers tell no progress: a long load shows when its reading is done.
    ProgressLine progress(msglabel, "loading");
    ImageLoaded = LoadPictureFile(*SourceBitmap, FileName);
    progress.Report(1.0);
  }
  if (!ImageLoaded)
    throw EFOpenError("Cannot open file \"" + FileName + "\". The window reads " +
                      PictureFileNames() + " files");
  ShowLoadedFile(FileName);
}

void TForm1::ShowLoadedFile(const std::string& FileName) {
  LoadedFileName = FileName;
  // The load dialog opens where the last load was, and offers the recent ones.
  OpenDialog1->FileName = FileName;
  auto& recent = OpenDialog1->RecentFiles;
  recent.erase(std::remove(recent.begin(), recent.end(), FileName), recent.end());
  recent.insert(recent.begin(), FileName);
  if (recent.size() > kRecentFiles)
    recent.resize(kRecentFiles);
  ShowLoadedSource(ExtractFileName(FileName));
}

void TForm1::FormNextPicture(TObject*) {
  StepThroughFolder(true);
}

void TForm1::FormPreviousPicture(TObject*) {
  StepThroughFolder(false);
}

void TForm1::StepThroughFolder(bool Forward) {
  if (LoadedFileName.empty())
    return;  // no file loaded, or the clipboard's picture: no folder to go through
  const BusyCursor busy;
  for (const std::string& name : PictureFilesBeside(LoadedFileName, Forward)) {
    // Read aside, so that a file that cannot be read leaves the loaded picture as it is.
    TBitmap picture;
    {
      ProgressLine progress(msglabel, "loading");
      try {
        LoadPictureFile(picture, name);
      } catch (const Exception&) {
        continue;  // passed over, as a viewer passes over what it cannot show
      }
      progress.Report(1.0);
    }
    if (!SourceBitmap)
      CreateSourceBitmap();
    *SourceBitmap = std::move(picture);
    ImageLoaded = true;
    ResultOfLoadedSource = false;
    msglabel->SetCaption("");
    ShowLoadedFile(name);
    return;
  }
  msglabel->SetCaption(Forward ? "no next picture in the folder"
                               : "no previous picture in the folder");
}

void TForm1::ShowLoadedSource(const std::string& Name) {
  msglabel->SetCaption("loaded: " + Name);
  // A new picture shows 1:1 from its top-left corner; the view pans and zooms over it.
  ResetZoom(PaintBox1, nullptr, nullptr);
  SetZoomedRanges(PaintBox1, *SourceBitmap, nullptr, nullptr);
  PaintBox1->SetScrollPosition(TPoint{0, 0});
  ClearPaintBox(PaintBox1);
  PaintBox1->Canvas().Draw(0, 0, *SourceBitmap);
  StaticText1->SetCaption(IntToStr(SourceBitmap->Width()));
  StaticText2->SetCaption(IntToStr(SourceBitmap->Height()));
  ShowViewTexts();
  PrepareNextResultMemory();
}

void TForm1::FormCopy(TObject*) {
  if (ResultComplete) {
    CopyPictureToClipboard(*ResultBitmap);
  } else if (ImageLoaded) {
    CopyPictureToClipboard(*SourceBitmap);
  }
}

void TForm1::FormPaste(TObject*) {
  // A clipboard without a picture changes nothing.
  if (!ClipboardHoldsPicture())
    return;
  const BusyCursor busy;
  msglabel->SetCaption("");
  if (!SourceBitmap)
    CreateSourceBitmap();
  // As a load: an error ends the handler here with ImageLoaded false and the old picture
  // kept.
  ImageLoaded = false;
  ResultOfLoadedSource = false;
  LoadedFileName.clear();
  PastePictureFromClipboard(*SourceBitmap);
  ImageLoaded = true;
  ShowLoadedSource("clipboard");
}

void TForm1::BitBtn2Click(TObject*) {
  // Before the first "GO", and after one that failed, there is nothing to store: no
  // dialog, no file.
  if (!ResultComplete) {
    msglabel->SetCaption("no result to store");
    return;
  }
  SuggestStoredName();
  // A name no store takes, or a form that cannot hold the result, is refused before
  // anything is written; the dialog then opens again with that name.
  for (;;) {
    if (!SaveDialog1->Execute())
      return;
    try {
      CheckStorableAs(StoredPictureFileKindOf(SaveDialog1->FileName), ResultBitmap->Width(),
                      ResultBitmap->Height());
      break;
    } catch (const Exception&) {
      Application->HandleException(std::current_exception());
    }
  }
  const BusyCursor busy;
  const std::string stored = StoredFileName(SaveDialog1->FileName);
  {
    ProgressLine progress(msglabel, "storing");
    // The form the name says (a bare one gets ".bmp"); another extension writes nothing.
    StorePictureFile(*ResultBitmap, SaveDialog1->FileName, {}, progress.Reporter());
  }
  LastStoredFolder = ExtractFilePath(stored);
  LastStoredExtension = ExtractFileExt(stored);
  msglabel->SetCaption("saved: " + ExtractFileName(stored));
}

void TForm1::SuggestStoredName() {
  const std::string source = LoadedFileName.empty() ? std::string("clipboard") : LoadedFileName;
  const std::string name = ExtractFileName(source);
  const std::string extension = ExtractFileExt(name);
  const std::string stem = name.substr(0, name.size() - extension.size());
  std::string folder = LastStoredFolder;
  if (folder.empty())
    folder = ExtractFilePath(source);
  std::string type = LastStoredExtension;
  if (type.empty())
    type = StoredPictureFileKindOf(name) != PictureFileKind::Unsupported && !extension.empty()
               ? extension
               : "." + SaveDialog1->DefaultExt;
  SaveDialog1->FileName = folder + stem + "-x" + IntToStr(ResultFactor) + type;
  SaveDialog1->FilterIndex = SaveDialog1->FilterIndexOf(SaveDialog1->FileName);
}

namespace {

// The last position that still shows a whole view of the result; 0 for a result that fits.
// The full integer range, so that every position of a very large result shows part of it.
int ScrollRange(int result_size, int view_size) {
  return std::max(result_size - view_size, 0);
}

}  // namespace

void TForm1::BitBtn3Click(TObject*) {
  if (!ImageLoaded) {
    msglabel->SetCaption("no image loaded");
    return;
  }
  const BusyCursor busy;
  // Shown between the steps only: the timed enlargement itself handles nothing but its work.
  ProgressLine progress(msglabel, "enlarging");
  const int k = SpeedButton1->Down() ? 2 : 3;
  // Whatever stops this "GO" leaves no result behind, not even the last one's: the view
  // and its bars then show none.
  ResultComplete = false;
  ResultOfLoadedSource = false;
  try {
    if (!ResultBitmap) {
      ResultBitmap = new TBitmap;
      ResultBitmap->SetPixelFormat(pf32bit);
    }
    // A source the engine can never enlarge is refused before its result is sized, with the
    // engine's own error, as when the engine refuses it.
    CheckEnlargeableSource(SourceBitmap->Width(), SourceBitmap->Height());
    // The memory made after the load, once it is ready; the last result's pixels go here.
    ResultBitmap->TakeMemory(NextResultMemory().Take());
    progress.Report(0.1);
    // The whole result against the pixel budget, beside its source, before any of it exists.
    // Whether a file can hold it depends on the name it is stored under, which only "store"
    // knows: a BMP name refuses a result past 4 GiB − 1 there, before writing anything.
    SizeEnlargement(*ResultBitmap, *SourceBitmap, k);
    ClearPaintBox(PaintBox2);
    progress.Report(0.2);
    ExpandTimed(k, *ResultBitmap, *SourceBitmap, *xtimer);
  } catch (...) {
    ShowNoResult();
    throw;
  }
  progress.Report(0.9);
  ResultComplete = true;
  ResultOfLoadedSource = true;
  ResultFactor = k;
  ResetZoom(PaintBox2, Hscrollbar, Vscrollbar);
  // Each of these settings that moves a position runs VscrollbarChange at once.
  Hscrollbar->SetMax(ScrollRange(ResultBitmap->Width(), PaintBox2->Width()));
  Hscrollbar->SetPosition(0);
  Vscrollbar->SetMax(ScrollRange(ResultBitmap->Height(), PaintBox2->Height()));
  Vscrollbar->SetPosition(0);
  timelabel->SetCaption(xtimer->ElapsedText());
  PaintBox2->Canvas().Draw(0, 0, *ResultBitmap);
  // The result view's tooltip names the factor, as its speed button does.
  PaintBox2->SetHint((k == 2 ? SpeedButton1 : SpeedButton2)->Caption());
  FollowLink(PaintBox2);
  ShowViewTexts();
}

void TForm1::ShowNoResult() {
  ClearPaintBox(PaintBox2);
  ResetZoom(PaintBox2, Hscrollbar, Vscrollbar);
  // With no result, VscrollbarChange draws nothing when the positions move to 0.
  Hscrollbar->SetMax(0);
  Vscrollbar->SetMax(0);
  PaintBox2->SetHint("");
  ShowViewTexts();
}

void TForm1::VscrollbarChange(TObject*) {
  // Before the first "GO", and after one that failed, there is no result to copy from: the
  // view stays as it is.
  if (!ResultComplete)
    return;
  // A move of the bars starts from their whole pixels.
  PaintBox2->SetPictureShift(TPoint{0, 0});
  CopyZoomedBlock(PaintBox2, *ResultBitmap, Hscrollbar->Position(), Vscrollbar->Position());
  FollowLink(PaintBox2);
  ShowViewTexts();
}

void TForm1::FormResize(TObject*) {
  // The result-side "clear" follows the view's bottom edge, but stays below the source
  // side's texts in a low window.
  const int lowest = msglabel->Top() + msglabel->Height() + 2;
  if (BitBtn4->Top() < lowest)
    BitBtn4->SetBounds(BitBtn4->Left(), lowest, BitBtn4->Width(), BitBtn4->Height());
  if (!ResultComplete)
    return;
  SetZoomedRanges(PaintBox2, *ResultBitmap, Hscrollbar, Vscrollbar);
  VscrollbarChange(this);
}

void TForm1::PaintBox1Scroll(TObject*) {
  if (!ImageLoaded)
    return;
  PaintBox1->SetPictureShift(TPoint{0, 0});
  const TPoint at = PaintBox1->ScrollPosition();
  CopyZoomedBlock(PaintBox1, *SourceBitmap, at.X, at.Y);
  FollowLink(PaintBox1);
  ShowViewTexts();
}

namespace {

// The factor by which the result enlarges the loaded picture while the views are linked;
// 0 where the link has nothing to hold to (no result of the picture loaded now).
int LinkedFactor() {
  if (!Form1->linkbutton->Down() || !ImageLoaded || !ResultComplete || !ResultOfLoadedSource ||
      SourceBitmap->Width() == 0 || SourceBitmap->Height() == 0) {
    return 0;
  }
  const int k = ResultBitmap->Width() / SourceBitmap->Width();
  if (k < 2 || ResultBitmap->Width() != k * SourceBitmap->Width() ||
      ResultBitmap->Height() != k * SourceBitmap->Height()) {
    return 0;
  }
  return k;
}

// "25 %", "67 %", "3200 %"; below 10 % with two figures ("1.6 %").
std::string ZoomText(double zoom) {
  const double percent = zoom * 100;
  char text[32];
  std::snprintf(text, sizeof text, percent >= 10 ? "%.0f %%" : "%.2g %%", percent);
  return text;
}

std::string SizeText(const TBitmap& picture) {
  return IntToStr(picture.Width()) + " \u00D7 " + IntToStr(picture.Height());
}

}  // namespace

void TForm1::PaintBox1Zoom(TObject*) {
  if (!ImageLoaded)
    return;
  const int k = LinkedFactor();
  if (k == 0) {
    ZoomScrolledView(PaintBox1, *SourceBitmap, nullptr, nullptr);
  } else {
    // Linked, the source view goes through the result view's steps, so that both stay
    // cell beside cell.
    const double result_zoom = RequestedZoom(PaintBox1->ZoomAction(), PaintBox1->Zoom() / k,
                                             FitZoomOf(PaintBox2, *ResultBitmap));
    ZoomViewTo(PaintBox1, *SourceBitmap, nullptr, nullptr, result_zoom * k,
               PaintBox1->ZoomAnchor());
    FollowLink(PaintBox1);
  }
  ShowViewTexts();
}

void TForm1::FormLinkViews(TObject*) {
  // The caption says the state as well as the button's look.
  linkbutton->SetCaption(linkbutton->Down() ? "linked" : "link");
  // Linked now: the source view moves to the result view's place.
  FollowLink(PaintBox2);
  ShowViewTexts();
}

namespace {

// The picture's point at the centre of `view`.
PicturePoint ViewCentre(TPaintBox* view, const TBitmap& picture, TScrollBar* across,
                        TScrollBar* down) {
  return PictureAt(view, picture, across, down, TPoint{view->Width() / 2, view->Height() / 2});
}

}  // namespace

void TForm1::FollowLink(TPaintBox* Leader) {
  const int k = LinkedFactor();
  if (k == 0)
    return;
  PlaceFollower(Leader, k);
  // Where the follower cannot go as far (its range ends, or it centres a picture smaller
  // than itself), the leader comes back to the follower's place.
  const PicturePoint source = ViewCentre(PaintBox1, *SourceBitmap, nullptr, nullptr);
  const PicturePoint result = ViewCentre(PaintBox2, *ResultBitmap, Hscrollbar, Vscrollbar);
  const double apart =
      std::max(std::abs(result.X / k - source.X), std::abs(result.Y / k - source.Y));
  if (apart * PaintBox1->Zoom() > 0.5)
    PlaceFollower(Leader == PaintBox2 ? PaintBox1 : PaintBox2, k);
}

void TForm1::PlaceFollower(TPaintBox* Leader, int k) {
  const bool from_result = Leader == PaintBox2;
  TPaintBox* follower = from_result ? PaintBox1 : PaintBox2;
  const TBitmap& leader_picture = from_result ? *ResultBitmap : *SourceBitmap;
  const TBitmap& follower_picture = from_result ? *SourceBitmap : *ResultBitmap;
  TScrollBar* leader_across = from_result ? Hscrollbar : nullptr;
  TScrollBar* leader_down = from_result ? Vscrollbar : nullptr;
  TScrollBar* follower_across = from_result ? nullptr : Hscrollbar;
  TScrollBar* follower_down = from_result ? nullptr : Vscrollbar;
  // Follower pixels per leader pixel, and the same screen size for both pixels' place.
  const double scale = from_result ? 1.0 / k : k;
  const double zoom = Leader->Zoom() / scale;
  // The centres of the two views on the same point of the picture.
  const PicturePoint centre = ViewCentre(Leader, leader_picture, leader_across, leader_down);
  follower->SetCentresPicture(Leader->CentresPicture());
  ShowZoomed(follower, follower_picture, follower_across, follower_down, zoom,
             {centre.X * scale - (follower->Width() / 2) / zoom,
              centre.Y * scale - (follower->Height() / 2) / zoom});
}

void TForm1::ShowViewTexts() {
  sourcelabel->SetCaption(ImageLoaded ? SizeText(*SourceBitmap) + ", " + ZoomText(PaintBox1->Zoom())
                                      : std::string());
  resultlabel->SetCaption(ResultComplete ? SizeText(*ResultBitmap) + ", " + PaintBox2->Hint() +
                                               ", " + ZoomText(PaintBox2->Zoom())
                                         : std::string());
}

void TForm1::PaintBox2Zoom(TObject*) {
  const int k = LinkedFactor();
  if (ResultComplete)
    ZoomScrolledView(PaintBox2, *ResultBitmap, Hscrollbar, Vscrollbar);
  if (k != 0) {
    FollowLink(PaintBox2);
  } else if (ImageLoaded && PaintBox2->ZoomAction() == zaFit) {
    // Unlinked, the fit fits both views, each centred on its own picture.
    ZoomViewTo(PaintBox1, *SourceBitmap, nullptr, nullptr, FitZoomOf(PaintBox1, *SourceBitmap),
               TPoint{PaintBox1->Width() / 2, PaintBox1->Height() / 2});
  }
  ShowViewTexts();
}
