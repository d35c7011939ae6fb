// Loading, creating, drawing, capturing and saving images and off-screen surfaces.
#include "kit/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas.h"
#include "encoding.h"
#include "kit/draw.h"

namespace kit {
namespace {

// Larger images are refused: nothing the program draws comes near this.
constexpr int kMaxSide = 1 << 14;

bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

bool IsPngOrBmp(const std::vector<unsigned char>& data) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data.size() >= sizeof kPng && std::memcmp(data.data(), kPng, sizeof kPng) == 0) return true;
  return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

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

BufferPool& Pool() {
  static BufferPool pool;
  return pool;
}

detail::Surface NewSurface(int width, int height, bool alpha, std::uint32_t fill) {
  detail::Surface s;
  s.width = width;
  s.height = height;
  s.hasAlpha = alpha;
  s.pixels = Pool().Take(static_cast<std::size_t>(width) * height, fill);
  return s;
}

// stb fills a BMP's missing pixel rows with zeros; a cut-off file is refused here instead.
bool BmpIsComplete(const std::vector<unsigned char>& d) {
  auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(d[at] | d[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (d.size() < 26) return false;
  const std::uint32_t offset = u32(10), headerSize = u32(14);
  long long w = 0, h = 0, bpp = 0;
  std::uint32_t compression = 0;
  if (headerSize == 12) {
    w = u16(18), h = u16(20), bpp = u16(24);
  } else {
    if (d.size() < 34) return false;
    w = static_cast<std::int32_t>(u32(18)), h = static_cast<std::int32_t>(u32(22));
    bpp = u16(28), compression = u32(30);
  }
  if (compression == 1 || compression == 2) return true;  // RLE: its length varies
  if (w <= 0 || h == 0 || bpp <= 0 || bpp > 32) return false;
  const long long stride = (w * bpp + 31) / 32 * 4;
  return static_cast<long long>(offset) + stride * (h < 0 ? -h : h) <=
         static_cast<long long>(d.size());
}

// Reads a whole regular file; false for folders, devices, missing or empty files.
bool ReadRegularFile(const std::string& utf8Path, std::vector<unsigned char>* out) {
  // (<filesystem> is out of reach: its <chrono> does not build with a CP932 charset.)
  struct stat info {};
  if (::stat(utf8Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::ifstream in(utf8Path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && !out->empty();
}


// The part of the box x1 <= x < x2, y1 <= y < y2 inside the clip area and the target.
detail::ClipRect VisiblePart(int x1, int y1, int x2, int y2, const detail::Surface& target) {
  const detail::ClipRect& c = detail::State().clip;
  return {std::max({x1, c.x1, 0}), std::max({y1, c.y1, 0}), std::min({x2, c.x2, target.width}),
          std::min({y2, c.y2, target.height})};
}

// Draws src scaled into (x1, y1)-(x2, y2) of the draw target, nearest pixel.
void Blit(int x1, int y1, int x2, int y2, const detail::Surface& srcIn, bool transparent) {
  detail::Surface& target = detail::Target();
  const detail::ClipRect v = VisiblePart(x1, y1, x2, y2, target);
  if (v.x1 >= v.x2 || v.y1 >= v.y2) return;
  // Drawing an image onto itself reads pixels it has already written: use a copy.
  detail::Surface copy;
  const detail::Surface* src = &srcIn;
  if (&srcIn == &target) {
    copy = srcIn;
    src = &copy;
  }
  const long long dw = x2 - x1, dh = y2 - y1;
  const bool unscaled = dw == src->width && dh == src->height;
  const detail::PixelBlender blender(target);
  const bool plain = blender.PlainCopy();
  for (int y = v.y1; y < v.y2; ++y) {
    const int sy =
        unscaled ? y - y1 : static_cast<int>(((2LL * (y - y1) + 1) * src->height) / (2 * dh));
    const std::uint32_t* srow = &src->pixels[static_cast<std::size_t>(sy) * src->width];
    std::uint32_t* drow = &target.At(0, y);
    if (unscaled && plain && !transparent) {  // a background: a straight opaque copy
      for (int x = v.x1; x < v.x2; ++x) drow[x] = srow[x - x1] | 0xFF000000u;
      continue;
    }
    for (int x = v.x1; x < v.x2; ++x) {
      const int sx =
          unscaled ? x - x1 : static_cast<int>(((2LL * (x - x1) + 1) * src->width) / (2 * dw));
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
  std::vector<unsigned char> data;
  if (!ReadRegularFile(detail::Cp932ToUtf8(path), &data) || !IsPngOrBmp(data)) return -1;
  if (data[0] == 'B' && !BmpIsComplete(data)) return -1;
  if (data.size() > static_cast<std::size_t>(INT32_MAX)) return -1;
  const int length = static_cast<int>(data.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), length, &w, &h, &channels) || !ValidSize(w, h)) {
    return -1;
  }
  unsigned char* rgba = stbi_load_from_memory(data.data(), length, &w, &h, &channels, 4);
  if (rgba == nullptr) return -1;
  if (!ValidSize(w, h)) {
    stbi_image_free(rgba);
    return -1;
  }
  detail::Surface surface(w, h, channels == 2 || channels == 4, 0);
  const unsigned char* p = rgba;
  for (std::uint32_t& px : surface.pixels) {
    px = (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
         (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    p += 4;
  }
  stbi_image_free(rgba);
  return detail::AddImage(std::move(surface));
}

int MakeBlankImage(int width, int height) {
  if (!ValidSize(width, height)) return -1;
  return detail::AddImage(NewSurface(width, height, false, 0xFF000000u));
}

int MakeSurface(int width, int height, bool withAlpha) {
  if (!ValidSize(width, height)) return -1;
  return detail::AddImage(
      NewSurface(width, height, withAlpha, withAlpha ? 0x00000000u : 0xFF000000u));
}

void DeleteImage(int handle) {
  if (detail::Surface* s = detail::FindImage(handle)) Pool().Give(std::move(s->pixels));
  detail::EraseImage(handle);
}

bool GetImageSize(int handle, int* width, int* height) {
  const detail::Surface* s = detail::FindImage(handle);
  if (s == nullptr) return false;
  if (width) *width = s->width;
  if (height) *height = s->height;
  return true;
}

void DrawImage(int x, int y, int handle, bool transparent) {
  const detail::Surface* s = detail::FindImage(handle);
  if (s == nullptr) return;
  Blit(x, y, x + s->width, y + s->height, *s, transparent);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  const detail::Surface* s = detail::FindImage(handle);
  if (s == nullptr || x1 >= x2 || y1 >= y2) return;
  Blit(x1, y1, x2, y2, *s, transparent);
}

int CaptureDrawTarget(int x1, int y1, int x2, int y2, int handle) {
  detail::Surface* img = detail::FindImage(handle);
  if (img == nullptr || x2 - x1 != img->width || y2 - y1 != img->height) return -1;
  const detail::Surface& target = detail::Target();
  if (img == &target) {
    // Capturing a surface into itself: only the whole of it, in place, makes sense.
    if (x1 != 0 || y1 != 0) return -1;
    for (std::uint32_t& px : img->pixels) px |= 0xFF000000u;
    return 0;
  }
  // Parts of the rectangle outside the target come out opaque black.
  const int w = img->width;
  const int inX1 = std::clamp(-x1, 0, w), inX2 = std::clamp(target.width - x1, inX1, w);
  for (int y = 0; y < img->height; ++y) {
    std::uint32_t* drow = &img->At(0, y);
    const int ty = y1 + y;
    if (ty < 0 || ty >= target.height) {
      std::fill(drow, drow + w, 0xFF000000u);
      continue;
    }
    std::fill(drow, drow + inX1, 0xFF000000u);
    const std::uint32_t* srow =
        target.pixels.data() + static_cast<std::size_t>(ty) * target.width + x1;
    for (int x = inX1; x < inX2; ++x) drow[x] = srow[x] | 0xFF000000u;
    std::fill(drow + inX2, drow + w, 0xFF000000u);
  }
  return 0;
}

int SaveImagePng(int handle, const char* utf8Path) {
  if (utf8Path == nullptr) return -1;
  const detail::Surface* s = handle == -1 ? &detail::BackBuffer() : detail::FindImage(handle);
  if (s == nullptr) return -1;
  return detail::WritePngFile(utf8Path, *s) ? 0 : -1;
}

namespace detail {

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
