/*
 * Rejects a source with fewer than two rows or two columns, testing rows first.
 */
#include "engine/enlargeable_source.h"

#include "platform/core/exception.h"

bool IsEnlargeableSource(int width, int height) {
  return width >= 2 && height >= 2;
}

void CheckEnlargeableSource(int width, int height) {
  if (height < 2)
    throw EInvalidGraphicOperation("Scan line index out of range");
  if (width < 2)
    throw EInvalidArgument("Source bitmap is less than 2 pixels wide");
}
