#pragma once
// Conversions from the layer's colours and fonts to Qt's. Used inside platform/ui only.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

#include "platform/ui/graphics.h"

QColor ToQColor(TColor color);

// The face names of the forms are Windows faces; on Linux they come out as the
// metric-compatible Liberation faces. The height in pixels is kept exactly.
QFont ToQFont(const TFont& font);

// Lets `palette` draw text in `color` in every role a control draws text with.
void SetTextColor(QPalette& palette, TColor color);

QRect ToQRect(const TRect& rect);
