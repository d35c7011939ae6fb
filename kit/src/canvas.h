// Inside the kit: pixel surfaces, the draw target and blended pixel writes.
#pragma once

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

// Writes one source pixel at (x, y) of the target with the blend mode, brightness and
// clip in force. weight 0..255 further weighs the source (anti-aliased edges, image
// alpha drawn with transparency): 255 is a plain write.
void BlendPixel(int x, int y, std::uint32_t rgb, int weight);
// A horizontal run x1 <= x < x2 in one colour, weight 255.
void FillSpan(int x1, int x2, int y, std::uint32_t rgb);

// Image and surface handles.
int AddImage(Surface surface);
Surface* FindImage(int handle);
// Removes an image; the back buffer becomes the target if it was the target.
bool EraseImage(int handle);
void ReleaseAllImages();

// Called when the display is re-created or the kit starts: draw state to defaults.
void ResetDrawState();

// PNG writing (tests, screenshots). True on success.
bool WritePngFile(const std::string& utf8Path, const Surface& surface);

}  // namespace kit::detail
