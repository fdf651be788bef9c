#pragma once
// The top-level window of a form. It holds the form's client area, which fills it, and
// places itself on the screen by FitWindow: as designed where that fits the screen's
// available area, otherwise moved onto it and, on a screen too small for it, with a client
// area as large as the screen leaves room for. A sizeable window can then be resized and
// maximised down to its minimum size. Used inside platform/ui only.

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

class FormWindow : public QWidget {
 public:
  FormWindow();

  void SetDesignedPosition(QPoint position) { designed_position_ = position; }
  // The client area `client` at its designed `size`; a fixed-size window keeps that size,
  // a sizeable one may shrink to `minimum`.
  void SetClientArea(QWidget* client, QSize size, QSize minimum, bool fixed_size);
  QWidget* Client() const { return client_; }

  // Places the window on the screen its designed position lies on, with the frame the
  // window system has reported so far.
  void Fit();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitAgainOnceTheFrameIsKnown();

  QWidget* client_ = nullptr;
  QPoint designed_position_;
  QSize designed_client_;
  QSize minimum_client_;
  bool fixed_size_ = false;
  QMargins fitted_frame_;
  bool frame_settled_ = false;
  QTimer frame_watch_;
  int frame_checks_left_ = 0;
};
