#pragma once
// A view the program draws into through its canvas. It keeps what was last drawn into it
// (a retained surface of its own size), so a repaint of the window shows it again; a new
// paint box shows the window's background colour.
//
// With ShowHint set, hovering over a picture that the canvas copied into the view shows a
// tooltip with the picture's size and Hint, the pixel under the pointer and its colour.
// With HorzScrollBar and VertScrollBar naming scroll bars of the window, the wheel and a
// drag with the left button move those bars, as the user's moves of them do, by as many
// picture pixels as the view's Zoom makes of the pointer's move. A view without bars but
// with OwnScrolling set keeps such a position itself (ScrollPosition, up to ScrollMax) and
// raises OnScroll when the user moves it.
//
// Zooming is asked for with Ctrl and the wheel (around the pointer) and, with ZoomKeys
// set, with Ctrl+plus, Ctrl+minus (around the view's centre), Ctrl+0 (fit) and Ctrl+1
// (1:1): each raises OnZoom with the request in ZoomAction and ZoomAnchor; the handler
// sets the zoom and draws.

#include <QImage>
#include <memory>
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

class SurfaceWidget;
class TScrollBar;
class ViewPanning;
class QEvent;

enum TZoomAction { zaIn, zaOut, zaFit, zaActualSize };

class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TComponent* owner);
  ~TPaintBox() override;

  // Origin at the paint box's top-left corner; output clipped to it.
  TCanvas& Canvas() { return canvas_; }

  // What the view shows now, one pixel per pixel.
  const QImage& Surface() const;

  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show_hint);
  // A note after the picture's size in the tooltip.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  // The tooltip's text for the view's point (x, y); empty where it shows no picture.
  std::string PictureHintAt(int x, int y) const;

  // The scroll bars that the wheel and a drag move; null for none.
  TScrollBar* HorzScrollBar() const;
  TScrollBar* VertScrollBar() const;

  // The view's own scroll position: the picture's column and row at its top-left corner.
  // Setting it or its maximum clamps it and raises nothing.
  TPoint ScrollPosition() const { return {scroll_.x(), scroll_.y()}; }
  void SetScrollPosition(TPoint position);
  TPoint ScrollMax() const { return {scroll_max_.x(), scroll_max_.y()}; }
  void SetScrollMax(TPoint max);
  TNotifyEvent OnScroll;

  // View pixels per picture pixel of what the program draws; 1 at first.
  double Zoom() const { return zoom_; }
  void SetZoom(double zoom) { zoom_ = zoom; }
  // Where the program places its picture besides the scroll position. CentresPicture: in a
  // direction where the zoomed picture is smaller than the view, it lies in the view's
  // middle. PictureShift: the view pixels by which the picture starts before the view's
  // corner, for a place between two pixels. Neither changes anything by itself.
  bool CentresPicture() const { return centres_picture_; }
  void SetCentresPicture(bool centres) { centres_picture_ = centres; }
  TPoint PictureShift() const { return picture_shift_; }
  void SetPictureShift(TPoint shift) { picture_shift_ = shift; }
  // The zoom asked for, during OnZoom: what, and around which point of the view.
  TZoomAction ZoomAction() const { return zoom_action_; }
  TPoint ZoomAnchor() const { return zoom_anchor_; }
  // Raises OnZoom through the application's Dispatch as the user's request does.
  void RequestZoom(TZoomAction action, TPoint anchor);
  TNotifyEvent OnZoom;

  // Besides the common settings: ShowHint, Hint, HorzScrollBar, VertScrollBar, ZoomKeys,
  // OwnScrolling; the events OnZoom and OnScroll.
  void SetProperty(const std::string& name, const TPropertyValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 private:
  TPaintBox(TComponent* owner, SurfaceWidget* widget);
  TScrollBar* ScrollBarNamed(const std::string& name) const;
  bool HandleEvent(QEvent& event);
  void ShowTooltip(const QPoint& at, const QPoint& global_at);
  void WheelZoom(const class QWheelEvent& wheel);
  void BindZoomKeys();
  void UserScrollTo(QPoint position);

  SurfaceWidget* surface_widget_;
  TCanvas canvas_;
  std::unique_ptr<ViewPanning> panning_;
  bool show_hint_ = false;
  std::string hint_;
  double zoom_ = 1.0;
  bool centres_picture_ = false;
  TPoint picture_shift_{0, 0};
  bool own_scrolling_ = false;
  QPoint scroll_;
  QPoint scroll_max_;
  TZoomAction zoom_action_ = zaFit;
  TPoint zoom_anchor_;
  int zoom_wheel_rest_ = 0;  // eighths of a degree short of a whole notch
  // Named, not held: the window creates its scroll bars after its views.
  std::string horz_scroll_bar_;
  std::string vert_scroll_bar_;
};
