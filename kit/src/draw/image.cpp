// Loading, creating, drawing, capturing and saving images and off-screen surfaces.
#include "kit/image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/c_handles.h"
#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "draw/picture_file.h"
#include "files/file_report.h"
#include "files/path_lookup.h"
#include "kit/draw.h"

namespace kit {
namespace {

bool ValidSize(int width, int height) { return detail::WithinPictureLimits(width, height); }

// Pixel buffers of deleted images, reused by the next images made. The glow and the
// buttons create and delete surfaces every frame; without this each frame would map
// fresh pages from the system and fault them in.
class BufferPool {
 public:
  // A buffer of width * height pixels, all set to fill.
  std::vector<std::uint32_t> Take(std::size_t count, std::uint32_t fill) {
    std::size_t best = buffers_.size();
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
      const std::size_t cap = buffers_[i].capacity();
      if (cap >= count && (best == buffers_.size() || cap < buffers_[best].capacity())) best = i;
    }
    std::vector<std::uint32_t> v;
    if (best != buffers_.size()) {
      v = std::move(buffers_[best]);
      buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(best));
      bytes_ -= v.capacity() * sizeof(std::uint32_t);
    }
    v.assign(count, fill);
    return v;
  }

  void Give(std::vector<std::uint32_t>&& v) {
    const std::size_t size = v.capacity() * sizeof(std::uint32_t);
    if (size == 0 || size > kMaxBytes) return;
    // Make room by dropping the smallest buffers first.
    while (!buffers_.empty() && (buffers_.size() >= kMaxBuffers || bytes_ + size > kMaxBytes)) {
      auto smallest = std::min_element(buffers_.begin(), buffers_.end(), [](auto& a, auto& b) {
        return a.capacity() < b.capacity();
      });
      bytes_ -= smallest->capacity() * sizeof(std::uint32_t);
      buffers_.erase(smallest);
    }
    bytes_ += size;
    buffers_.push_back(std::move(v));
  }

 private:
  static constexpr std::size_t kMaxBuffers = 8;
  static constexpr std::size_t kMaxBytes = 8u << 20;
  std::vector<std::vector<std::uint32_t>> buffers_;
  std::size_t bytes_ = 0;
};

struct PoolState {
  BufferPool buffers;
};

PoolState& Pool() {
  static PoolState state;
  return state;
}

detail::Surface NewSurface(int width, int height, bool alpha, std::uint32_t fill) {
  detail::Surface s;
  s.width = width;
  s.height = height;
  s.hasAlpha = alpha;
  s.pixels = Pool().buffers.Take(static_cast<std::size_t>(width) * height, fill);
  return s;
}

// Draws src scaled into (x1, y1)-(x2, y2) of the draw target, nearest pixel. The corners
// are 64-bit: x + width and the like go past INT_MAX for images drawn near the edge of
// the int range.
void Blit(long long x1, long long y1, long long x2, long long y2, const detail::Surface& srcIn,
          bool transparent) {
  const detail::SpanWriter out;
  detail::Surface& target = out.Target();
  const detail::ClipRect& c = out.Clip();
  const int vx1 = static_cast<int>(std::clamp<long long>(x1, c.x1, c.x2));
  const int vy1 = static_cast<int>(std::clamp<long long>(y1, c.y1, c.y2));
  const int vx2 = static_cast<int>(std::clamp<long long>(x2, c.x1, c.x2));
  const int vy2 = static_cast<int>(std::clamp<long long>(y2, c.y1, c.y2));
  if (vx1 >= vx2 || vy1 >= vy2) return;
  // Drawing an image onto itself reads pixels it has already written: use a copy.
  detail::Surface copy;
  const detail::Surface* src = &srcIn;
  if (&srcIn == &target) {
    copy = srcIn;
    src = &copy;
  }
  const long long dw = x2 - x1, dh = y2 - y1;
  const bool unscaled = dw == src->width && dh == src->height;
  const detail::PixelBlender& blender = out.Blender();
  const bool plain = out.PlainCopy();
  for (int y = vy1; y < vy2; ++y) {
    const long long sy = unscaled ? y - y1 : ((2 * (y - y1) + 1) * src->height) / (2 * dh);
    const std::uint32_t* srow = &src->pixels[static_cast<std::size_t>(sy) * src->width];
    std::uint32_t* drow = &target.At(0, y);
    if (unscaled && plain && !transparent) {  // a background: a straight opaque copy
      for (int x = vx1; x < vx2; ++x) drow[x] = srow[x - x1] | 0xFF000000u;
      continue;
    }
    for (int x = vx1; x < vx2; ++x) {
      const long long sx = unscaled ? x - x1 : ((2 * (x - x1) + 1) * src->width) / (2 * dw);
      const std::uint32_t s = srow[sx];
      const int weight = transparent ? static_cast<int>(s >> 24) : 255;
      if (plain && weight == 255) {
        drow[x] = s | 0xFF000000u;
      } else {
        blender.Put(drow[x], s, weight);
      }
    }
  }
}

}  // namespace

int LoadImage(const char* path) {
  if (path == nullptr) return -1;
  detail::FileProblem problem{};
  std::optional<detail::Surface> picture =
      detail::ReadPictureFile(detail::LocateFile(path), &problem);
  if (!picture) {
    detail::ReportUnusableFile(path, problem);
    return -1;
  }
  return detail::AddImage(std::move(*picture));
}

namespace {

// A new picture filled with one value. Recorded, its pixels are only made when drawing
// on it is done: the glow makes and deletes two surfaces a frame, which a frame that is
// skipped then never fills.
int MakeFilled(int width, int height, bool alpha, std::uint32_t fill) {
  if (!detail::Recording()) return detail::AddImage(NewSurface(width, height, alpha, fill));
  detail::Surface s;
  s.width = width;
  s.height = height;
  s.hasAlpha = alpha;
  const int handle = detail::AddImage(std::move(s));
  const std::shared_ptr<detail::Surface> made = detail::PeekImage(handle);
  made->shownId = detail::kNoPixels;
  const detail::ContentId id =
      detail::CallKey(detail::kBlankImageCall).Add(width).Add(height).Add(alpha).Add(fill).Value();
  detail::RecordOn(made, id, [width, height, fill, surface = made.get()] {
    surface->pixels = Pool().buffers.Take(static_cast<std::size_t>(width) * height, fill);
  });
  return handle;
}

}  // namespace

int MakeBlankImage(int width, int height) {
  if (!ValidSize(width, height)) return -1;
  return MakeFilled(width, height, false, 0xFF000000u);
}

int MakeSurface(int width, int height, bool withAlpha) {
  if (!ValidSize(width, height)) return -1;
  return MakeFilled(width, height, withAlpha, withAlpha ? 0x00000000u : 0xFF000000u);
}

void DeleteImage(int handle) {
  const std::shared_ptr<detail::Surface> s = detail::PeekImage(handle);
  if (s == nullptr) return;
  if (detail::Recording()) {
    detail::RecordRelease(s,
                          [surface = s.get()] { Pool().buffers.Give(std::move(surface->pixels)); });
  } else {
    Pool().buffers.Give(std::move(s->pixels));
  }
  detail::EraseImage(handle);
}

bool GetImageSize(int handle, int* width, int* height) {
  const std::shared_ptr<detail::Surface> s = detail::PeekImage(handle);
  if (s == nullptr) return false;
  if (width) *width = s->width;
  if (height) *height = s->height;
  return true;
}

namespace {

// An image drawn into x1 <= x < x2, y1 <= y < y2 of the draw target; recorded with the
// content it will have then.
void DrawImageInto(long long x1, long long y1, long long x2, long long y2,
                   const std::shared_ptr<detail::Surface>& s, bool transparent) {
  if (detail::RecordOnDrawTarget(detail::CallKey(detail::kImageCall)
                                     .Add(x1)
                                     .Add(y1)
                                     .Add(x2)
                                     .Add(y2)
                                     .Add(transparent)
                                     .Add(s->recordedId),
                                 [=] { Blit(x1, y1, x2, y2, *s, transparent); })) {
    return;
  }
  Blit(x1, y1, x2, y2, *s, transparent);
}

}  // namespace

void DrawImage(int x, int y, int handle, bool transparent) {
  const std::shared_ptr<detail::Surface> s = detail::PeekImage(handle);
  if (s == nullptr) return;
  DrawImageInto(x, y, static_cast<long long>(x) + s->width, static_cast<long long>(y) + s->height,
                s, transparent);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  const std::shared_ptr<detail::Surface> s = detail::PeekImage(handle);
  if (s == nullptr || x1 >= x2 || y1 >= y2) return;
  DrawImageInto(x1, y1, x2, y2, s, transparent);
}

namespace {

void CaptureInto(int x1, int y1, const detail::Surface& target, detail::Surface* img) {
  if (img == &target) {
    for (std::uint32_t& px : img->pixels) px |= 0xFF000000u;
    return;
  }
  // Parts of the rectangle outside the target come out opaque black. In 64 bits: -x1
  // and width - x1 overflow an int when x1 is near INT_MIN.
  const int w = img->width;
  const long long left = x1;
  const int inX1 = static_cast<int>(std::clamp<long long>(-left, 0, w));
  const int inX2 = static_cast<int>(std::clamp<long long>(target.width - left, inX1, w));
  for (int y = 0; y < img->height; ++y) {
    std::uint32_t* drow = &img->At(0, y);
    const long long ty = static_cast<long long>(y1) + y;
    if (ty < 0 || ty >= target.height) {
      std::fill(drow, drow + w, 0xFF000000u);
      continue;
    }
    std::fill(drow, drow + inX1, 0xFF000000u);
    // The row's start, not start + x1: with x1 < 0 that would point outside the pixels.
    const std::uint32_t* srow = target.pixels.data() + static_cast<std::size_t>(ty) * target.width;
    for (int x = inX1; x < inX2; ++x) drow[x] = srow[x + left] | 0xFF000000u;
    std::fill(drow + inX2, drow + w, 0xFF000000u);
  }
}

}  // namespace

int CaptureDrawTarget(int x1, int y1, int x2, int y2, int handle) {
  const std::shared_ptr<detail::Surface> img = detail::PeekImage(handle);
  if (img == nullptr || static_cast<long long>(x2) - x1 != img->width ||
      static_cast<long long>(y2) - y1 != img->height) {
    return -1;
  }
  const std::shared_ptr<detail::Surface> target = detail::TargetShared();
  // Capturing a surface into itself: only the whole of it, in place, makes sense.
  if (img == target && (x1 != 0 || y1 != 0)) return -1;
  if (detail::Recording()) {
    // A capture sets every pixel of the image from the target's content (in place, from
    // the image's own).
    const detail::ContentId id =
        detail::CallKey(detail::kCaptureCall).Add(x1).Add(y1).Add(target->recordedId).Value();
    detail::RecordOn(img, id,
                     [x1, y1, target, image = img.get()] { CaptureInto(x1, y1, *target, image); });
    return 0;
  }
  CaptureInto(x1, y1, *target, img.get());
  return 0;
}

int SaveImagePng(int handle, const char* utf8Path) {
  if (utf8Path == nullptr) return -1;
  detail::FlushDrawing();
  const std::shared_ptr<detail::Surface> image = detail::PeekImage(handle);
  const detail::Surface* s = handle == -1 ? &detail::PeekBackBuffer() : image.get();
  if (s == nullptr) return -1;
  return detail::WritePngFile(utf8Path, *s) ? 0 : -1;
}

namespace detail {

void ReleaseImageBuffers() { Pool().buffers = BufferPool(); }

bool WritePngFile(const std::string& utf8Path, const Surface& surface) {
  if (surface.width <= 0 || surface.height <= 0 || surface.pixels.empty()) return false;
  // Pictures without an alpha channel are written as RGB so viewers show them opaque.
  const int comp = surface.hasAlpha ? 4 : 3;
  std::vector<unsigned char> bytes(surface.pixels.size() * comp);
  unsigned char* p = bytes.data();
  for (std::uint32_t px : surface.pixels) {
    *p++ = static_cast<unsigned char>(px >> 16);
    *p++ = static_cast<unsigned char>(px >> 8);
    *p++ = static_cast<unsigned char>(px);
    if (comp == 4) *p++ = static_cast<unsigned char>(px >> 24);
  }
  return stbi_write_png(utf8Path.c_str(), surface.width, surface.height, comp, bytes.data(),
                        surface.width * comp) != 0;
}

}  // namespace detail
}  // namespace kit
