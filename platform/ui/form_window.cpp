#include "platform/ui/form_window.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "platform/ui/window_fit.h"

FormWindow::FormWindow() {
  // The controls are the tab stops, not the window around them.
  setFocusPolicy(Qt::NoFocus);
  frame_watch_.setInterval(50);
  QObject::connect(&frame_watch_, &QTimer::timeout, this, [this] {
    if (--frame_checks_left_ <= 0)
      frame_watch_.stop();
    FitAgainOnceTheFrameIsKnown();
  });
}

void FormWindow::SetClientArea(QWidget* client, QSize size, QSize minimum, bool fixed_size) {
  designed_client_ = size;
  minimum_client_ = fixed_size ? size : minimum.boundedTo(size);
  fixed_size_ = fixed_size;
  if (client_ != client) {
    client_ = client;
    client->setParent(this);
    client->show();
  }
  if (fixed_size) {
    setFixedSize(size);
  } else {
    setMinimumSize(minimum_client_);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(size);
  }
  client->setGeometry(rect());
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  if (client_)
    client_->setGeometry(QRect(QPoint(0, 0), event->size()));
  QWidget::resizeEvent(event);
}

void FormWindow::Fit() {
  if (designed_client_.isEmpty())
    return;
  QScreen* screen = QGuiApplication::screenAt(designed_position_);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // The platform window gives the frame where the window system knows it already.
  winId();
  fitted_frame_ = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const WindowPlacement placement = FitWindow(designed_position_, designed_client_, minimum_client_,
                                              fitted_frame_, screen->availableGeometry());
  if (fixed_size_) {
    setFixedSize(placement.ClientSize);
  } else {
    resize(placement.ClientSize);
  }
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
  // the frame the window was placed with, the window is placed again. Later moves and
  // resizes are the user's own.
  if (event->type() == QEvent::Show && !frame_settled_) {
    frame_checks_left_ = 40;
    frame_watch_.start();
  }
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
    FitAgainOnceTheFrameIsKnown();
  return QWidget::event(event);
}
