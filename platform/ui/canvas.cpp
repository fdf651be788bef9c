#include "platform/ui/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/qt_conversion.h"

namespace {

// The points of a line from `from` to `to`, the start point included and the end point
// left out (Bresenham).
QPolygon LinePoints(TPoint from, TPoint to) {
  QPolygon points;
  const int dx = std::abs(to.X - from.X);
  const int dy = -std::abs(to.Y - from.Y);
  const int step_x = from.X < to.X ? 1 : -1;
  const int step_y = from.Y < to.Y ? 1 : -1;
  int error = dx + dy;
  int x = from.X;
  int y = from.Y;
  while (x != to.X || y != to.Y) {
    points << QPoint(x, y);
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y += step_y;
    }
  }
  return points;
}

// `source_rect` of `picture` as an opaque image; pixels outside the picture are white.
QImage CopyOut(const TBitmap& picture, const QRect& source_rect) {
  QImage image(source_rect.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  const QRect inside = source_rect.intersected(QRect(0, 0, picture.Width(), picture.Height()));
  for (int row = inside.top(); row <= inside.bottom(); ++row) {
    const std::uint32_t* from = picture.ScanLine(row) + inside.left();
    auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(row - source_rect.top())) +
               (inside.left() - source_rect.left());
    // The top byte of a pixel word carries no colour; the screen wants it opaque.
    for (int column = 0; column < inside.width(); ++column)
      to[column] = from[column] | 0xFF000000u;
  }
  return image;
}

// The picture's columns (or rows) [First, Last) that one view pixel shows: a single one
// where the copy enlarges (sharp squares), the block it reduces where it shrinks.
struct SourceSpan {
  int First;
  int Last;
};

std::vector<SourceSpan> SourceSpans(int from_start, int from_size, int to_size, int visible_start,
                                    int visible_size) {
  std::vector<SourceSpan> spans(static_cast<std::size_t>(visible_size));
  for (int i = 0; i < visible_size; ++i) {
    const long long at = visible_start + i;
    const int first = from_start + static_cast<int>(at * from_size / to_size);
    const int last = from_start + static_cast<int>((at + 1) * from_size / to_size);
    spans[static_cast<std::size_t>(i)] = {first, std::max(last, first + 1)};
  }
  return spans;
}

// The part `visible` (in the destination's own coordinates, inside 0 … `to_size`) of
// `from` of `picture` scaled to `to_size`: each view pixel the mean of the picture pixels
// it covers, so a reduction is smooth and an enlargement repeats each pixel. Pixels
// outside the picture count as white; nothing outside it is read.
QImage ScaledCopyOut(const TBitmap& picture, const QRect& from, QSize to_size,
                     const QRect& visible) {
  const std::vector<SourceSpan> columns =
      SourceSpans(from.left(), from.width(), to_size.width(), visible.left(), visible.width());
  const std::vector<SourceSpan> rows =
      SourceSpans(from.top(), from.height(), to_size.height(), visible.top(), visible.height());
  QImage image(visible.size(), QImage::Format_RGB32);
  struct Sum {
    std::uint64_t Red = 0, Green = 0, Blue = 0, Count = 0;
  };
  std::vector<Sum> sums(columns.size());
  for (int v = 0; v < visible.height(); ++v) {
    std::fill(sums.begin(), sums.end(), Sum{});
    for (int row = rows[v].First; row < rows[v].Last; ++row) {
      const bool row_inside = row >= 0 && row < picture.Height();
      const std::uint32_t* line = row_inside ? picture.ScanLine(row) : nullptr;
      for (std::size_t u = 0; u < columns.size(); ++u) {
        Sum& sum = sums[u];
        for (int column = columns[u].First; column < columns[u].Last; ++column) {
          const std::uint32_t word =
              line && column >= 0 && column < picture.Width() ? line[column] : 0x00FFFFFFu;
          sum.Red += (word >> 16) & 0xFF;
          sum.Green += (word >> 8) & 0xFF;
          sum.Blue += word & 0xFF;
          ++sum.Count;
        }
      }
    }
    auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(v));
    for (std::size_t u = 0; u < sums.size(); ++u) {
      const Sum& sum = sums[u];
      const std::uint64_t half = sum.Count / 2;
      to[u] = 0xFF000000u | static_cast<std::uint32_t>((sum.Red + half) / sum.Count) << 16 |
              static_cast<std::uint32_t>((sum.Green + half) / sum.Count) << 8 |
              static_cast<std::uint32_t>((sum.Blue + half) / sum.Count);
    }
  }
  return image;
}

}  // namespace

TCanvas::TCanvas(std::function<QImage*()> surface, std::function<void(const QRect&)> changed)
    : surface_(std::move(surface)), changed_(std::move(changed)) {}

TCanvas::TCanvas() = default;

template <class Operation>
void TCanvas::Paint(Operation&& operation) {
  if (active_painter_) {
    operation(*active_painter_);
    return;
  }
  QImage* surface = surface_ ? surface_() : nullptr;
  if (!surface)
    return;  // a window draws only while it paints
  QPainter painter(surface);
  const QRect changed = operation(painter);
  painter.end();
  shown_.Covered -= changed;
  if (changed_ && !changed.isEmpty())
    changed_(changed);
}

void TCanvas::ShowPicture(const TBitmap& picture, QPoint origin, const QRect& covered) {
  const QRect inside = QRect(origin, QSize(picture.Width(), picture.Height())).intersected(covered);
  shown_ = ShownPicture{picture.Width(), picture.Height(), origin, {}, {}, QRegion(inside)};
}

QRect TCanvas::Bounds() const {
  if (active_painter_ && active_painter_->device()) {
    return QRect(0, 0, active_painter_->device()->width(), active_painter_->device()->height());
  }
  QImage* surface = surface_ ? surface_() : nullptr;
  return surface ? surface->rect() : QRect();
}

void TCanvas::MoveTo(int x, int y) {
  pen_pos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  const TPoint from = pen_pos_;
  const TPoint to{x, y};
  pen_pos_ = to;
  if (from.X == to.X && from.Y == to.Y)
    return;
  Paint([&](QPainter& painter) {
    const QColor color = ToQColor(Pen.Color);
    if (Pen.Width <= 1) {
      const QPolygon points = LinePoints(from, to);
      if (from.X == to.X || from.Y == to.Y) {
        // A straight run: one exact rectangle.
        const QPoint a = points.first();
        const QPoint b = points.last();
        const QRect run(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                        QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        painter.fillRect(run, color);
        return run;
      }
      painter.setPen(QPen(color, 1));
      painter.drawPoints(points);
      return points.boundingRect();
    }
    painter.setPen(QPen(color, Pen.Width, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
    const int margin = Pen.Width;
    return QRect(QPoint(from.X, from.Y), QPoint(to.X, to.Y))
        .normalized()
        .adjusted(-margin, -margin, margin, margin);
  });
}

void TCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == bsClear)
    return;
  Paint([&](QPainter& painter) {
    const QRect area = ToQRect(rect);  // an inverted rectangle fills nothing
    painter.fillRect(area, ToQColor(Brush.Color));
    return area;
  });
}

void TCanvas::Draw(int x, int y, const TBitmap& picture) {
  // Only the part that can show is copied out of the picture.
  const QRect placed(x, y, picture.Width(), picture.Height());
  const QRect shown = placed.intersected(Bounds());
  if (shown.isEmpty())
    return;
  const QImage image = CopyOut(picture, shown.translated(-x, -y));
  Paint([&](QPainter& painter) {
    painter.drawImage(shown.topLeft(), image);
    return shown;
  });
  ShowPicture(picture, QPoint(x, y), shown);
}

void TCanvas::CopyRect(const TRect& dest_rect, const TBitmap& source, const TRect& source_rect) {
  const QRect dest = ToQRect(dest_rect);
  const QRect from = ToQRect(source_rect);
  if (dest.isEmpty() || from.isEmpty())
    return;
  // Only what lands inside the canvas is copied out.
  const QRect shown = dest.intersected(Bounds());
  if (shown.isEmpty())
    return;
  if (dest.size() == from.size()) {
    const QImage image =
        CopyOut(source, QRect(from.topLeft() + (shown.topLeft() - dest.topLeft()), shown.size()));
    Paint([&](QPainter& painter) {
      painter.drawImage(shown.topLeft(), image);
      return shown;
    });
    ShowPicture(source, dest.topLeft() - from.topLeft(), shown);
    return;
  }
  const QImage image = ScaledCopyOut(source, from, dest.size(), shown.translated(-dest.topLeft()));
  Paint([&](QPainter& painter) {
    painter.drawImage(shown.topLeft(), image);
    return shown;
  });
  shown_ =
      ShownPicture{source.Width(), source.Height(), dest.topLeft(), from, dest, QRegion(shown)};
}
