/*
 * Places text and paints boxes and gradients through the kit's current draw target and font. Text
 * is centred by measuring it at the font size in force and stepping back half its width, so the
 * size must be set before measuring. Button fills go through a temporary surface, or straight to
 * the back buffer when none can be made. A labelled button is filled first and its label drawn on
 * top, in black or white by the sum of the fill's channels.
 */
#include "widgets/drawing_helpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/image.h"
#include "kit/text.h"
#include "kit/window.h"

namespace {

// Isolates one channel and scales it to 8 bits by shifting alone. A full 5-bit channel, 31,
// becomes 248 and not 255; a full 10-bit one, 1023, becomes 255.
int SplitChannel(kit::Colour colour, const kit::ChannelFormat& f) {
  std::uint32_t v = (colour & f.mask) >> f.position;
  if (f.width < 8) return static_cast<int>(v << (8 - f.width));
  return static_cast<int>(v >> (f.width - 8));
}

int TextWidth(const char* text) {
  return kit::GetTextWidth(text, static_cast<int>(std::strlen(text)));
}

}  // namespace

ColourChannels SplitColour(kit::Colour colour) {
  const kit::ColourFormat format = kit::GetDisplayColourFormat();
  return {SplitChannel(colour, format.red), SplitChannel(colour, format.green),
          SplitChannel(colour, format.blue)};
}

int IsInsideButton(const ButtonRect& button, std::int32_t x, std::int32_t y) {
  return (x > button.x1 && x < button.x2 && y > button.y1 && y < button.y2) ? 1 : 0;
}

void DrawButtonLabel(const ButtonRect& button, const char* text, kit::Colour colour) {
  const int previousSize = kit::GetFontSize();
  kit::SetFontSize(static_cast<int>(button.fontSize));
  // Each half is rounded down by itself: with x1 = 100, width 61 and text 25 wide, x is 100 + 30 -
  // 12 = 118. Text wider than the button starts left of it.
  const int x = button.x1 + static_cast<int>(button.width / 2u) - TextWidth(text) / 2;
  const int y =
      button.y1 + static_cast<int>(button.height / 2u) - static_cast<int>(button.fontSize / 2u);
  kit::DrawText(x, y, text, colour);
  kit::SetFontSize(previousSize);
}

void FillButton(const ButtonRect& button, kit::Colour colour, int fill) {
  const int w = static_cast<int>(button.width);
  const int h = static_cast<int>(button.height);
  const int surface = kit::MakeSurface(button.x2 - button.x1, button.y2 - button.y1, true);
  if (surface < 0) {
    // No surface to draw through: the same box straight onto the back buffer.
    kit::SetDrawTargetToBackBuffer();
    kit::SetClipArea(button.x1, button.y1, button.x2, button.y2);
    // Only a fill of exactly 1 paints the inside; other values give the outline.
    kit::DrawBox(button.x1, button.y1, button.x1 + w, button.y1 + h, colour, fill == 1);
    kit::ResetClipArea();
    return;
  }
  kit::SetDrawTarget(surface);
  kit::DrawBox(0, 0, w, h, colour, fill == 1);
  // The target must move off the surface before the surface is drawn as an image and deleted.
  kit::SetDrawTargetToBackBuffer();
  kit::DrawImage(button.x1, button.y1, surface, true);
  kit::DeleteImage(surface);
}

void DrawFilledButton(const ButtonRect& button, kit::Colour fill, const char* text) {
  const ColourChannels c = SplitColour(fill);
  FillButton(button, fill, 1);
  const kit::Colour label =
      c.r + c.g + c.b <= 350 ? kit::MakeColour(255, 255, 255) : kit::MakeColour(0, 0, 0);
  DrawButtonLabel(button, text, label);
}

void DrawTextCentredOnScreen(const char* text, std::int32_t y, kit::Colour colour) {
  int screenWidth = 0;
  kit::GetScreenSize(&screenWidth, nullptr);
  kit::DrawText(screenWidth / 2 - TextWidth(text) / 2, y, text, colour);
}

void DrawFormatCentred(std::int32_t centreX, std::int32_t y, kit::Colour colour, const char* format,
                       ...) {
  char buffer[152];
  va_list args;
  va_start(args, format);
  // Longer text is cut to fit with its terminator, and the width is measured on the cut text, so
  // what is shown stays centred.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  kit::DrawText(centreX - TextWidth(buffer) / 2, y, buffer, colour);
}

void FillVerticalGradient(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          kit::Colour top, kit::Colour bottom) {
  const ColourChannels t = SplitColour(top);
  const ColourChannels b = SplitColour(bottom);
  // Equal rows would make n zero and the divisions below fail, so this case draws a single line.
  if (y1 == y2) {
    kit::DrawLine(x1, y1, x2, y2, top);
    return;
  }
  const long long topY = y1 < y2 ? y1 : y2;
  // Widened before subtracting, so corners far apart cannot overflow 32 bits.
  const long long n = y1 < y2 ? static_cast<long long>(y2) - y1 : static_cast<long long>(y1) - y2;
  // Only the rows the draw target has are visited: a gradient millions of rows tall
  // costs no more than one the height of the screen.
  int targetHeight = kit::kScreenHeight;
  int targetWidth = 0;
  const int target = kit::GetDrawTarget();
  if (target >= 0) kit::GetImageSize(target, &targetWidth, &targetHeight);
  // On a target 200 rows high with topY = -50 and n = 300, i runs from 50 to 249, which is rows 0
  // to 199. A gradient wholly outside gives an empty range.
  const long long first = topY < 0 ? -topY : 0;
  const long long last = std::min(n, targetHeight - topY);
  for (long long i = first; i < last; ++i) {
    // Since i stops at n - 1, a channel going from 0 to 255 over 4 rows takes 0, 63, 127 and 191.
    const int r = t.r + static_cast<int>((static_cast<long long>(b.r - t.r) * i) / n);
    const int g = t.g + static_cast<int>((static_cast<long long>(b.g - t.g) * i) / n);
    const int bl = t.b + static_cast<int>((static_cast<long long>(b.b - t.b) * i) / n);
    const int y = static_cast<int>(topY + i);
    kit::DrawLine(x1, y, x2, y, kit::MakeColour(r, g, bl));
  }
}
