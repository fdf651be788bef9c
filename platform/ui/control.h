#pragma once
// A visible control: a Qt widget placed in its owner window's client area, with a text,
// a font and a place in the keyboard's tab sequence.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <string>

#include "platform/runtime/component.h"
#include "platform/ui/described_component.h"
#include "platform/ui/graphics.h"

class TControl : public TComponent, public DescribedComponent {
 public:
  ~TControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int tab_order) { tab_order_ = tab_order; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop);

  // The window's edges the control keeps its distance to when the window is resized
  // (akLeft and akTop at first): anchored to both sides of a direction it grows with the
  // window, to the right or bottom only it moves with that edge.
  enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
  unsigned Anchors() const { return anchors_; }
  // For the window: the bounds for a client area `grown` larger than the designed one
  // (smaller for negative sizes), from the bounds the control was designed with.
  void FollowAnchors(int grown_width, int grown_height);
  void KeepDesignedBounds();

  // The tooltip shown when the pointer rests on the control.
  std::string Hint() const;
  void SetHint(const std::string& hint);

  // Common settings: Left, Top, Width, Height, Caption, Font, ParentFont, TabOrder, TabStop,
  // Hint, Anchors ("akLeft,akTop,akRight,akBottom" or part of it).
  void SetProperty(const std::string& name, const TPropertyValue& value) override;

  QWidget* Widget() const { return widget_; }

 protected:
  // `widget` becomes the control's own; its parent is the client area of `owner`, which
  // must be a window for the control to show.
  TControl(TComponent* owner, QWidget* widget, bool tab_stop);
  virtual void ShowCaption(const std::string& caption);

 private:
  QPointer<QWidget> widget_;
  std::string caption_;
  TFont font_;
  int tab_order_ = -1;
  unsigned anchors_ = akLeft | akTop;
  QRect designed_;
  bool tab_stop_ = false;
};
