/*
 * Fills pictures from a plain colour, a frame or the draw target; sizes are set before pixels are
 * stored, because At indexes by width.
 */
#include "support/picture.h"

#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/image.h"
#include "kit/window.h"

namespace testing_support {

// The mask drops the top byte: 0xFF102030 is stored as 0x102030.
Picture::Picture(int w, int h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill & 0xFFFFFFu) {}

Picture::Picture(const kit::headless::Frame& frame)
    : width(kit::kScreenWidth), height(kit::kScreenHeight) {
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) At(x, y) = frame.Pixel(x, y);
  }
}

Picture PictureOfDrawTarget() {
  int w = kit::kScreenWidth, h = kit::kScreenHeight;
  const int target = kit::GetDrawTarget();
  // Target -1 keeps the screen's size; another target without a readable size gives an empty
  // picture.
  if (target != -1 && !kit::GetImageSize(target, &w, &h)) return Picture();
  Picture p(w, h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.At(x, y) = kit::ReadPixel(x, y);
  }
  return p;
}

}  // namespace testing_support
