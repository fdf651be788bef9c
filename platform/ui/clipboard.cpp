#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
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

namespace {

// The forms of a picture file another program may offer, read with the programs' own
// readers and limits rather than Qt's, whose image reader refuses anything past 128 MB: each
// kind's type, and the older names some programs still give BMP.
const std::vector<std::string>& PictureFileTypes() {
  static const std::vector<std::string> types = [] {
    std::vector<std::string> all;
    for (const PictureKind& kind : PictureKinds())
      all.emplace_back(kind.mime_type);
    all.insert(all.end(), {"image/x-bmp", "image/x-ms-bmp"});
    return all;
  }();
  return types;
}

// The first picture file on the clipboard, or nothing: only bytes whose signature is one
// of the readers' own count.
QByteArray PictureFileOnClipboard(const QMimeData* data) {
  if (!data)
    return {};
  for (const std::string& type : PictureFileTypes()) {
    if (!data->hasFormat(QString::fromStdString(type)))
      continue;
    QByteArray bytes = data->data(QString::fromStdString(type));
    if (PictureFileKindOfBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size())) !=
        PictureFileKind::Unsupported)
      return bytes;
  }
  return {};
}

}  // namespace

bool ClipboardHoldsPicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data)
    return false;
  if (data->hasImage())
    return true;
  for (const std::string& type : PictureFileTypes()) {
    if (data->hasFormat(QString::fromStdString(type)))
      return true;
  }
  return false;
}

void PastePictureFromClipboard(TBitmap& picture) {
  const QByteArray file = PictureFileOnClipboard(QGuiApplication::clipboard()->mimeData());
  if (!file.isEmpty()) {
    // As a file of its kind loads, into a bitmap of its own: a failure changes nothing.
    TBitmap pasted(picture.RowOrder());
    LoadPictureBytes(pasted, reinterpret_cast<const std::uint8_t*>(file.constData()),
                     static_cast<std::size_t>(file.size()));
    picture = std::move(pasted);
    return;
  }
  // Another form (a picture this program put there itself): Qt's own.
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
