#pragma once
// A view the program draws into through its canvas. It keeps what was last drawn into it
// (a retained surface of its own size), so a repaint of the window shows it again; a new
// paint box shows the window's background colour.

#include <QImage>

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"

class SurfaceWidget;

class TPaintBox : public TControl {
 public:
  explicit TPaintBox(TComponent* owner);

  // Origin at the paint box's top-left corner; output clipped to it.
  TCanvas& Canvas() { return canvas_; }

  // What the view shows now, one pixel per pixel.
  const QImage& Surface() const;

 private:
  TPaintBox(TComponent* owner, SurfaceWidget* widget);

  SurfaceWidget* surface_widget_;
  TCanvas canvas_;
};
