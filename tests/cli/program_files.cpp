#include "program_files.h"

TBitmap PatternPicture(int width, int height, std::uint32_t top_byte_mask) {
  TBitmap picture;
  picture.SetPixelFormat(pf32bit);
  picture.SetSize(width, height);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      picture.SetPixel(column, row,
                       (0x9E3779B9u * static_cast<std::uint32_t>(row * width + column + 1)) &
                           (0x00FFFFFFu | top_byte_mask));
  return picture;
}

bool IsTimeText(const std::string& text) {
  std::size_t at = text.rfind('-', 0) == 0 ? 1 : 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
      ++at;
    return at - start;
  };
  if (digits() == 0 || at == text.size() || (text[at] != '.' && text[at] != ','))
    return false;
  ++at;
  const std::size_t decimals = digits();
  return decimals >= 1 && decimals <= 4 && at == text.size();
}
