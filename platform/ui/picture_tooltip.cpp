/*
 * Builds the hover text from the shown picture's geometry, the mapped pixel and the sampled
 * colour.
 */
#include "platform/ui/picture_tooltip.h"

#include <cstdio>

std::string PictureTooltip(const ShownPicture& shown, QPoint at, QRgb colour,
                           const std::string& note) {
  const std::optional<QPoint> pixel = shown.PixelAt(at);
  if (!pixel)
    return {};
  std::string text = std::to_string(shown.Width) + " \u00D7 " + std::to_string(shown.Height);
  if (!note.empty())
    text += ", " + note;
  text += "\nat " + std::to_string(pixel->x()) + ", " + std::to_string(pixel->y());
  char channels[64];
  // Hex and decimal channels come from the same colour, with alpha left out.
  std::snprintf(channels, sizeof channels, "\n#%02X%02X%02X  R %d  G %d  B %d", qRed(colour),
                qGreen(colour), qBlue(colour), qRed(colour), qGreen(colour), qBlue(colour));
  return text + channels;
}
