// Gaussian blur and screen blend of images, in integers: the clock glow runs them on a
// 560x230 band every frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "kit/image.h"

namespace kit {
namespace {

// Kernel weights are 8-bit fixed point summing to exactly 256, so a flat area (and an
// opaque alpha channel) comes out unchanged. Every channel byte gets its own 16-bit lane:
// 255 * 256 + 128 still fits, and since all terms are non-negative, sums that wrap
// on the way still end exactly right. Lanes go in blocks of a fixed count, which the
// compiler turns into vector instructions.
using Lane = std::uint16_t;
constexpr int kWeightShift = 8;
constexpr int kRounding = 1 << (kWeightShift - 1);
// The reach is capped: every tap costs a pass over the lanes, and the tap tables below
// live on the stack. Spreads above kMaxRadius / 3 are cut short, a limit kit/image.h
// states.
constexpr int kMaxRadius = 48;
constexpr int kBlock = 16;

struct Kernel {
  int kernelWidth = 0;
  int param = 0;
  int radius = 0;
  std::vector<std::uint32_t> weights;  // 2 * radius + 1 taps
};

// Scratch memory kept between calls, so a blur every frame allocates nothing.
struct Scratch {
  std::vector<Lane> line;          // one padded row, one lane per channel byte
  std::vector<Lane> rows;          // the image after the row pass
  std::vector<unsigned char> out;  // one finished row
};

// The glows blur the same picture frame after frame (the menu at rest, a clock that
// changes once a second): the last few results are kept and given back when the input
// is the same to the last pixel.
struct BlurMemo {
  int kernelWidth = 0, param = 0, width = 0, height = 0;
  std::vector<std::uint32_t> input, output;
};
constexpr int kBlurMemos = 4;

struct BlurState {
  Kernel kernel;  // the last one worked out
  BlurMemo memos[kBlurMemos];
  int nextMemo = 0;
  int lastMemo = -1;  // the memo of the last blur done or given back
  Scratch scratch;
  detail::Surface part;  // the changed part of a picture, blurred on its own
};

BlurState& Blur() {
  static BlurState state;
  return state;
}

// The reach grows with both arguments: the standard deviation is param / 100 pixels for
// kernel width 8, and twice or four times that for 16 and 32.
const Kernel& KernelFor(int kernelWidth, int param) {
  Kernel& cached = Blur().kernel;
  if (cached.kernelWidth == kernelWidth && cached.param == param && !cached.weights.empty()) {
    return cached;
  }
  const double sigma = param / 100.0 * (kernelWidth / 8);
  int radius = std::min(kMaxRadius, static_cast<int>(std::ceil(sigma * 3.0)));
  std::vector<double> g(static_cast<std::size_t>(radius) + 1);
  double total = 0;
  for (int k = 0; k <= radius; ++k) {
    g[k] = std::exp(-(k * k) / (2.0 * sigma * sigma));
    total += k == 0 ? g[k] : 2 * g[k];
  }
  // Rounded weights; when rounding overshoots so far that the centre cannot absorb it
  // (very wide kernels), truncated ones, whose shortfall the centre always can.
  std::vector<int> w(static_cast<std::size_t>(radius) + 1);
  for (bool truncate : {false, true}) {
    int sum = 0;
    for (int k = 0; k <= radius; ++k) {
      const double exact = g[k] / total * (1 << kWeightShift);
      w[k] = static_cast<int>(truncate ? std::floor(exact) : std::lround(exact));
      sum += k == 0 ? w[k] : 2 * w[k];
    }
    w[0] += (1 << kWeightShift) - sum;  // an exact total keeps flat areas exact
    if (w[0] > 0) break;
  }
  while (radius > 0 && w[radius] == 0) --radius;  // taps that add nothing
  cached.kernelWidth = kernelWidth;
  cached.param = param;
  cached.radius = radius;
  cached.weights.assign(static_cast<std::size_t>(2 * radius + 1), 0);
  for (int k = -radius; k <= radius; ++k) cached.weights[k + radius] = w[std::abs(k)];
  return cached;
}

// A row of output lanes, a block at a time: c[j] weighted by the centre tap, and
// before[t][j] and after[t][j] by tap t (the lanes t pixels to the left and right in the
// row pass, the rows t above and below in the column pass).
template <typename Out>
void ConvolveRow(const Lane* c, const Lane* const* before, const Lane* const* after,
                 const Kernel& k, int lanes, Out* out) {
  const int w0 = static_cast<int>(k.weights[k.radius]);
  for (int j0 = 0; j0 < lanes; j0 += kBlock) {
    Lane acc[kBlock];
    for (int l = 0; l < kBlock; ++l) acc[l] = static_cast<Lane>(kRounding + c[j0 + l] * w0);
    for (int t = 1; t <= k.radius; ++t) {
      const Lane* a = before[t] + j0;
      const Lane* b = after[t] + j0;
      const Lane wt = static_cast<Lane>(k.weights[k.radius + t]);
      for (int l = 0; l < kBlock; ++l) {
        acc[l] = static_cast<Lane>(acc[l] + static_cast<Lane>(a[l] + b[l]) * wt);
      }
    }
    for (int l = 0; l < kBlock; ++l) out[j0 + l] = static_cast<Out>(acc[l] >> kWeightShift);
  }
}

// x / 255 for 0 <= x <= 255 * 255, without a division; every step fits in a lane.
inline Lane Div255(Lane x) { return static_cast<Lane>((x + 1 + (x >> 8)) >> 8); }

// One screened channel: a + b - a*b/255, mixed with the old b by ratio.
template <bool kFullRatio>
inline Lane Screen(Lane a, Lane b, Lane ratio) {
  const Lane c = static_cast<Lane>(a + b - Div255(static_cast<Lane>(a * b)));
  if (kFullRatio) return c;
  return static_cast<Lane>(b + Div255(static_cast<Lane>((c - b) * ratio)));  // c >= b
}

// Screens a row of src into dst; dst keeps its alpha.
template <bool kFullRatio>
void ScreenRow(const std::uint32_t* src, std::uint32_t* dst, int width, Lane ratio) {
  constexpr int kPixels = kBlock / 4;
  int x = 0;
  for (; x + kPixels <= width; x += kPixels) {
    unsigned char a[kBlock], b[kBlock], c[kBlock];
    std::memcpy(a, src + x, kBlock);
    std::memcpy(b, dst + x, kBlock);
    for (int l = 0; l < kBlock; ++l)
      c[l] = static_cast<unsigned char>(Screen<kFullRatio>(a[l], b[l], ratio));
    std::uint32_t out[kPixels];
    std::memcpy(out, c, kBlock);
    for (int i = 0; i < kPixels; ++i) {
      dst[x + i] = (out[i] & 0x00FFFFFFu) | (dst[x + i] & 0xFF000000u);
    }
  }
  for (; x < width; ++x) {
    std::uint32_t out = dst[x] & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const Lane a = (src[x] >> shift) & 0xFF, b = (dst[x] >> shift) & 0xFF;
      out |= static_cast<std::uint32_t>(Screen<kFullRatio>(a, b, ratio)) << shift;
    }
    dst[x] = out;
  }
}

void BlurUncached(detail::Surface* img, const Kernel& k);
bool BlurChangedPart(const BlurMemo& before, detail::Surface* img, const Kernel& k);
void BlurNow(detail::Surface* img, int kernelWidth, int param);

}  // namespace

void GaussianBlur(int handle, int kernelWidth, int param) {
  const std::shared_ptr<detail::Surface> img = detail::PeekImage(handle);
  if (img == nullptr || param <= 0 || img->width <= 0 || img->height <= 0) return;
  if (kernelWidth != 16 && kernelWidth != 32) kernelWidth = 8;
  if (KernelFor(kernelWidth, param).radius == 0) return;
  if (detail::Recording()) {
    const detail::ContentId id =
        detail::OnTopOf(*img, detail::CallKey(detail::kBlurCall).Add(kernelWidth).Add(param));
    detail::RecordOn(
        img, id, [kernelWidth, param, image = img.get()] { BlurNow(image, kernelWidth, param); });
    return;
  }
  BlurNow(img.get(), kernelWidth, param);
}

namespace {

void BlurNow(detail::Surface* img, int kernelWidth, int param) {
  const Kernel& k = KernelFor(kernelWidth, param);

  BlurState& blur = Blur();
  auto fits = [&](const BlurMemo& m) {
    return m.kernelWidth == kernelWidth && m.param == param && m.width == img->width &&
           m.height == img->height;
  };
  for (int i = 0; i < kBlurMemos; ++i) {
    const BlurMemo& m = blur.memos[i];
    if (fits(m) && m.input == img->pixels) {
      img->pixels = m.output;
      blur.lastMemo = i;
      return;
    }
  }
  // The glows mostly blur a picture that differs from the one blurred just before in a
  // small part (the clock's digit that changed): then only that part is blurred anew.
  const int previous = blur.lastMemo;
  const bool previousFits =
      previous >= 0 && previous != blur.nextMemo && fits(blur.memos[previous]);
  BlurMemo& memo = blur.memos[blur.nextMemo];
  blur.lastMemo = blur.nextMemo;
  blur.nextMemo = (blur.nextMemo + 1) % kBlurMemos;
  memo.input = img->pixels;
  if (!previousFits || !BlurChangedPart(blur.memos[previous], img, k)) BlurUncached(img, k);
  memo.kernelWidth = kernelWidth;
  memo.param = param;
  memo.width = img->width;
  memo.height = img->height;
  memo.output = img->pixels;
}

// Blurs `img`, whose pixels differ from `before.input` in a part only, from
// `before.output`: outside the reach of the changed pixels the result is the same, and
// inside it, it is the blur of a cut-out with room for the kernel around it (where the
// cut-out ends at the picture's edge, its edge is the picture's, repeated alike). Gives
// false, leaving `img` as it was, when the part is too large to gain anything.
bool BlurChangedPart(const BlurMemo& before, detail::Surface* img, const Kernel& k) {
  const int w = img->width, h = img->height, r = k.radius;
  int x0 = w, x1 = 0, y0 = h, y1 = 0;  // the changed pixels' bounds
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* a = before.input.data() + static_cast<std::size_t>(y) * w;
    const std::uint32_t* b = img->pixels.data() + static_cast<std::size_t>(y) * w;
    if (std::memcmp(a, b, static_cast<std::size_t>(w) * 4) == 0) continue;
    int first = 0, last = w - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  if (y0 >= y1) {
    img->pixels = before.output;
    return true;
  }
  // The output that changes, and the input it is made from.
  const int ox0 = std::max(0, x0 - r), ox1 = std::min(w, x1 + r);
  const int oy0 = std::max(0, y0 - r), oy1 = std::min(h, y1 + r);
  const int cx0 = std::max(0, ox0 - r), cx1 = std::min(w, ox1 + r);
  const int cy0 = std::max(0, oy0 - r), cy1 = std::min(h, oy1 + r);
  const long long cut = static_cast<long long>(cx1 - cx0) * (cy1 - cy0);
  if (2 * cut > static_cast<long long>(w) * h) return false;

  detail::Surface& part = Blur().part;
  part.width = cx1 - cx0;
  part.height = cy1 - cy0;
  part.hasAlpha = img->hasAlpha;
  part.pixels.resize(static_cast<std::size_t>(cut));
  for (int y = cy0; y < cy1; ++y) {
    std::memcpy(&part.At(0, y - cy0), &img->At(cx0, y), static_cast<std::size_t>(part.width) * 4);
  }
  BlurUncached(&part, k);
  img->pixels = before.output;
  for (int y = oy0; y < oy1; ++y) {
    std::memcpy(&img->At(ox0, y), &part.At(ox0 - cx0, y - cy0),
                static_cast<std::size_t>(ox1 - ox0) * 4);
  }
  return true;
}

void BlurUncached(detail::Surface* img, const Kernel& k) {
  const int w = img->width, h = img->height, r = k.radius;
  // Lanes per row (4 channel bytes a pixel), rounded up to whole blocks; the extra lanes
  // carry padding and are never written back.
  const int lanes = 4 * w;
  const int stride = (lanes + kBlock - 1) / kBlock * kBlock;

  Scratch& scratch = Blur().scratch;
  scratch.line.assign(static_cast<std::size_t>(stride) + 8 * r, 0);
  if (scratch.rows.size() < static_cast<std::size_t>(stride) * h) {
    scratch.rows.resize(static_cast<std::size_t>(stride) * h);
  }
  if (scratch.out.size() < static_cast<std::size_t>(stride)) scratch.out.resize(stride);
  Lane* line = scratch.line.data();
  Lane* rows = scratch.rows.data();
  unsigned char* out = scratch.out.data();
  const Lane* before[kMaxRadius + 1];
  const Lane* after[kMaxRadius + 1];

  // Rows: widen each row into lanes with its edge pixels repeated r times on each side.
  Lane* const centre = line + 4 * r;
  for (int t = 1; t <= r; ++t) {
    before[t] = centre - 4 * t;
    after[t] = centre + 4 * t;
  }
  for (int y = 0; y < h; ++y) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&img->At(0, y));
    for (int i = 0; i < r; ++i) {
      for (int c = 0; c < 4; ++c) {
        line[4 * i + c] = bytes[c];
        line[4 * (r + w + i) + c] = bytes[lanes - 4 + c];
      }
    }
    int j = 0;
    for (; j + kBlock <= lanes; j += kBlock) {
      for (int l = 0; l < kBlock; ++l) centre[j + l] = bytes[j + l];
    }
    for (; j < lanes; ++j) centre[j] = bytes[j];
    ConvolveRow(centre, before, after, k, stride, rows + static_cast<std::size_t>(y) * stride);
  }
  // Columns: each output row from the rows above and below it, edge rows repeated.
  for (int y = 0; y < h; ++y) {
    for (int t = 1; t <= r; ++t) {
      before[t] = rows + static_cast<std::size_t>(std::max(y - t, 0)) * stride;
      after[t] = rows + static_cast<std::size_t>(std::min(y + t, h - 1)) * stride;
    }
    ConvolveRow(rows + static_cast<std::size_t>(y) * stride, before, after, k, stride, out);
    std::memcpy(&img->At(0, y), out, static_cast<std::size_t>(lanes));
  }
}

}  // namespace

namespace {

void ScreenBlendNow(const detail::Surface* src, detail::Surface* dst, int ratio);

}  // namespace

void ScreenBlend(int srcHandle, int dstHandle, int ratio) {
  const std::shared_ptr<detail::Surface> src = detail::PeekImage(srcHandle);
  const std::shared_ptr<detail::Surface> dst = detail::PeekImage(dstHandle);
  if (src == nullptr || dst == nullptr || ratio <= 0) return;
  ratio = std::min(ratio, 255);
  if (detail::Recording()) {
    const detail::ContentId id = detail::OnTopOf(
        *dst, detail::CallKey(detail::kScreenBlendCall).Add(ratio).Add(src->recordedId));
    detail::RecordOn(dst, id,
                     [src, ratio, image = dst.get()] { ScreenBlendNow(src.get(), image, ratio); });
    return;
  }
  ScreenBlendNow(src.get(), dst.get(), ratio);
}

namespace {

void ScreenBlendNow(const detail::Surface* src, detail::Surface* dst, int ratio) {
  // Images of different sizes meet at their top-left corners.
  const int w = std::min(src->width, dst->width), h = std::min(src->height, dst->height);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* srow = src->pixels.data() + static_cast<std::size_t>(y) * src->width;
    std::uint32_t* drow = &dst->At(0, y);
    if (ratio == 255) {
      ScreenRow<true>(srow, drow, w, 255);
    } else {
      ScreenRow<false>(srow, drow, w, static_cast<Lane>(ratio));
    }
  }
}

}  // namespace

namespace detail {

void ResetBlurCaches() { Blur() = BlurState{}; }

}  // namespace detail
}  // namespace kit
