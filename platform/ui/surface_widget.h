#pragma once
// A widget that shows an image of its own size, kept between paints. Used inside
// platform/ui only.

#include <QColor>
#include <QImage>
#include <QWidget>

class SurfaceWidget : public QWidget {
 public:
  // A new surface, and any part added by growing, shows `background`.
  explicit SurfaceWidget(QColor background);

  // The image, at the widget's current size (also before the widget is first shown).
  QImage& Surface();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage surface_;
  QColor background_;
};
