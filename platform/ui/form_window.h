#pragma once
// The top-level window of a form. It holds the form's client area at its designed size and
// places itself on the screen by FitWindow: as designed where that fits the screen's
// available area, otherwise moved onto it and, on a screen too small for it, showing part
// of the client area with scroll bars so that every control can still be reached. Used
// inside platform/ui only.

#include <QMargins>
#include <QPoint>
#include <QScrollArea>
#include <QSize>
#include <QTimer>

class FormWindow : public QScrollArea {
 public:
  FormWindow();

  void SetDesignedPosition(QPoint position) { designed_position_ = position; }
  // The client area `client` at its designed size; a fixed-size window takes that size.
  void SetClientArea(QWidget* client, QSize size, bool fixed_size);

  // Places the window on the screen its designed position lies on, with the frame the
  // window system has reported so far.
  void Fit();

 protected:
  bool event(QEvent* event) override;

 private:
  void FitAgainOnceTheFrameIsKnown();

  QPoint designed_position_;
  QSize designed_client_;
  bool fixed_size_ = false;
  QMargins fitted_frame_;
  bool frame_settled_ = false;
  QTimer frame_watch_;
  int frame_checks_left_ = 0;
};
