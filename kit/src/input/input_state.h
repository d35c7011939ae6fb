// Inside the kit: input as the backends report it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kit::detail {

struct InputState {
  std::array<std::uint8_t, 256> keys{};
  // Keys pressed since the last reading: a press shorter than a frame still counts.
  std::array<std::uint8_t, 256> latchedKeys{};
  int mouseButtons = 0;
  // Buttons pressed since the last reading: a tap shorter than a frame still counts.
  int latchedButtons = 0;
  int mouseX = 0, mouseY = 0;
  int wheelEighths = 0;     // wheel in 1/8 notches, so remainders survive a reading
  bool wheelTaken = false;  // read since the frame began
};

InputState& Input();

// Events the backends feed in; key presses also go to the active text-entry field.
void OnKeyDown(int scanCode, bool repeat);
void OnKeyUp(int scanCode);
void OnTextTyped(const std::string& utf8);
void OnMouseDown(int mask);
void OnMouseUp(int mask);
void ResetInput();
// A new frame begins (before its events are pumped): presses and wheel turns of the
// frame before, unread there, are dropped, so that those made while a nested loop (a
// dialog, the start countdown) ran do not act on the screen after it.
void BeginInputFrame();

// Text-entry field hooks (text_field.cpp).
void TextFieldKey(int scanCode);
void TextFieldTyped(const std::string& cp932);
void ReleaseAllTextFields();

}  // namespace kit::detail
