/*
 * Maps the layer's colours, fonts and rectangles onto Qt's types, swapping Windows face names for
 * Liberation faces.
 */
#include "platform/ui/qt_conversion.h"

#include <cstdlib>

namespace {

QString LinuxFaceFor(const std::string& name) {
  // Names not listed here pass through unchanged for Qt's own font matching.
  if (name == "Arial" || name == "MS Sans Serif" || name == "Microsoft Sans Serif") {
    return QStringLiteral("Liberation Sans");
  }
  if (name == "Times New Roman")
    return QStringLiteral("Liberation Serif");
  if (name == "Courier New")
    return QStringLiteral("Liberation Mono");
  return QString::fromStdString(name);
}

}  // namespace

QColor ToQColor(TColor color) {
  const auto value = static_cast<std::uint32_t>(color);
  // Red comes from the low byte: clNavy, 0x800000, gives red 0, green 0, blue 128.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font) {
  QFont result(LinuxFaceFor(font.Name));
  // A cell height (positive) includes the internal leading, about a fifth of it.
  const int pixels = font.Height < 0 ? -font.Height : font.Height * 4 / 5;
  // A cell height of 11 gives 8 pixels; a height of 0 or 1 comes out as 1.
  result.setPixelSize(pixels > 0 ? pixels : 1);
  result.setBold(font.Style == fsBold);
  return result;
}

void SetTextColor(QPalette& palette, TColor color) {
  const QColor text = ToQColor(color);
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(QPalette::All, role, text);
  }
}

QRect ToQRect(const TRect& rect) {
  return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}
