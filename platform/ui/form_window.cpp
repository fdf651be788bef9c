#include "platform/ui/form_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include "platform/ui/window_fit.h"

FormWindow::FormWindow() {
  setFrameShape(QFrame::NoFrame);
  // The controls are the tab stops, not the window around them.
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  frame_watch_.setInterval(50);
  QObject::connect(&frame_watch_, &QTimer::timeout, this, [this] {
    if (--frame_checks_left_ <= 0)
      frame_watch_.stop();
    FitAgainOnceTheFrameIsKnown();
  });
}

void FormWindow::SetClientArea(QWidget* client, QSize size, bool fixed_size) {
  designed_client_ = size;
  fixed_size_ = fixed_size;
  client->setFixedSize(size);
  if (widget() != client)
    setWidget(client);
  if (fixed_size) {
    setFixedSize(size);
  } else {
    resize(size);
  }
}

void FormWindow::Fit() {
  if (!fixed_size_ || designed_client_.isEmpty())
    return;
  QScreen* screen = QGuiApplication::screenAt(designed_position_);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // The platform window gives the frame where the window system knows it already.
  winId();
  fitted_frame_ = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const WindowPlacement placement =
      FitWindow(designed_position_, designed_client_, fitted_frame_, screen->availableGeometry(),
                style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
  setFixedSize(placement.ClientSize);
  move(placement.FramePosition);
}

void FormWindow::FitAgainOnceTheFrameIsKnown() {
  if (frame_settled_ || !isVisible() || !windowHandle() ||
      windowHandle()->frameMargins() == fitted_frame_) {
    return;
  }
  frame_settled_ = true;
  frame_watch_.stop();
  Fit();
}

bool FormWindow::event(QEvent* event) {
  // A window manager reports its frame only after the window is shown, and not always with
  // an event: for two seconds the window looks for it, and the first time it differs from
  // the frame the window was placed with, the window is placed again. Later moves are the
  // user's own.
  if (event->type() == QEvent::Show && !frame_settled_) {
    frame_checks_left_ = 40;
    frame_watch_.start();
  }
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
    FitAgainOnceTheFrameIsKnown();
  return QScrollArea::event(event);
}
