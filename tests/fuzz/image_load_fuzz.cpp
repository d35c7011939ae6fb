// PNG, BMP (run-length coded too) and JPEG files as anyone may hand them over. A picture
// that loads has the size its header states, within the kit's limits; an uncompressed
// BMP loads only when all its rows are in the file; a picture without alpha is opaque. Loaded
// pictures are then drawn onto a small surface, plain, with transparency and stretched, partly
// outside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "draw/canvas.h"
#include "fuzz_support.h"
#include "kit/draw.h"
#include "kit/image.h"

namespace {

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
std::uint32_t Be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

struct Header {
  bool known = false;
  long long width = 0, height = 0;
  long long bmpEnd = -1;  // where a BMP's last row ends, by its header
};

// The size a file's header states, read apart from the loader.
Header ReadHeader(const std::uint8_t* d, std::size_t n) {
  Header h;
  if (n >= 24 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') {
    h.known = true;
    h.width = Be32(d + 16);
    h.height = Be32(d + 20);
  } else if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    h.known = true;
    long long bpp = 0;
    if (Le32(d + 14) == 12) {
      h.width = Le16(d + 18), h.height = Le16(d + 20), bpp = Le16(d + 24);
    } else if (n >= 34) {
      h.width = static_cast<std::int32_t>(Le32(d + 18));
      h.height = static_cast<std::int32_t>(Le32(d + 22));
      bpp = Le16(d + 28);
    } else {
      h.known = false;
    }
    if (h.height < 0) h.height = -h.height;
    const bool runLength = n >= 34 && (Le32(d + 30) == 1 || Le32(d + 30) == 2);
    if (!runLength) h.bmpEnd = Le32(d + 10) + (h.width * bpp + 31) / 32 * 4 * h.height;
  } else if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // The first frame header, segment by segment.
    for (std::size_t at = 2; at + 9 <= n && d[at] == 0xFF;) {
      const int marker = d[at + 1];
      if (marker >= 0xC0 && marker <= 0xC2) {
        h.known = true;
        h.height = d[at + 5] << 8 | d[at + 6];
        h.width = d[at + 7] << 8 | d[at + 8];
        break;
      }
      if (marker == 0xDA) break;
      at += 2 + (d[at + 2] << 8 | d[at + 3]);
    }
  }
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratchFile("picture", data, size);
  FUZZ_CHECK(!path.empty());
  const int handle = kit::LoadImage(path.c_str());
  if (handle == -1) return 0;

  int w = 0, h = 0;
  FUZZ_CHECK(kit::GetImageSize(handle, &w, &h));
  FUZZ_CHECK(w > 0 && h > 0 && w <= 16384 && h <= 16384);
  FUZZ_CHECK(static_cast<long long>(w) * h <= 7680LL * 4320);
  const Header header = ReadHeader(data, size);
  FUZZ_CHECK(header.known);
  FUZZ_CHECK(w == header.width && h == header.height);
  if (header.bmpEnd >= 0) FUZZ_CHECK(header.bmpEnd <= static_cast<long long>(size));

  const kit::detail::Surface* image = kit::detail::FindImage(handle);
  FUZZ_CHECK(image != nullptr);
  FUZZ_CHECK(image->pixels.size() == static_cast<std::size_t>(w) * h);
  // Without alpha every pixel is opaque, except transparent black where a PNG names a
  // palette entry it lacks (the decoder's zeroed table).
  if (!image->hasAlpha) {
    for (std::uint32_t px : image->pixels) FUZZ_CHECK(px >> 24 == 0xFF || px == 0);
  }

  // Drawn onto a surface smaller than most pictures, corners and edges included.
  const int target = kit::MakeSurface(23, 17, true);
  FUZZ_CHECK(target != -1);
  kit::SetDrawTarget(target);
  kit::DrawImage(-w / 2, -h / 2, handle, false);
  kit::DrawImage(20, 15, handle, true);
  kit::DrawImageStretched(-3, 2, 19, 40, handle, true);
  kit::DrawImageStretched(1, 1, 2, 2, handle, false);
  kit::SetDrawTargetToBackBuffer();
  kit::DeleteImage(target);
  kit::DeleteImage(handle);
  FUZZ_CHECK(kit::detail::FindImage(handle) == nullptr);
  return 0;
}
