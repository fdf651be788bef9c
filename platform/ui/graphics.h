#pragma once
// Colours, rectangles, pens, brushes and fonts of the layer's controls and canvases.

#include <cstdint>
#include <string>

// A colour as 0x00BBGGRR: red in the low byte, blue in the third.
enum TColor : std::uint32_t {
  clBlack = 0x000000,
  clNavy = 0x800000,
  clRed = 0x0000FF,
  clBlue = 0xFF0000,
  clFuchsia = 0xFF00FF,
  clWhite = 0xFFFFFF,
  // The system colours, fixed here to the light theme's values.
  clBtnFace = 0xF0F0F0,
  clWindowText = 0x000000,
};

struct TPoint {
  int X = 0;
  int Y = 0;
};

// A rectangle whose right and bottom edges lie just outside it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

inline TRect Rect(int left, int top, int right, int bottom) {
  return {left, top, right, bottom};
}

enum TPenStyle { psSolid };
enum TPenMode { pmCopy };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

enum TFontStyle { fsRegular, fsBold };

enum TFontCharset { DEFAULT_CHARSET = 1, ANSI_CHARSET = 0 };

// A font as a form describes it. A negative Height is the character height in pixels
// without the internal leading; a positive one the cell height.
struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  TFontStyle Style = fsRegular;
  TColor Color = clWindowText;
  TFontCharset Charset = DEFAULT_CHARSET;
};
