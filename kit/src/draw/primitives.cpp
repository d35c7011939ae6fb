// Lines, circles and quadrangles. Every pixel of a shape is written once, so blended
// shapes come out even; each public call writes through one SpanWriter (blend, brightness,
// clip looked up once).
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "kit/draw.h"

namespace kit {
namespace {

// Cuts a segment with far-away ends down to the target plus a margin, so that Bresenham
// does not walk millions of invisible steps. False when nothing of it is visible. The
// new ends are rounded to whole pixels, so the walk from them can run one pixel off
// the uncut line's (a limit kit/draw.h states); nearer segments are left exact.
bool CutFarSegment(const detail::Surface& t, int* x1, int* y1, int* x2, int* y2) {
  constexpr long long kFar = 1 << 16;
  auto far = [](int v) { return v < -kFar || v > kFar; };
  if (!far(*x1) && !far(*y1) && !far(*x2) && !far(*y2)) return true;
  const double ox = *x1, oy = *y1, dx = static_cast<double>(*x2) - ox,
               dy = static_cast<double>(*y2) - oy;
  double t0 = 0, t1 = 1;
  // Liang-Barsky against -2 <= x <= width + 2, -2 <= y <= height + 2.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ox + 2, t.width + 2 - ox, oy + 2, t.height + 2 - oy};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
  }
  if (t0 > t1) return false;
  // Ends that were cut lie outside the target, so leaving the new end out shows nothing.
  if (t0 > 0)
    *x1 = static_cast<int>(std::lround(ox + t0 * dx)),
    *y1 = static_cast<int>(std::lround(oy + t0 * dy));
  if (t1 < 1)
    *x2 = static_cast<int>(std::lround(ox + t1 * dx)),
    *y2 = static_cast<int>(std::lround(oy + t1 * dy));
  return true;
}

// Bresenham from (x1, y1) towards (x2, y2); the end point itself is left out.
void ThinLine(const detail::SpanWriter& out, int x1, int y1, int x2, int y2, Colour colour) {
  if (!CutFarSegment(out.Target(), &x1, &y1, &x2, &y2)) return;
  if (y1 == y2) {
    // Horizontal runs are the common case (gradients, cross-hairs): one span.
    if (x1 < x2) {
      out.Span(x1, x2, y1, colour);
    } else if (x1 > x2) {
      out.Span(x2 + 1LL, x1 + 1LL, y1, colour);
    }
    return;
  }
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    out.Pixel(x, y, colour, 255);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

struct Point {
  double x, y;
};

// Even-odd scanline fill of a closed polygon. A pixel is filled when its centre lies
// inside; edges are half-open, so polygons sharing an edge neither overlap nor leave a gap.
// So a filled shape leaves out the right and bottom pixels that its outline (lines
// between the same points) covers.
template <std::size_t N>
void FillPolygon(const std::array<Point, N>& pts, Colour colour) {
  double minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const detail::SpanWriter out;
  // Clamped to the clip before the cast: far-away points lie beyond what an int holds.
  const detail::ClipRect& clip = out.Clip();
  const int yStart = static_cast<int>(std::clamp(
      std::ceil(minY - 0.5), static_cast<double>(clip.y1), static_cast<double>(clip.y2)));
  const int yEnd = static_cast<int>(std::clamp(std::ceil(maxY - 0.5), static_cast<double>(clip.y1),
                                               static_cast<double>(clip.y2)));
  std::array<double, N> xs{};
  for (int y = yStart; y < yEnd; ++y) {
    const double cy = y + 0.5;
    std::size_t n = 0;
    for (std::size_t i = 0; i < N; ++i) {
      Point a = pts[i], b = pts[(i + 1) % N];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);  // same arithmetic whichever way the edge runs
      if (cy < a.y || cy >= b.y) continue;
      xs[n++] = a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y);
    }
    for (std::size_t i = 1; i < n; ++i) {  // at most N crossings: insertion sort
      for (std::size_t j = i; j > 0 && xs[j - 1] > xs[j]; --j) std::swap(xs[j - 1], xs[j]);
    }
    for (std::size_t i = 0; i + 1 < n; i += 2) {
      // Pixels whose centre x + 0.5 lies in [xs[i], xs[i + 1]).
      const double left = std::ceil(xs[i] - 0.5), right = std::ceil(xs[i + 1] - 0.5);
      const double lo = std::max(left, -1.0), hi = std::min(right, 1e6);
      if (lo < hi) out.Span(static_cast<int>(lo), static_cast<int>(hi), y, colour);
    }
  }
}

}  // namespace

void DrawLine(int x1, int y1, int x2, int y2, Colour colour, int thickness) {
  if (detail::RecordOnDrawTarget(detail::CallKey(detail::kLineCall)
                                     .Add(x1)
                                     .Add(y1)
                                     .Add(x2)
                                     .Add(y2)
                                     .Add(colour)
                                     .Add(thickness),
                                 [=] { DrawLine(x1, y1, x2, y2, colour, thickness); })) {
    return;
  }
  if (thickness <= 1) {
    ThinLine(detail::SpanWriter(), x1, y1, x2, y2, colour);
    return;
  }
  // Thick lines: the band of the given width centred on the segment. Its edges are
  // worked out in 64 bits and pinned to the int range: near INT_MIN or INT_MAX they lie
  // far off any target, so pinning them changes nothing drawn.
  const long long before = (thickness - 1) / 2;
  auto pin = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  };
  if (y1 == y2) {
    DrawBox(std::min(x1, x2), pin(y1 - before), std::max(x1, x2), pin(y1 - before + thickness),
            colour, true);
    return;
  }
  if (x1 == x2) {
    DrawBox(pin(x1 - before), std::min(y1, y2), pin(x1 - before + thickness), std::max(y1, y2),
            colour, true);
    return;
  }
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double nx = -dy / len * thickness / 2.0, ny = dx / len * thickness / 2.0;
  // Pixel centres are at +0.5; shift the band so it is centred on the pixels of the line.
  const double ox = x1 + 0.5, oy = y1 + 0.5, ex = x2 + 0.5, ey = y2 + 0.5;
  FillPolygon(std::array<Point, 4>{Point{ox + nx, oy + ny}, Point{ex + nx, ey + ny},
                                   Point{ex - nx, ey - ny}, Point{ox - nx, oy - ny}},
              colour);
}

namespace {

// The midpoint circle's points of one octant (0 <= y <= x), in order.
template <typename Visit>
void WalkOctant(int radius, Visit visit) {
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    visit(x, y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

}  // namespace

void DrawCircle(int cx, int cy, int radius, Colour colour, bool filled) {
  // Far larger than any target: the walk would only burn time and memory.
  constexpr int kMaxRadius = 1 << 16;
  if (radius < 0 || radius > kMaxRadius) return;
  if (detail::RecordOnDrawTarget(
          detail::CallKey(detail::kCircleCall).Add(cx).Add(cy).Add(radius).Add(colour).Add(filled),
          [=] { DrawCircle(cx, cy, radius, colour, filled); })) {
    return;
  }
  const detail::SpanWriter out;
  const detail::ClipRect& clip = out.Clip();
  if (static_cast<long long>(cx) + radius < clip.x1 ||
      static_cast<long long>(cx) - radius >= clip.x2 ||
      static_cast<long long>(cy) + radius < clip.y1 ||
      static_cast<long long>(cy) - radius >= clip.y2) {
    return;  // wholly outside what can be drawn
  }
  if (filled) {
    // Half width of each row, from the same midpoint walk as the outline, so the filled
    // circle covers exactly the outline and its inside.
    static thread_local std::vector<int> halfWidth;
    halfWidth.assign(static_cast<std::size_t>(radius) + 1, 0);
    WalkOctant(radius, [](int x, int y) {
      halfWidth[y] = std::max(halfWidth[y], x);
      halfWidth[x] = std::max(halfWidth[x], y);
    });
    // The test above keeps cx and cy within a radius of the clip, so no sum overflows.
    const int dyFirst = std::max(-radius, clip.y1 - cy),
              dyLast = std::min(radius, clip.y2 - 1 - cy);
    for (int dy = dyFirst; dy <= dyLast; ++dy) {
      const int hw = halfWidth[std::abs(dy)];
      out.Span(cx - hw, cx + hw + 1, cy + dy, colour);
    }
    return;
  }
  auto plot = [&](int px, int py) { out.Pixel(px, py, colour, 255); };
  // Midpoint circle over one octant (0 <= y <= x), mirrored eight ways; the conditions
  // keep pixels on the axes and diagonals from being written twice.
  WalkOctant(radius, [&](int x, int y) {
    plot(cx + x, cy + y);
    if (y != 0) plot(cx + x, cy - y);
    if (x != 0) plot(cx - x, cy + y);
    if (x != 0 && y != 0) plot(cx - x, cy - y);
    if (x != y) {
      plot(cx + y, cy + x);
      if (y != 0) plot(cx - y, cy + x);
      if (x != 0) plot(cx + y, cy - x);
      if (x != 0 && y != 0) plot(cx - y, cy - x);
    }
  });
}

void DrawQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Colour colour,
                    bool filled) {
  if (detail::RecordOnDrawTarget(
          detail::CallKey(detail::kQuadrangleCall)
              .Add(x1)
              .Add(y1)
              .Add(x2)
              .Add(y2)
              .Add(x3)
              .Add(y3)
              .Add(x4)
              .Add(y4)
              .Add(colour)
              .Add(filled),
          [=] { DrawQuadrangle(x1, y1, x2, y2, x3, y3, x4, y4, colour, filled); })) {
    return;
  }
  if (!filled) {
    const detail::SpanWriter out;
    ThinLine(out, x1, y1, x2, y2, colour);
    ThinLine(out, x2, y2, x3, y3, colour);
    ThinLine(out, x3, y3, x4, y4, colour);
    ThinLine(out, x4, y4, x1, y1, colour);
    return;
  }
  // Integer vertices sit on pixel centres.
  auto p = [](int x, int y) { return Point{x + 0.5, y + 0.5}; };
  FillPolygon(std::array<Point, 4>{p(x1, y1), p(x2, y2), p(x3, y3), p(x4, y4)}, colour);
}

}  // namespace kit
