// Inside the kit: pixel surfaces, the draw target and blended pixel writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw.h"
#include "kit/window.h"

namespace kit::detail {

// An ARGB picture: the back buffer, a loaded image or an off-screen surface.
struct Surface {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;              // alpha matters when it is drawn "with transparency"
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row-major

  Surface() = default;
  Surface(int w, int h, bool alpha, std::uint32_t fill);
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct ClipRect {
  int x1, y1, x2, y2;  // x1 <= x < x2
};

// Drawing state shared by every drawing call.
struct DrawState {
  BlendMode blend = BlendMode::kNone;
  int blendParam = 255;
  int brightR = 255, brightG = 255, brightB = 255;
  ClipRect clip{0, 0, kScreenWidth, kScreenHeight};
  int target = -1;  // surface handle, -1 = back buffer
};

DrawState& State();
Surface& BackBuffer();
// The surface drawing goes to now (the back buffer when the target is gone).
Surface& Target();
bool TargetIsBackBuffer();

// One source pixel blended onto a target pixel with the blend mode and brightness in
// force; made once per shape or image, so the draw state is read once, not per pixel.
class PixelBlender {
 public:
  explicit PixelBlender(const Surface& target) : s_(State()) {
    targetHasAlpha_ = target.hasAlpha;
    bright_ = s_.brightR != 255 || s_.brightG != 255 || s_.brightB != 255;
    param_ = s_.blend == BlendMode::kNone ? 255 : std::clamp(s_.blendParam, 0, 255);
    additive_ = s_.blend == BlendMode::kAdditive;
  }

  // A source that replaces the destination outright at full weight.
  bool PlainCopy() const { return !bright_ && !additive_ && param_ >= 255; }

  void Put(std::uint32_t& d, std::uint32_t src, int weight) const {
    if (weight <= 0) return;
    int sr = (src >> 16) & 0xFF, sg = (src >> 8) & 0xFF, sb = src & 0xFF;
    if (bright_) {
      sr = sr * s_.brightR / 255;
      sg = sg * s_.brightG / 255;
      sb = sb * s_.brightB / 255;
    }
    const int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    const int da = (d >> 24) & 0xFF;
    int p = param_;
    if (weight < 255) p = p * weight / 255;
    int r, g, b;
    if (additive_) {
      r = std::min(255, dr + sr * p / 255);
      g = std::min(255, dg + sg * p / 255);
      b = std::min(255, db + sb * p / 255);
    } else if (p >= 255) {
      r = sr, g = sg, b = sb;
    } else {
      r = dr + (sr - dr) * p / 255;
      g = dg + (sg - dg) * p / 255;
      b = db + (sb - db) * p / 255;
    }
    const int a = targetHasAlpha_ ? std::max(da, weight) : 255;
    d = (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
        (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
  }

 private:
  const DrawState& s_;
  bool targetHasAlpha_ = false;
  bool bright_ = false;
  bool additive_ = false;
  int param_ = 255;
};

// Writes one source pixel at (x, y) of the target with the blend mode, brightness and
// clip in force. weight 0..255 further weighs the source (anti-aliased edges, image
// alpha drawn with transparency): 255 is a plain write.
void BlendPixel(int x, int y, std::uint32_t rgb, int weight);
// A horizontal run x1 <= x < x2 in one colour, weight 255.
void FillSpan(int x1, int x2, int y, std::uint32_t rgb);

// Image and surface handles.
int AddImage(Surface surface);
Surface* FindImage(int handle);
// Lets a test bring the handle count near its wrap.
void SetNextImageHandleForTest(int handle);
// Removes an image; the back buffer becomes the target if it was the target.
bool EraseImage(int handle);
void ReleaseAllImages();

// Called when the display is re-created or the kit starts: draw state to defaults.
void ResetDrawState();

// PNG writing (tests, screenshots). True on success.
bool WritePngFile(const std::string& utf8Path, const Surface& surface);

}  // namespace kit::detail
