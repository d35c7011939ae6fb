// Inside the kit: pixel surfaces, the draw target and blended pixel writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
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
  // Content ids (draw_record.h): of what the pixels show, and of what they will show
  // once the drawing recorded for this picture is done.
  std::uint64_t shownId = 0;
  std::uint64_t recordedId = 0;
  bool live = true;  // false once its handle is deleted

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
// The back buffer, for a caller that reads or writes its pixels directly: recorded
// drawing is done first, and its content is taken as unknown from then on.
Surface& BackBuffer();
// The back buffer as it is, recorded drawing left queued (the kit's own drawing code).
Surface& PeekBackBuffer();
// The surface drawing goes to now (the back buffer when the target is gone). While a
// recorded call is done, the surface it was recorded onto.
Surface& Target();
std::shared_ptr<Surface> TargetShared();
bool TargetIsBackBuffer();
// The picture recorded calls are done onto; nullptr after them.
void SetExecutingTarget(Surface* target);
// Every picture's pixels taken as unknown (the saving turned on or off).
void ForgetContentIds();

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

// Everything one drawing call needs to write pixels, looked up once at its start: the
// target's pixels, the clip cut to the target, and the blender. Looking these up per
// pixel (a map search for a surface) cost more than the blending itself.
class SpanWriter {
 public:
  SpanWriter() : SpanWriter(detail::Target()) {}
  explicit SpanWriter(Surface& target)
      : target_(target), blender_(target), plain_(blender_.PlainCopy()) {
    const ClipRect& c = State().clip;
    clip_ = {std::max(c.x1, 0), std::max(c.y1, 0), std::min(c.x2, target.width),
             std::min(c.y2, target.height)};
    // An empty clip keeps x1 <= x2 and y1 <= y2, so clamping to it is well defined.
    clip_.x2 = std::max(clip_.x1, clip_.x2);
    clip_.y2 = std::max(clip_.y1, clip_.y2);
    const DrawState& s = State();
    additive_ = s.blend == BlendMode::kAdditive;
    bright_ = s.brightR != 255 || s.brightG != 255 || s.brightB != 255;
    brightR_ = s.brightR, brightG_ = s.brightG, brightB_ = s.brightB;
    param_ = s.blend == BlendMode::kNone ? 255 : std::clamp(s.blendParam, 0, 255);
  }

  // The part of the target that can be written: x1 <= x < x2, y1 <= y < y2.
  const ClipRect& Clip() const { return clip_; }
  Surface& Target() const { return target_; }
  const PixelBlender& Blender() const { return blender_; }
  bool PlainCopy() const { return plain_; }
  bool Empty() const { return clip_.x1 >= clip_.x2 || clip_.y1 >= clip_.y2; }
  bool RowVisible(long long y) const { return y >= clip_.y1 && y < clip_.y2; }

  // One source pixel at (x, y) with the blend mode, brightness and clip in force. weight
  // 0..255 further weighs the source (anti-aliased edges): 255 is a plain write.
  void Pixel(long long x, long long y, std::uint32_t rgb, int weight) const {
    if (x < clip_.x1 || x >= clip_.x2 || y < clip_.y1 || y >= clip_.y2 || weight <= 0) return;
    blender_.Put(target_.At(static_cast<int>(x), static_cast<int>(y)), rgb, weight);
  }

  // A horizontal run x1 <= x < x2 in one colour at full weight. The blend variant is
  // chosen here, once per run, so the loops below carry no per-pixel branching.
  void Span(long long x1, long long x2, long long y, std::uint32_t rgb) const {
    if (!RowVisible(y)) return;
    const int from = static_cast<int>(std::clamp<long long>(x1, clip_.x1, clip_.x2));
    const int to = static_cast<int>(std::clamp<long long>(x2, clip_.x1, clip_.x2));
    if (from >= to) return;
    std::uint32_t* d = &target_.At(from, static_cast<int>(y));
    std::uint32_t* const end = d + (to - from);
    if (plain_) {
      std::fill(d, end, 0xFF000000u | (rgb & 0xFFFFFFu));
      return;
    }
    int sr = (rgb >> 16) & 0xFF, sg = (rgb >> 8) & 0xFF, sb = rgb & 0xFF;
    if (bright_) {
      sr = sr * brightR_ / 255;
      sg = sg * brightG_ / 255;
      sb = sb * brightB_ / 255;
    }
    // At full weight the result is opaque, whatever alpha the target keeps.
    const int p = param_;
    if (additive_) {
      for (; d != end; ++d) {
        const int dr = (*d >> 16) & 0xFF, dg = (*d >> 8) & 0xFF, db = *d & 0xFF;
        *d = Opaque(std::min(255, dr + sr * p / 255), std::min(255, dg + sg * p / 255),
                    std::min(255, db + sb * p / 255));
      }
    } else if (p >= 255) {
      std::fill(d, end, Opaque(sr, sg, sb));
    } else {
      for (; d != end; ++d) {
        const int dr = (*d >> 16) & 0xFF, dg = (*d >> 8) & 0xFF, db = *d & 0xFF;
        *d = Opaque(dr + (sr - dr) * p / 255, dg + (sg - dg) * p / 255, db + (sb - db) * p / 255);
      }
    }
  }

 private:
  static std::uint32_t Opaque(int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
  }

  Surface& target_;
  PixelBlender blender_;
  bool plain_;
  ClipRect clip_{};
  bool additive_ = false;
  bool bright_ = false;
  int brightR_ = 255, brightG_ = 255, brightB_ = 255;
  int param_ = 255;
};

// Writes one source pixel at (x, y) of the target with the blend mode, brightness and
// clip in force. weight 0..255 further weighs the source (anti-aliased edges, image
// alpha drawn with transparency): 255 is a plain write. For single pixels only: shapes
// make one SpanWriter and use it throughout.
void BlendPixel(int x, int y, std::uint32_t rgb, int weight);
// A horizontal run x1 <= x < x2 in one colour, weight 255.
void FillSpan(int x1, int x2, int y, std::uint32_t rgb);

// Image and surface handles.
int AddImage(Surface surface);
// For a caller that reads or writes the pixels directly: recorded drawing is done
// first, and the image's content is taken as unknown from then on.
Surface* FindImage(int handle);
// The image as it is, recorded drawing left queued (the kit's own drawing code).
std::shared_ptr<Surface> PeekImage(int handle);
// Lets a test bring the handle count near its wrap.
void SetNextImageHandleForTest(int handle);
// Removes an image; the back buffer becomes the target if it was the target.
bool EraseImage(int handle);
void ReleaseAllImages();
// The pixel buffers kept for reuse (image.cpp).
void ReleaseImageBuffers();
// The blur's kernel, recent results and scratch rows (blur.cpp).
void ResetBlurCaches();

// Called when the display is re-created or the kit starts: draw state to defaults.
void ResetDrawState();
// The back buffer black again, as at start.
void ResetBackBuffer();

// PNG writing (tests, screenshots). True on success.
bool WritePngFile(const std::string& utf8Path, const Surface& surface);

}  // namespace kit::detail
