// A two-way switch: a box split into two labelled halves; the selected half is filled,
// the hovered half lightened, a click on a half selects it.
#pragma once

#include <cstdint>

#include "kit/draw.h"

struct ToggleSwitch {
  std::uint8_t value;  // 1: the first (left) option; 0: the second (right) one
  std::int32_t hover;  // 1 left half, 0 right half, -1 neither
  std::int32_t fontSize;
  char firstLabel[48];
  char secondLabel[48];
  std::int32_t x, y, width, height;
};

// "ON"/"OFF" on the timer screen; "Left Red"/"Right Red" on the settings screen.
extern ToggleSwitch countdownSwitch;
extern ToggleSwitch fieldSideSwitch;
// Both switches as at program start (their labels, geometry, value 0, hover -1).
void ResetToggleSwitches();

// Sets `hover` from the mouse; a click flag of exactly 1 selects the half under the
// mouse (the column x + width/2 and the box's edges belong to neither). Returns the
// click flag as passed.
int UpdateToggleSwitch(ToggleSwitch& toggle, int mouseX, int mouseY, int click);
// Draws the switch; leaves the blend mode and the default font size as they were.
void DrawToggleSwitch(const ToggleSwitch& toggle, kit::Colour selected, kit::Colour text,
                      kit::Colour background);
