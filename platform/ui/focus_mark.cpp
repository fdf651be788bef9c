/*
 * Draws a ring around the focused control by filtering the focus events of the controls it
 * watches. eventFilter records the control and whether the focus came by keyboard. Place then fits
 * the mark around that control or hides it. paintEvent draws the ring as four bands in the
 * palette's highlight colour.
 */
#include "platform/ui/focus_mark.h"

#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr int kRing = 2;  // pixels

}  // namespace

FocusMark::FocusMark(QWidget* parent) : QWidget(parent) {
  // The ring lies over its neighbours' edges, so it must take neither clicks nor the focus.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FocusMark::Watch(QWidget* control) {
  control->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      by_keyboard_ = true;
    } else if (reason == Qt::MouseFocusReason) {
      by_keyboard_ = false;
    }
    // Set on every FocusIn, even when the mark stays hidden.
    marked_ = static_cast<QWidget*>(watched);
    Place();
  } else if (event->type() == QEvent::FocusOut && watched == marked_) {
    // Another window taking the focus (a dialog) leaves the cue to come back with it.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      marked_ = nullptr;
    Place();
  }
  // False lets the control handle its own focus events as well.
  return false;
}

void FocusMark::Place() {
  if (!marked_ || !by_keyboard_ || !marked_->hasFocus()) {
    hide();
    return;
  }
  // Both widgets share the client area, so the control's geometry holds in the mark's coordinates.
  // A 100x20 control gets a 104x24 mark.
  setGeometry(marked_->geometry().adjusted(-kRing, -kRing, kRing, kRing));
  // Raised each time, so it lies above controls created after it.
  raise();
  show();
  update();
}

void FocusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor ring = palette().color(QPalette::Active, QPalette::Highlight);
  const QRect all = rect();
  painter.fillRect(QRect(all.left(), all.top(), all.width(), kRing), ring);
  // QRect::bottom() is top+height-1, so with height 24 the band covers rows 22 and 23.
  painter.fillRect(QRect(all.left(), all.bottom() - kRing + 1, all.width(), kRing), ring);
  painter.fillRect(QRect(all.left(), all.top(), kRing, all.height()), ring);
  painter.fillRect(QRect(all.right() - kRing + 1, all.top(), kRing, all.height()), ring);
}
