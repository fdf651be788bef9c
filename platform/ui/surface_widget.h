#pragma once
// A widget that shows an image of its own size, kept between paints. Used inside
// platform/ui only.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

class SurfaceWidget : public QWidget {
 public:
  // A new surface, and any part added by growing, shows `background`.
  explicit SurfaceWidget(QColor background);

  // The image, at the widget's current size (also before the widget is first shown).
  QImage& Surface();

  // Sees every event first; an event it returns true for goes no further.
  void SetEventHook(std::function<bool(QEvent&)> hook) { hook_ = std::move(hook); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<bool(QEvent&)> hook_;
  QImage surface_;
  QColor background_;
};
