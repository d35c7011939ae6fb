// Reading picture files. A picture file costs what its header says it holds, never
// more: the header is read first and a picture beyond the limits is refused there; the
// decoder then reads and allocates within bounds worked out from the header, so a file
// that lies about its size, or inflates to far more than its picture, is refused
// cheaply. PNG, JPEG and uncompressed BMP go through stb_image; run-length BMP (which
// stb_image lacks) through SDL's BMP reader.
#include "draw/picture_file.h"

#include <SDL.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/c_handles.h"
#include "files/regular_file.h"

namespace kit::detail {
namespace {

enum class Decoder { kStb, kSdlBmp };

// What a file's first bytes say about its picture, and what decoding it may cost.
struct DecodeBudget {
  long long width = 0, height = 0;
  long long maxRead = 0;   // bytes the decoder may read from the file
  long long maxAlloc = 0;  // the largest single allocation it may make
  Decoder decoder = Decoder::kStb;
};

// A header's verdict: a budget, or why the file is refused.
struct Judged {
  std::optional<DecodeBudget> budget;
  FileProblem problem = FileProblem::kNotPicture;
};

Judged Refused(FileProblem problem) { return Judged{std::nullopt, problem}; }

constexpr std::size_t kHeaderBytes = 64;
// Room for what a file may carry besides its pixels: PNG text and colour profiles, BMP
// palettes and headers placed oddly, JPEG metadata and thumbnails.
constexpr long long kExtrasAllowance = 16LL << 20;
// Progressive JPEGs come in about ten scans; each scan may go over every block of the
// picture, so their number bounds the decoding time.
constexpr int kMaxJpegScans = 64;
// Markers (segments) before the frame header; real files have a handful.
constexpr int kMaxJpegMarkers = 4096;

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

Judged WithinLimitsOr(DecodeBudget budget) {
  if (!WithinPictureLimits(budget.width, budget.height)) {
    return Refused(budget.width > 0 && budget.height > 0 ? FileProblem::kTooLarge
                                                         : FileProblem::kDamaged);
  }
  return Judged{budget, FileProblem::kNotPicture};
}

// The signature, then the IHDR chunk with width and height.
Judged PngBudget(const unsigned char* d, std::size_t n) {
  if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return Refused(FileProblem::kDamaged);
  const long long width = Be32(d + 16), height = Be32(d + 20);
  Judged j = WithinLimitsOr(DecodeBudget{width, height, 0, 0});
  if (!j.budget) return j;
  // Compressed pixels never take much more room than raw ones. The decoder's buffers
  // grow by doubling, so allocations get the same bound as reading; an inflated stream
  // that outgrows it holds far more than its picture and is refused.
  j.budget->maxRead = j.budget->maxAlloc = 2 * LargestPixelData(width, height) + kExtrasAllowance;
  return j;
}

Judged BmpBudget(const unsigned char* d, std::size_t n, long long fileSize) {
  if (n < 26) return Refused(FileProblem::kDamaged);
  const long long offset = Le32(d + 10);
  const std::uint32_t headerSize = Le32(d + 14);
  long long width = 0, height = 0, bpp = 0;
  std::uint32_t compression = 0;
  bool topDown = false;
  if (headerSize == 12) {
    width = Le16(d + 18), height = Le16(d + 20), bpp = Le16(d + 24);
  } else {
    if (n < 34) return Refused(FileProblem::kDamaged);
    width = static_cast<std::int32_t>(Le32(d + 18));
    height = static_cast<std::int32_t>(Le32(d + 22));
    bpp = Le16(d + 28), compression = Le32(d + 30);
  }
  if (height < 0) {  // rows stored top-down
    height = -height;
    topDown = true;
  }
  if (bpp <= 0 || bpp > 32) return Refused(FileProblem::kDamaged);
  if (compression == 1 || compression == 2) {
    // Run-length rows: RLE8 for 8 bits a pixel, RLE4 for 4, always bottom-up. Coded as
    // badly as the format allows (a run of one for every pixel), a row takes two bytes
    // a pixel and its end code: what the file holds beyond that is never read.
    if (bpp != (compression == 1 ? 8 : 4) || topDown) return Refused(FileProblem::kDamaged);
    Judged j = WithinLimitsOr(DecodeBudget{width, height, 0, 0, Decoder::kSdlBmp});
    if (!j.budget) return j;
    if (offset >= fileSize) return Refused(FileProblem::kDamaged);
    j.budget->maxRead = std::min(fileSize, offset + (2 * width + 2) * height + 2);
    if (j.budget->maxRead > INT_MAX) return Refused(FileProblem::kDamaged);  // pixels far off
    return j;
  }
  Judged j = WithinLimitsOr(DecodeBudget{width, height, 0, LargestPixelData(width, height)});
  if (!j.budget) return j;
  // Every row must be in the file: a cut-off picture is refused rather than padded with
  // black, and so is a header that claims more than the file holds.
  const long long rowBytes = (width * bpp + 31) / 32 * 4;
  const long long end = offset + rowBytes * height;
  if (end > fileSize) return Refused(FileProblem::kDamaged);
  j.budget->maxRead = end + kExtrasAllowance;
  return j;
}

// A JPEG's Huffman tables segment (DHT), `length` bytes after its length field: each
// table holds at most 256 codes. stb_image 2.27 writes every code a table claims into
// room for 256, so a segment claiming more is refused before it sees it.
bool HuffmanTablesFit(std::FILE* f, long long length) {
  while (length > 0) {
    if (std::getc(f) < 0) return false;  // class and number
    int codes = 0;
    for (int i = 0; i < 16; ++i) {
      const int count = std::getc(f);
      if (count < 0) return false;
      codes += count;
    }
    length -= 17 + codes;
    if (codes > 256 || length < 0 || std::fseek(f, codes, SEEK_CUR) != 0) return false;
  }
  return true;
}

// Walks a JPEG's markers from the start of the file: the frame header gives the size,
// every scan is counted, and the coded data is followed to the end-of-picture marker. A
// file cut before that marker is refused rather than shown half grey, and so is one
// whose data goes on beyond its budget.
Judged JpegBudget(std::FILE* f) {
  auto byte = [f] { return std::getc(f); };
  auto word = [&byte] {
    const int hi = byte();
    const int lo = byte();
    return hi < 0 || lo < 0 ? -1 : hi << 8 | lo;
  };
  if (byte() != 0xFF || byte() != 0xD8) return Refused(FileProblem::kNotPicture);
  std::optional<DecodeBudget> frame;
  long long read = 2;
  int scans = 0;
  int pending = -1;  // a marker the end of coded data has already read
  for (int markers = 0;; ++markers) {
    if (markers > kMaxJpegMarkers) return Refused(FileProblem::kDamaged);
    int c = pending;
    pending = -1;
    if (c < 0) {
      c = byte();
      ++read;
      if (c != 0xFF) return Refused(FileProblem::kDamaged);  // also the file's end
      while (c == 0xFF) {
        c = byte();
        ++read;
      }
      if (c < 0) return Refused(FileProblem::kDamaged);
    }
    if (c == 0xD9) break;                                 // the end of the picture
    if ((c >= 0xD0 && c <= 0xD7) || c == 0x01) continue;  // markers without a segment
    const int length = word();
    if (length < 2) return Refused(FileProblem::kDamaged);
    read += length;
    const bool startOfFrame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
    if (startOfFrame) {
      // Baseline, extended and progressive Huffman-coded 8-bit pictures; not lossless,
      // hierarchical or arithmetic-coded ones.
      if (c > 0xC2 || frame) return Refused(FileProblem::kNotPicture);
      if (length < 8) return Refused(FileProblem::kDamaged);
      const int precision = byte();
      const int height = word(), width = word();
      if (precision != 8 || height <= 0 || width <= 0) return Refused(FileProblem::kNotPicture);
      // The decoder pads the picture to whole blocks of up to 32 x 32 pixels, and
      // allocates its own state (some 20 kB) besides.
      const long long maxRead = 2 * LargestPixelData(width, height) + kExtrasAllowance;
      const long long maxAlloc = std::max(LargestPixelData(width + 32, height + 32), 1LL << 20);
      Judged j = WithinLimitsOr(DecodeBudget{width, height, maxRead, maxAlloc});
      if (!j.budget) return j;
      frame = j.budget;
      if (std::fseek(f, length - 7, SEEK_CUR) != 0) return Refused(FileProblem::kDamaged);
      continue;
    }
    if (c == 0xC4) {
      if (!HuffmanTablesFit(f, length - 2)) return Refused(FileProblem::kDamaged);
      continue;
    }
    if (std::fseek(f, length - 2, SEEK_CUR) != 0) return Refused(FileProblem::kDamaged);
    if (c != 0xDA) continue;
    if (!frame) return Refused(FileProblem::kDamaged);
    if (++scans > kMaxJpegScans) return Refused(FileProblem::kNotPicture);
    // The coded data runs to the next marker: 0xFF not followed by a zero byte (a coded
    // 0xFF) or by a restart marker.
    for (;;) {
      if (read > frame->maxRead) return Refused(FileProblem::kDamaged);
      c = byte();
      ++read;
      if (c < 0) return Refused(FileProblem::kDamaged);
      if (c != 0xFF) continue;
      int next = byte();
      ++read;
      while (next == 0xFF) {  // fill bytes before a marker
        next = byte();
        ++read;
      }
      if (next < 0) return Refused(FileProblem::kDamaged);
      if (next == 0 || (next >= 0xD0 && next <= 0xD7)) continue;
      pending = next;
      break;
    }
  }
  if (!frame || scans == 0) return Refused(FileProblem::kDamaged);
  return Judged{frame, FileProblem::kNotPicture};
}

Judged JudgeHeader(std::FILE* f, long long fileSize) {
  unsigned char header[kHeaderBytes];
  const std::size_t got = std::fread(header, 1, sizeof header, f);
  static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got >= 8 && std::memcmp(header, kPngSignature, 8) == 0) return PngBudget(header, got);
  if (got >= 2 && header[0] == 'B' && header[1] == 'M') return BmpBudget(header, got, fileSize);
  if (got >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF) {
    if (std::fseek(f, 0, SEEK_SET) != 0) return Refused(FileProblem::kDamaged);
    return JpegBudget(f);
  }
  return Refused(FileProblem::kNotPicture);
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

std::optional<Surface> DecodeWithStb(std::FILE* f, const DecodeBudget& budget) {
  BoundedReader reader{f, budget.maxRead};
  const stbi_io_callbacks callbacks{ReadWithinBudget, SkipWithinFile, AtBudgetOrFileEnd};
  int w = 0, h = 0, channels = 0;
  DecodedPixelsPtr rgba;
  {
    const DecoderAllocLimit limit(budget.maxAlloc);
    rgba.reset(stbi_load_from_callbacks(&callbacks, &reader, &w, &h, &channels, 4));
  }
  if (!rgba || w != budget.width || h != budget.height) return std::nullopt;
  Surface surface(w, h, channels == 2 || channels == 4, 0);
  const unsigned char* p = rgba.get();
  for (std::uint32_t& px : surface.pixels) {
    px = (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[0]) << 16) |
         (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    p += 4;
  }
  return surface;
}

// Run-length BMPs: the file's bytes up to its budget, in memory, read by SDL.
std::optional<Surface> DecodeWithSdl(std::FILE* f, const DecodeBudget& budget) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(budget.maxRead));
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return std::nullopt;
  const SdlSurfacePtr loaded(SDL_LoadBMP_RW(rw, 1));
  if (!loaded || loaded->w != budget.width || loaded->h != budget.height) return std::nullopt;
  SDL_Surface* s = loaded.get();
  SdlSurfacePtr converted;
  if (s->format->format != SDL_PIXELFORMAT_INDEX8) {
    converted.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return std::nullopt;
    s = converted.get();
  }
  Surface surface(s->w, s->h, false, 0);
  const SDL_Palette* palette = s->format->palette;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(s->pixels) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch);
    std::uint32_t* out = &surface.At(0, y);
    for (int x = 0; x < s->w; ++x) {
      std::uint32_t px = 0;
      if (palette != nullptr) {
        // An index beyond the palette comes out black.
        if (row[x] < palette->ncolors) {
          const SDL_Color& c = palette->colors[row[x]];
          px = static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b;
        }
      } else {
        std::memcpy(&px, row + 4 * x, 4);
      }
      out[x] = px | 0xFF000000u;
    }
  }
  return surface;
}

}  // namespace

bool WithinPictureLimits(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

std::optional<Surface> ReadPictureFile(const std::string& utf8Path, FileProblem* problem) {
  long long fileSize = 0;
  const FilePtr file = OpenRegularFile(utf8Path, &fileSize);
  if (!file) {
    *problem = WhyNotOpened(utf8Path).value_or(FileProblem::kUnreadable);
    return std::nullopt;
  }
  const Judged judged = JudgeHeader(file.get(), fileSize);
  if (!judged.budget) {
    *problem = judged.problem;
    return std::nullopt;
  }
  std::optional<Surface> surface;
  if (std::fseek(file.get(), 0, SEEK_SET) == 0) {
    surface = judged.budget->decoder == Decoder::kSdlBmp
                  ? DecodeWithSdl(file.get(), *judged.budget)
                  : DecodeWithStb(file.get(), *judged.budget);
  }
  if (!surface) *problem = FileProblem::kDamaged;
  return surface;
}

// The image decoder's allocations (see stb_impl.cpp), held to the limit of the load in
// progress; a refused allocation makes the decoder give up on the file.
void* DecoderMalloc(std::size_t size) {
  return size <= decoderAllocLimit ? std::malloc(size) : nullptr;
}
void* DecoderRealloc(void* p, std::size_t size) {
  return size <= decoderAllocLimit ? std::realloc(p, size) : nullptr;
}
void DecoderFree(void* p) { std::free(p); }

}  // namespace kit::detail
