#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "platform/core/exception.h"

void CopyPictureToClipboard(const TBitmap& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int row = 0; row < picture.Height(); ++row) {
    const std::uint32_t* from = picture.ScanLine(row);
    auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
    for (int column = 0; column < picture.Width(); ++column)
      to[column] = from[column] | 0xFF000000u;
  }
  QGuiApplication::clipboard()->setImage(image);
}

bool ClipboardHoldsPicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

void PastePictureFromClipboard(TBitmap& picture) {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull())
    throw EInvalidGraphic("The clipboard holds no picture");
  // Sized first, so that a picture past the budget fails before any copying.
  TBitmap pasted(picture.RowOrder());
  pasted.SetPixelFormat(pf32bit);
  pasted.SetSize(image.width(), image.height());
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
  }
  for (int row = 0; row < opaque.height(); ++row) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(opaque.constScanLine(row));
    std::uint32_t* to = pasted.ScanLine(row);
    for (int column = 0; column < opaque.width(); ++column)
      to[column] = from[column] & 0x00FFFFFFu;
  }
  picture = std::move(pasted);
}
