// Drawing on the current draw target: colours, shapes, blend modes, brightness, clip.
//
// Pixels are 32-bit ARGB. Boxes cover x1 <= x < x2, y1 <= y < y2; outlines are the
// one-pixel border of the same area; a line from (x1, y) to (x2, y) leaves out its end.
// Blend kNone writes the source; kAlpha p: dst + (src - dst) * p / 255; kAdditive p:
// min(255, dst + src * p / 255). The draw brightness scales the source colour.
// Drawing onto an off-screen surface writes opaque pixels where shapes land.
// Any int coordinates are safe, INT_MIN to INT_MAX: shapes are cut to the clip before
// their rows are walked, so a shape far larger than the screen costs no more than one
// that fills it.
#pragma once

#include <cstdint>

namespace kit {

using Colour = std::uint32_t;  // 0x00RRGGBB

Colour MakeColour(int r, int g, int b);

struct ChannelFormat {
  std::uint32_t mask;
  int position;
  int width;
};
struct ColourFormat {
  int bitsPerPixel;
  ChannelFormat red, green, blue;
};
// Red 0xFF0000/16/8, green 0xFF00/8/8, blue 0xFF/0/8 in the 32-bit mode.
ColourFormat GetDisplayColourFormat();
// Colour depth of images created from now on; recorded, 32 is what the kit uses.
void SetImageColourDepth(int bits);

enum class BlendMode { kNone, kAlpha, kAdditive };
void SetBlendMode(BlendMode mode, int param);
void GetBlendMode(BlendMode* mode, int* param);

// Scales the source colour of everything drawn afterwards (255, 255, 255 = unchanged).
void SetDrawBrightness(int r, int g, int b);

// Restricts drawing to x1 <= x < x2, y1 <= y < y2 of the draw target (clamped to it).
void SetClipArea(int x1, int y1, int x2, int y2);
// The clip area of the whole draw target.
void ResetClipArea();

// Draw target: the back buffer or an off-screen surface (kit/image.h). Changing it
// resets the clip area to the whole of the new target.
void SetDrawTargetToBackBuffer();
void SetDrawTarget(int surfaceHandle);
// The surface handle, or -1 for the back buffer.
int GetDrawTarget();

void DrawBox(int x1, int y1, int x2, int y2, Colour colour, bool filled);
// A thin line with an end beyond +-65536 is first cut down to the target (plus a
// two-pixel margin), so that it does not walk millions of unseen steps; the cut ends
// are rounded, so its visible pixels can lie one pixel off those of the uncut line.
void DrawLine(int x1, int y1, int x2, int y2, Colour colour, int thickness = 1);
// A radius below 0 or above 65536 draws nothing.
void DrawCircle(int cx, int cy, int radius, Colour colour, bool filled);
// Quadrangle through the four points in order. Filled, it covers the pixels whose
// centres lie inside the shape through the points' pixel centres, with its left and top
// edges and without its right and bottom ones (even-odd where the edges cross): points
// (0, 0), (10, 0), (10, 10), (0, 10) fill the same 10x10 pixels as a box (0, 0)-(10, 10).
// Outlined, it is the four lines from point to point, each leaving out its end, which
// the next one starts on: the same points make an 11x11 ring, so the outline reaches
// one pixel further right and down than the fill.
void DrawQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, Colour colour,
                    bool filled);
void DrawPixel(int x, int y, Colour colour);

// Reads a pixel of the draw target (0x00RRGGBB; alpha left out), 0 outside.
Colour ReadPixel(int x, int y);

}  // namespace kit
