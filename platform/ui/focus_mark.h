#pragma once
// A ring around the control that has the keyboard focus, shown once the focus has moved by
// the keyboard (Tab, Shift+Tab) and hidden again when a click moves it, as desktops show
// their focus cues. It lies just outside the control, so the control's own look is kept.
// Used inside platform/ui only.

#include <QPointer>
#include <QWidget>

class FocusMark : public QWidget {
 public:
  // A mark in the client area `parent`.
  explicit FocusMark(QWidget* parent);

  // Follows the focus of `control`, a child of the same client area.
  void Watch(QWidget* control);

  // The control the mark is shown around, or null.
  QWidget* MarkedControl() const { return isVisible() ? marked_.data() : nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Place();

  QPointer<QWidget> marked_;
  bool by_keyboard_ = false;
};
