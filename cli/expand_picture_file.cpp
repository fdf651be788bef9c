#include "cli/expand_picture_file.h"

#include "engine/expansion_unit.h"
#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/pixel_budget.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/stored_bmp_header.h"
#include "platform/core/checked_size.h"
#include "platform/core/exception.h"
#include "stopwatch/qox7components.h"

std::string ExpandPictureFile(const ExpandRequest& request) {
  TBitmap source;
  {
    // The factor is known before the file is read: a picture whose enlargement no BMP file
    // could hold, or that would not fit the pixel budget, is refused from its header.
    const PixelBudgetReserve reserve(request.factor, [&](std::size_t width, std::size_t height) {
      CheckStorableAsBmp(CheckedScaledSide(static_cast<int>(width), request.factor),
                         CheckedScaledSide(static_cast<int>(height), request.factor));
    });
    if (!LoadPictureFile(source, request.input))
      throw UnsupportedFileTypeError(request.input);
  }

  // Calibrated after the load, so that a bad INPUT is reported without the half second.
  Tqox7Timer timer(nullptr);

  const int width = CheckedScaledSide(source.Width(), request.factor);
  const int height = CheckedScaledSide(source.Height(), request.factor);
  // A result that no BMP file can hold is refused before the work of making it.
  CheckStorableAsBmp(width, height);
  CheckEnlargementBudget(source.Width(), source.Height(), request.factor);
  TBitmap result;
  result.SetPixelFormat(pf32bit);
  result.SetWidth(width);
  result.SetHeight(height);
  timer.Start();
  if (request.factor == 2)
    Expand2x(result, source);
  else
    Expand3x(result, source);
  timer.Stop();

  StoreBmpFile(result, request.output);
  return timer.ElapsedText();
}
