// Loading, creating, drawing, capturing and saving images and off-screen surfaces.
#include "kit/image.h"

#include <stb/stb_image.h>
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

#include "c_handles.h"
#include "canvas.h"
#include "draw_record.h"
#include "encoding.h"
#include "kit/draw.h"
#include "kit_state.h"
#include "regular_file.h"

namespace kit {
namespace {

// Larger pictures are refused, loaded or made: a 640 x 480 screen needs nothing near
// this. A 4096 x 4096 picture still fits (64 MB as ARGB).
constexpr int kMaxSide = 1 << 14;
constexpr long long kMaxPixels = 4096LL * 4096;

bool WithinLimits(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

bool ValidSize(int width, int height) { return WithinLimits(width, height); }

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

// --- Loading -------------------------------------------------------------------------
// A picture file costs what its header says it holds, never more: the header is read
// first and a picture beyond the limits is refused there; the decoder then reads and
// allocates within bounds worked out from the header, so a file that lies about its
// size, or inflates to far more than its picture, is refused cheaply.

// What a file's first bytes say about its picture, and what decoding it may cost.
struct DecodeBudget {
  long long width = 0, height = 0;
  long long maxRead = 0;   // bytes the decoder may read from the file
  long long maxAlloc = 0;  // the largest single allocation it may make
};

constexpr std::size_t kHeaderBytes = 64;
// Room for what a file may carry besides its pixels: PNG text and colour profiles, BMP
// palettes and headers placed oddly.
constexpr long long kExtrasAllowance = 16LL << 20;

std::uint32_t Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }
std::uint32_t Be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The most bytes any decoded form of a picture this size takes: 16-bit RGBA, plus the
// filter byte of every row (about twice as many rows when interlaced).
long long LargestPixelData(long long width, long long height) {
  return 8 * width * height + 4 * height + 16;
}

// The signature, then the IHDR chunk with width and height.
std::optional<DecodeBudget> PngBudget(const unsigned char* d, std::size_t n) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 24 || std::memcmp(d, kSignature, sizeof kSignature) != 0 ||
      std::memcmp(d + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  const long long width = Be32(d + 16), height = Be32(d + 20);
  if (!WithinLimits(width, height)) return std::nullopt;
  // Compressed pixels never take much more room than raw ones. The decoder's buffers
  // grow by doubling, so allocations get the same bound as reading; an inflated stream
  // that outgrows it holds far more than its picture and is refused.
  const long long bound = 2 * LargestPixelData(width, height) + kExtrasAllowance;
  return DecodeBudget{width, height, bound, bound};
}

std::optional<DecodeBudget> BmpBudget(const unsigned char* d, std::size_t n, long long fileSize) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
  const long long offset = Le32(d + 10);
  const std::uint32_t headerSize = Le32(d + 14);
  long long width = 0, height = 0, bpp = 0;
  std::uint32_t compression = 0;
  if (headerSize == 12) {
    width = Le16(d + 18), height = Le16(d + 20), bpp = Le16(d + 24);
  } else {
    if (n < 34) return std::nullopt;
    width = static_cast<std::int32_t>(Le32(d + 18));
    height = static_cast<std::int32_t>(Le32(d + 22));
    bpp = Le16(d + 28), compression = Le32(d + 30);
  }
  if (height < 0) height = -height;  // rows stored top-down
  // Run-length pictures are not read (the decoder has no RLE).
  if (compression == 1 || compression == 2 || bpp <= 0 || bpp > 32) return std::nullopt;
  if (!WithinLimits(width, height)) return std::nullopt;
  // Every row must be in the file: a cut-off picture is refused rather than padded with
  // black, and so is a header that claims more than the file holds.
  const long long rowBytes = (width * bpp + 31) / 32 * 4;
  const long long end = offset + rowBytes * height;
  if (end > fileSize) return std::nullopt;
  return DecodeBudget{width, height, end + kExtrasAllowance, LargestPixelData(width, height)};
}

// The file being decoded, handed to the decoder no further than its budget.
struct BoundedReader {
  std::FILE* file;
  long long left;
};

int ReadWithinBudget(void* user, char* data, int size) {
  auto* r = static_cast<BoundedReader*>(user);
  const long long wanted = std::min<long long>(size, r->left);
  if (wanted <= 0) return 0;
  const std::size_t got = std::fread(data, 1, static_cast<std::size_t>(wanted), r->file);
  r->left -= static_cast<long long>(got);
  return static_cast<int>(got);
}

void SkipWithinFile(void* user, int n) {
  ::fseeko(static_cast<BoundedReader*>(user)->file, n, SEEK_CUR);
}

int AtBudgetOrFileEnd(void* user) {
  const auto* r = static_cast<BoundedReader*>(user);
  return r->left <= 0 || std::feof(r->file) || std::ferror(r->file);
}

// The largest single allocation the decoder may make now: set for the length of one load.
std::size_t decoderAllocLimit = SIZE_MAX;

class DecoderAllocLimit {
 public:
  explicit DecoderAllocLimit(long long bytes) {
    decoderAllocLimit = static_cast<std::size_t>(bytes);
  }
  ~DecoderAllocLimit() { decoderAllocLimit = SIZE_MAX; }
  DecoderAllocLimit(const DecoderAllocLimit&) = delete;
  DecoderAllocLimit& operator=(const DecoderAllocLimit&) = delete;
};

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
  long long fileSize = 0;
  const detail::FilePtr file = detail::OpenRegularFile(detail::Cp932ToUtf8(path), &fileSize);
  if (!file) return -1;
  unsigned char header[kHeaderBytes];
  const std::size_t got = std::fread(header, 1, sizeof header, file.get());
  std::optional<DecodeBudget> budget = PngBudget(header, got);
  if (!budget) budget = BmpBudget(header, got, fileSize);
  if (!budget || std::fseek(file.get(), 0, SEEK_SET) != 0) return -1;

  BoundedReader reader{file.get(), budget->maxRead};
  const stbi_io_callbacks callbacks{ReadWithinBudget, SkipWithinFile, AtBudgetOrFileEnd};
  int w = 0, h = 0, channels = 0;
  detail::DecodedPixelsPtr rgba;
  {
    const DecoderAllocLimit limit(budget->maxAlloc);
    rgba.reset(stbi_load_from_callbacks(&callbacks, &reader, &w, &h, &channels, 4));
  }
  if (!rgba || w != budget->width || h != budget->height) return -1;
  detail::Surface surface(w, h, channels == 2 || channels == 4, 0);
  const unsigned char* p = rgba.get();
  for (std::uint32_t& px : surface.pixels) {
    px = (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
         (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    p += 4;
  }
  return detail::AddImage(std::move(surface));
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

// The image decoder's allocations (see stb_impl.cpp), held to the limit of the load in
// progress; a refused allocation makes the decoder give up on the file.
void* DecoderMalloc(std::size_t size) {
  return size <= decoderAllocLimit ? std::malloc(size) : nullptr;
}
void* DecoderRealloc(void* p, std::size_t size) {
  return size <= decoderAllocLimit ? std::realloc(p, size) : nullptr;
}
void DecoderFree(void* p) { std::free(p); }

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
