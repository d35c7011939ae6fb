// The back buffer, the draw target, blended pixel writes, boxes and the draw state.
#include "draw/canvas.h"

#include <algorithm>

#include "core/handle_table.h"
#include "core/live_handles.h"
#include "draw/draw_record.h"
#include "kit/draw.h"
#include "kit/window.h"

namespace kit::detail {
namespace {

// One static state holds the back buffer, the image table and the draw settings, and the functions
// below work on it. A drawing call is either queued with its arguments and target or written to
// the pixels through a SpanWriter; a queued call runs the same function again later, with
// executingTarget naming its picture. Direct pixel access through BackBuffer or FindImage first
// flushes the queue and then renews the content ids, while the Peek functions do neither. Changing
// the draw target also resets the clip, which has to fit the new surface.
struct CanvasState {
  // Shared, as images are, so that recorded calls can hold on to their target.
  std::shared_ptr<Surface> backBuffer =
      std::make_shared<Surface>(kScreenWidth, kScreenHeight, false, 0xFF000000u);
  DrawState state;
  HandleTable<std::shared_ptr<Surface>> images;
  Surface* executingTarget = nullptr;
};

CanvasState& Canvas() {
  static CanvasState canvas;
  return canvas;
}

void TakeAsUnknown(Surface& s) { s.shownId = s.recordedId = NewContentId(); }

// What a clear makes of a picture; the same whatever was there and whatever the draw
// state (a clear ignores the clip).
ContentId ClearedId(const Surface& s) {
  // Size and alpha are in the key because they decide the cleared pixels: transparent black with
  // alpha, opaque black without.
  return CallKey(kClearCall).Add(s.width).Add(s.height).Add(s.hasAlpha).Value();
}

}  // namespace

// A negative size gives no pixels, though width and height keep the values passed in. The product
// is taken in size_t, so large sizes do not overflow int.
Surface::Surface(int w, int h, bool alpha, std::uint32_t fill)
    : width(w),
      height(h),
      hasAlpha(alpha),
      pixels(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0), fill) {}

DrawState& State() { return Canvas().state; }
Surface& PeekBackBuffer() { return *Canvas().backBuffer; }
int LiveImageCount() { return static_cast<int>(Canvas().images.size()); }

Surface& BackBuffer() {
  FlushDrawing();
  TakeAsUnknown(*Canvas().backBuffer);
  return *Canvas().backBuffer;
}

// Unlike Target(), this ignores executingTarget: it gives the picture a new call is to be recorded
// onto, and shares ownership so that the picture outlives its handle.
std::shared_ptr<Surface> TargetShared() {
  CanvasState& c = Canvas();
  if (c.state.target >= 0) {
    if (std::shared_ptr<Surface>* s = c.images.Find(c.state.target)) return *s;
  }
  return c.backBuffer;
}

Surface& Target() {
  CanvasState& c = Canvas();
  // This comes first because the draw target may have changed since the call was recorded.
  if (c.executingTarget != nullptr) return *c.executingTarget;
  if (c.state.target >= 0) {
    if (std::shared_ptr<Surface>* s = c.images.Find(c.state.target)) return **s;
  }
  return *c.backBuffer;
}

bool TargetIsBackBuffer() { return &Target() == &PeekBackBuffer(); }

void SetExecutingTarget(Surface* target) { Canvas().executingTarget = target; }

void ForgetContentIds() {
  CanvasState& c = Canvas();
  TakeAsUnknown(*c.backBuffer);
  for (auto& [handle, image] : c.images) TakeAsUnknown(*image);
}

void ResetBackBuffer() {
  Surface& b = *Canvas().backBuffer;
  std::fill(b.pixels.begin(), b.pixels.end(), 0xFF000000u);
  // The pixels now equal those of a cleared opaque surface, so both ids take the id a clear gives.
  b.shownId = b.recordedId = ClearedId(b);
}

void BlendPixel(int x, int y, std::uint32_t rgb, int weight) {
  SpanWriter().Pixel(x, y, rgb, weight);
}

void FillSpan(int x1, int x2, int y, std::uint32_t rgb) { SpanWriter().Span(x1, x2, y, rgb); }

int AddImage(Surface surface) {
  // Pixels made at once (loaded, or drawing not recorded) are new content.
  if (!surface.pixels.empty()) TakeAsUnknown(surface);
  return Canvas().images.Add(std::make_shared<Surface>(std::move(surface)));
}

void SetNextImageHandleForTest(int handle) { Canvas().images.SetNextForTest(handle); }

std::shared_ptr<Surface> PeekImage(int handle) {
  std::shared_ptr<Surface>* s = Canvas().images.Find(handle);
  return s ? *s : nullptr;
}

Surface* FindImage(int handle) {
  std::shared_ptr<Surface>* s = Canvas().images.Find(handle);
  if (s == nullptr) return nullptr;
  FlushDrawing();
  TakeAsUnknown(**s);
  return s->get();
}

bool EraseImage(int handle) {
  CanvasState& c = Canvas();
  // Recorded calls may still share the surface after the table lets go of it, so the flag is set
  // while the entry can still be reached.
  if (std::shared_ptr<Surface>* s = c.images.Find(handle)) (*s)->live = false;
  const bool erased = c.images.Remove(handle);
  if (erased && c.state.target == handle) {
    // Handles come round again after the count wraps, so a stale target could later name another
    // image.
    c.state.target = -1;
    c.state.clip = {0, 0, kScreenWidth, kScreenHeight};
  }
  return erased;
}

void ReleaseAllImages() {
  CanvasState& c = Canvas();
  // Queued calls are dropped, not carried out. The handle count survives the Clear below, so old
  // handles do not name the next images.
  DropRecordedDrawing();
  c.images.Clear();
  c.state.target = -1;
  c.state.clip = {0, 0, kScreenWidth, kScreenHeight};
}

void ResetDrawState() {
  CanvasState& c = Canvas();
  c.state = DrawState{};
}

}  // namespace kit::detail

namespace kit {

using detail::State;

Colour MakeColour(int r, int g, int b) {
  // Each channel is clamped before packing, so it cannot spill into its neighbour: (300, -5, 16)
  // gives 0xFF0010.
  auto c = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

ColourFormat GetDisplayColourFormat() {
  return ColourFormat{32, {0xFF0000u, 16, 8}, {0xFF00u, 8, 8}, {0xFFu, 0, 8}};
}

void SetImageColourDepth(int) {}

void SetBlendMode(BlendMode mode, int param) {
  State().blend = mode;
  State().blendParam = param < 0 ? 0 : (param > 255 ? 255 : param);
}

void GetBlendMode(BlendMode* mode, int* param) {
  if (mode) *mode = State().blend;
  if (param) *param = State().blendParam;
}

void SetDrawBrightness(int r, int g, int b) {
  auto c = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  State().brightR = c(r);
  State().brightG = c(g);
  State().brightB = c(b);
}

void SetClipArea(int x1, int y1, int x2, int y2) {
  const detail::Surface& t = detail::Target();
  // Swapped corners are not reordered: x1 = 500 with x2 = 100 stays so, and SpanWriter turns it
  // into an empty clip.
  State().clip = {std::clamp(x1, 0, t.width), std::clamp(y1, 0, t.height),
                  std::clamp(x2, 0, t.width), std::clamp(y2, 0, t.height)};
}

void ResetClipArea() {
  const detail::Surface& t = detail::Target();
  State().clip = {0, 0, t.width, t.height};
}

void SetDrawTargetToBackBuffer() {
  State().target = -1;
  ResetClipArea();
}

void SetDrawTarget(int surfaceHandle) {
  if (surfaceHandle < 0 || detail::PeekImage(surfaceHandle) == nullptr) {
    // Only a negative handle selects the back buffer; an unknown one leaves target and clip as
    // they were.
    if (surfaceHandle < 0) SetDrawTargetToBackBuffer();
    return;
  }
  State().target = surfaceHandle;
  ResetClipArea();
}

int GetDrawTarget() { return detail::TargetIsBackBuffer() ? -1 : State().target; }

int ClearDrawTarget() {
  // A clear sets every pixel, so its result does not depend on what was there.
  if (detail::Recording()) {
    const std::shared_ptr<detail::Surface> target = detail::TargetShared();
    target->recordedId = detail::ClearedId(*target);
    // The queued call enters this function again and reaches the fill below once Recording() is
    // false.
    detail::RecordOn(target, target->recordedId, [] { ClearDrawTarget(); });
    return 0;
  }
  detail::Surface& t = detail::Target();
  std::fill(t.pixels.begin(), t.pixels.end(), t.hasAlpha ? 0x00000000u : 0xFF000000u);
  return 0;
}

void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled) {
  if (x1 >= x2 || y1 >= y2) return;
  if (detail::RecordOnDrawTarget(
          detail::CallKey(detail::kBoxCall).Add(x1).Add(y1).Add(x2).Add(y2).Add(colour).Add(filled),
          [=] { DrawBox(x1, y1, x2, y2, colour, filled); })) {
    return;
  }
  const detail::SpanWriter out;
  // Rows outside the clip are never visited, so a box millions of rows tall costs no
  // more than one the height of the screen.
  const int top = std::max(y1, out.Clip().y1), bottom = std::min(y2, out.Clip().y2);
  if (filled) {
    for (int y = top; y < bottom; ++y) out.Span(x1, x2, y, colour);
    return;
  }
  out.Span(x1, x2, y1, colour);
  // A box one row high has its top and bottom edge on the same row; drawing it twice would blend
  // it twice.
  if (y2 - 1 > y1) out.Span(x1, x2, y2 - 1, colour);
  // The sides leave out the edge rows, whose corners are already drawn. For (0, 0, 4, 3), rows 0
  // and 2 are full runs and row 1 gets only x = 0 and x = 3.
  const int sideTop = std::max(y1 + 1, top), sideBottom = std::min(y2 - 1, bottom);
  for (int y = sideTop; y < sideBottom; ++y) {
    out.Pixel(x1, y, colour, 255);
    if (x2 - 1 > x1) out.Pixel(x2 - 1, y, colour, 255);
  }
}

void DrawPixel(int x, int y, Colour colour) {
  if (detail::RecordOnDrawTarget(detail::CallKey(detail::kPixelCall).Add(x).Add(y).Add(colour),
                                 [=] { DrawPixel(x, y, colour); })) {
    return;
  }
  detail::BlendPixel(x, y, colour, 255);
}

Colour ReadPixel(int x, int y) {
  // Queued drawing must reach the pixels before they are read.
  detail::FlushDrawing();
  const detail::Surface& t = detail::Target();
  // The clip plays no part here. Outside the target the result is 0, the same as for a black
  // pixel.
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return 0;
  return t.At(x, y) & 0xFFFFFFu;
}

}  // namespace kit
