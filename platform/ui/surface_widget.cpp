/*
 * Keeps an off-screen image at the widget's size and paints from it, so drawn content lasts
 * between paints.
 */
#include "platform/ui/surface_widget.h"

#include <QPaintEvent>
#include <QPainter>

SurfaceWidget::SurfaceWidget(QColor background) : background_(background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage& SurfaceWidget::Surface() {
  // On a resize the old image is copied to the top-left of a new one, so shrinking crops it and
  // growing adds background.
  if (surface_.size() != size()) {
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(background_);
    QPainter painter(&resized);
    painter.drawImage(0, 0, surface_);
    painter.end();
    surface_ = std::move(resized);
  }
  return surface_;
}

bool SurfaceWidget::event(QEvent* event) {
  if (hook_ && hook_(*event))
    return true;
  return QWidget::event(event);
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), Surface(), event->rect());
}
