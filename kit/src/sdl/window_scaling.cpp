#include "sdl/window_scaling.h"

#include <algorithm>
#include <cstdint>

#include "kit/window.h"

namespace kit::detail {
namespace {

// Rounds towards minus infinity, so that points left of or above the picture map to
// negative coordinates, not to its first row or column.
int FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

}  // namespace

bool PictureLayout::Exact() const {
  return width == kScreenWidth * factor && height == kScreenHeight * factor;
}

PictureLayout LayOutPicture(int outputWidth, int outputHeight) {
  PictureLayout layout;
  if (outputWidth <= 0 || outputHeight <= 0) {  // nothing to show into: one to one
    layout.width = kScreenWidth;
    layout.height = kScreenHeight;
    return layout;
  }
  const std::int64_t w = outputWidth, h = outputHeight;
  if (w * kScreenHeight <= h * kScreenWidth) {  // as wide as the output, bars above and below
    layout.width = outputWidth;
    layout.height = static_cast<int>((w * kScreenHeight + kScreenWidth / 2) / kScreenWidth);
  } else {  // as tall as the output, bars left and right
    layout.height = outputHeight;
    layout.width = static_cast<int>((h * kScreenWidth + kScreenHeight / 2) / kScreenHeight);
  }
  layout.width = std::max(layout.width, 1);
  layout.height = std::max(layout.height, 1);
  layout.x = (outputWidth - layout.width) / 2;
  layout.y = (outputHeight - layout.height) / 2;
  layout.factor = std::max(1, std::min(layout.width / kScreenWidth, layout.height / kScreenHeight));
  return layout;
}

void OutputToPicture(const PictureLayout& layout, int outX, int outY, int* pictureX,
                     int* pictureY) {
  // The output pixel's middle, (out + 0.5), in picture pixels.
  if (pictureX != nullptr) {
    *pictureX = FloorDiv((2 * static_cast<std::int64_t>(outX - layout.x) + 1) * kScreenWidth,
                         2 * static_cast<std::int64_t>(layout.width));
  }
  if (pictureY != nullptr) {
    *pictureY = FloorDiv((2 * static_cast<std::int64_t>(outY - layout.y) + 1) * kScreenHeight,
                         2 * static_cast<std::int64_t>(layout.height));
  }
}

void PictureToOutput(const PictureLayout& layout, int pictureX, int pictureY, int* outX,
                     int* outY) {
  if (outX != nullptr) {
    *outX = layout.x + FloorDiv((2 * static_cast<std::int64_t>(pictureX) + 1) * layout.width,
                                2 * kScreenWidth);
  }
  if (outY != nullptr) {
    *outY = layout.y + FloorDiv((2 * static_cast<std::int64_t>(pictureY) + 1) * layout.height,
                                2 * kScreenHeight);
  }
}

}  // namespace kit::detail
