// Small drawing jobs shared by the scenes and widgets. They keep no state; every text
// goes out in the kit's default font with its top-left at the computed point.
#pragma once

#include <cstdint>

#include "kit/draw.h"
#include "widgets/button_rect.h"

struct ColourChannels {
  int r, g, b;
};
// Splits a kit colour value into 0-255 channels with the display colour format.
ColourChannels SplitColour(kit::Colour colour);

// 1 when x1 < x < x2 and y1 < y < y2 (a point on an edge is outside), else 0.
int IsInsideButton(const ButtonRect& button, std::int32_t x, std::int32_t y);
// The text centred in the button at the button's font size; the font size is put back.
void DrawButtonLabel(const ButtonRect& button, const char* text, kit::Colour colour);
// The button's box, filled (fill 1) or as a one-pixel outline (fill 0), drawn through
// an off-screen surface. Leaves the back buffer as the draw target.
void FillButton(const ButtonRect& button, kit::Colour colour, int fill);
// A filled button with a label that contrasts with the fill: white up to r+g+b = 350,
// black from 351.
void DrawFilledButton(const ButtonRect& button, kit::Colour fill, const char* text);
// The text centred on the screen's width at the current font size.
void DrawTextCentredOnScreen(const char* text, std::int32_t y, kit::Colour colour);
// printf-formatted text (at most 151 bytes) centred on centreX.
void DrawFormatCentred(std::int32_t centreX, std::int32_t y, kit::Colour colour, const char* format,
                       ...) __attribute__((format(printf, 4, 5)));
// One line per pixel row from the top colour (smaller y) toward the bottom colour;
// the bottom colour itself is reached only when the two are equal.
void FillVerticalGradient(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          kit::Colour top, kit::Colour bottom);
