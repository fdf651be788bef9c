#pragma once
// The main window: its components, its handlers, and the state they share.

#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/static_text.h"
#include "stopwatch/qox7components.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* Owner);

  TPaintBox* PaintBox2 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TBitBtn* BitBtn2 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TBitBtn* BitBtn3 = nullptr;
  TLabel* msglabel = nullptr;
  TScrollBar* Hscrollbar = nullptr;
  TScrollBar* Vscrollbar = nullptr;
  TBitBtn* BitBtn4 = nullptr;
  TBitBtn* BitBtn5 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  Tqox7Timer* xtimer = nullptr;
  TStaticText* timelabel = nullptr;
  TLabel* Label1 = nullptr;
  TStaticText* StaticText1 = nullptr;
  TStaticText* StaticText2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  // Down while the views are linked (Ctrl+L).
  TSpeedButton* linkbutton = nullptr;
  // What each view shows: the picture's size (the result's with its factor) and the zoom.
  TLabel* sourcelabel = nullptr;
  TLabel* resultlabel = nullptr;

  void FormPaint(TObject* Sender);
  void BitBtn1Click(TObject* Sender);
  void BitBtn3Click(TObject* Sender);
  void BitBtn5Click(TObject* Sender);
  void BitBtn4Click(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void BitBtn2Click(TObject* Sender);
  void VscrollbarChange(TObject* Sender);
  void FormDropFiles(TObject* Sender);
  // The result view grew or shrank with the window: its bars' ranges and its picture.
  void FormResize(TObject* Sender);
  // Ctrl+C: the result, or before any "GO" the source, to the clipboard.
  void FormCopy(TObject* Sender);
  // Ctrl+V: the clipboard's picture as the new source, as "load" does with a file.
  void FormPaste(TObject* Sender);
  // Ctrl and the wheel, or the zoom keys, over the result view.
  void PaintBox2Zoom(TObject* Sender);
  // The wheel or a drag over the source view, and Ctrl with the wheel.
  void PaintBox1Scroll(TObject* Sender);
  void PaintBox1Zoom(TObject* Sender);
  // Ctrl+L or the link button: links the views until pressed again. While they are linked,
  // a move or zoom of either view shows the same place of the picture in the other, each
  // source pixel as large as its enlarged cell.
  void FormLinkViews(TObject* Sender);

  // Alt+Right and Alt+Left: the next or previous picture of the loaded file's folder in name
  // order that can be read, loaded as "load" loads it; unreadable files are passed over.
  void FormNextPicture(TObject* Sender);
  void FormPreviousPicture(TObject* Sender);

  // "load" with `FileName` in place of the dialog's answer: for a dropped file and for the
  // file named on the command line.
  void LoadFile(const std::string& FileName);

 private:
  // The steps of "load" once a file name is chosen: the reader by extension, then the
  // status line, the source view and the size texts.
  void LoadChosenFile(const std::string& FileName);
  // The next readable picture after (`Forward`) or before the loaded file in its folder.
  void StepThroughFolder(bool Forward);
  // The store dialog's suggestion: the source's name with the factor, in the last folder and
  // type stored this run, else the source's folder and format.
  void SuggestStoredName();
  // The status line, the source view and the size texts for a picture read under `Name`.
  void ShowLoadedSource(const std::string& Name);
  // The same for a picture read from `FileName`, which the load dialog then offers.
  void ShowLoadedFile(const std::string& FileName);

  // The file the loaded picture was read from; empty for the clipboard's picture.
  std::string LoadedFileName;
  // The factor of the last completed "GO".
  int ResultFactor = 0;
  // Where and in which form the last store of this window wrote (empty before any).
  std::string LastStoredFolder;
  std::string LastStoredExtension;
  // While the views are linked and the result is the loaded picture's: the other view
  // moves to the place of the picture that `Leader` shows.
  void FollowLink(TPaintBox* Leader);
  // The other view of the link, at `Leader`'s place, its zoom k times or 1/k times Leader's.
  void PlaceFollower(TPaintBox* Leader, int k);
  // The size and zoom texts beside the views, for what they show now.
  void ShowViewTexts();
  // A "GO" that stopped left no result: the result view is empty, its bars at 0.
  void ShowNoResult();
};

extern TForm1* Form1;
extern TBitmap* SourceBitmap;
extern TBitmap* ResultBitmap;
extern bool ImageLoaded;
// True while ResultBitmap holds the output of the last "GO", which then ran to its end.
extern bool ResultComplete;

// The double black frame around `box`, on the canvas of Form1.
void DrawFrame(TPaintBox* box);
// Fills the whole of `box` white.
void ClearPaintBox(TPaintBox* box);
// Makes SourceBitmap: 400 × 400, 32 bits per pixel.
void CreateSourceBitmap();
