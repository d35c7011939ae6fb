/*
 * Builds two switches from fixed settings, turns mouse positions into hover and selection, and
 * paints the result. Updating writes only to the switch passed in and drawing only reads it, so a
 * click shows on screen once a draw follows the update. Hover is worked out afresh on each update,
 * while the selected value stays until a click on a half or a reset.
 */
#include "widgets/toggle_switch.h"

#include <cstdio>

#include "kit/text.h"

namespace {

int TextWidth(const char* text) { return kit::GetTextWidth(text, -1); }

ToggleSwitch MakeSwitch(const char* firstLabel, const char* secondLabel, int x, int y, int width,
                        int height, int fontSize) {
  ToggleSwitch toggle{};
  toggle.value = 0;
  toggle.hover = -1;
  toggle.fontSize = fontSize;
  // Bounded copies: a label longer than the field is cut, never overruns it.
  std::snprintf(toggle.firstLabel, sizeof toggle.firstLabel, "%s", firstLabel);
  // At most 47 bytes of the label are kept, as the last of the 48 holds the terminator.
  std::snprintf(toggle.secondLabel, sizeof toggle.secondLabel, "%s", secondLabel);
  toggle.x = x;
  toggle.y = y;
  toggle.width = width;
  toggle.height = height;
  return toggle;
}

ToggleSwitch InitialCountdownSwitch() { return MakeSwitch("ON", "OFF", 510, 1, 60, 18, 14); }
ToggleSwitch InitialFieldSideSwitch() {
  return MakeSwitch("Left Red", "Right Red", 120, 340, 400, 30, 24);
}

}  // namespace

ToggleSwitch countdownSwitch = InitialCountdownSwitch();
ToggleSwitch fieldSideSwitch = InitialFieldSideSwitch();

// Reuses the builders that initialise the globals, so start-up and reset states cannot drift
// apart. Any selection made since then is lost.
void ResetToggleSwitches() {
  countdownSwitch = InitialCountdownSwitch();
  fieldSideSwitch = InitialFieldSideSwitch();
}

int UpdateToggleSwitch(ToggleSwitch& toggle, int mouseX, int mouseY, int click) {
  const int half = toggle.width / 2;
  const int left = toggle.x;
  const int middle = toggle.x + half;
  const int right = toggle.x + toggle.width;
  // The comparisons are strict on both axes. For the countdown switch (x 510, width 60), columns
  // 511 to 539 are the left half and 541 to 569 the right; 540 clears the hover and leaves the
  // value alone.
  if (mouseY > toggle.y && mouseY < toggle.y + toggle.height) {
    if (mouseX > left && mouseX < middle) {
      toggle.hover = 1;
      if (click == 1) toggle.value = 1;
    } else if (mouseX > middle && mouseX < right) {
      toggle.hover = 0;
      if (click == 1) toggle.value = 0;
    } else {
      toggle.hover = -1;
    }
  } else {
    toggle.hover = -1;
  }
  // The flag goes back as passed, also when no half was under the mouse: callers copy
  // `value` whenever it is nonzero.
  return click;
}

void DrawToggleSwitch(const ToggleSwitch& toggle, kit::Colour selected, kit::Colour text,
                      kit::Colour background) {
  kit::BlendMode previousMode;
  int previousParam = 0;
  kit::GetBlendMode(&previousMode, &previousParam);
  // The background, selection and labels are painted without blending, whatever mode the caller
  // had set.
  kit::SetBlendMode(kit::BlendMode::kNone, 255);

  const int x = toggle.x;
  const int y = toggle.y;
  const int half = toggle.width / 2;
  const int bottom = y + toggle.height;
  kit::DrawBox(x, y, x + toggle.width, bottom, background, true);
  if (toggle.value == 1) {
    kit::DrawBox(x, y, x + half, bottom, selected, true);
  } else {
    kit::DrawBox(x + half, y, x + toggle.width, bottom, selected, true);
  }
  // Painted after the selection so that the divider covers its inner edge.
  kit::DrawBox(x + half - 2, y, x + half + 2, bottom, kit::MakeColour(140, 140, 140), true);

  const int previousSize = kit::GetFontSize();
  // Must come before the TextWidth calls below, which pass no size of their own.
  kit::SetFontSize(toggle.fontSize);
  const int labelY = y + toggle.height / 2 - toggle.fontSize / 2;
  // Centres each label on the quarter points: 525 and 555 for the countdown switch, less half the
  // text width.
  kit::DrawText(x + toggle.width / 4 - TextWidth(toggle.firstLabel) / 2, labelY, toggle.firstLabel,
                text);
  kit::DrawText(x + (3 * toggle.width) / 4 - TextWidth(toggle.secondLabel) / 2, labelY,
                toggle.secondLabel, text);
  kit::SetFontSize(previousSize);

  // Lighten rather than paint: the hovered half and the outline keep what is under them.
  kit::SetBlendMode(kit::BlendMode::kAdditive, 52);
  const kit::Colour hoverLight = kit::MakeColour(255, 255, 0);
  if (toggle.hover == 0) kit::DrawBox(x + half, y, x + toggle.width, bottom, hoverLight, true);
  if (toggle.hover == 1) kit::DrawBox(x, y, x + half, bottom, hoverLight, true);
  kit::DrawBox(x, y, x + toggle.width, bottom, kit::MakeColour(75, 75, 75), false);

  kit::SetBlendMode(previousMode, previousParam);
}
