#pragma once
// The tooltip of a view over the picture it shows. Used inside platform/ui only.

#include <QRgb>
#include <string>

#include "platform/ui/shown_picture.h"

// Three lines: the picture's size (followed by `note` when there is one), the position in
// the picture of the pixel at `at` in the view, and that pixel's `colour` in hex and in
// decimal channels. Empty where the view shows no picture.
std::string PictureTooltip(const ShownPicture& shown, QPoint at, QRgb colour,
                           const std::string& note);
