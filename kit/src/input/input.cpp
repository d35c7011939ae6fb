// Keyboard and mouse state as the backends report it.
#include "kit/input.h"

#include <cstring>

#include "core/backend.h"
#include "files/encoding.h"
#include "input/input_state.h"
#include "input/text_composition.h"

namespace kit::detail {

InputState& Input() {
  static InputState state;
  return state;
}

void OnKeyDown(int scanCode, bool repeat) {
  if (scanCode <= 0 || scanCode > 255) return;
  // Confirming, cancelling or editing a composition is the input method's business, not
  // the field's nor the screen's.
  if (InputMethodOwnsKey(scanCode)) return;
  NoteKeyPressed();
  if (!repeat) {
    Input().keys[scanCode] = 1;
    Input().latchedKeys[scanCode] = 1;
  }
  TextFieldKey(scanCode);
}

void OnKeyUp(int scanCode) {
  if (scanCode <= 0 || scanCode > 255) return;
  Input().keys[scanCode] = 0;
}

void OnTextTyped(const std::string& utf8) {
  if (!AcceptTypedText(utf8)) return;
  std::string cp932 = Utf8ToCp932(utf8);
  if (!cp932.empty()) TextFieldTyped(cp932);
}

void OnMouseDown(int mask) {
  Input().mouseButtons |= mask;
  Input().latchedButtons |= mask;
}

void OnMouseUp(int mask) { Input().mouseButtons &= ~mask; }

void ResetInput() {
  InputState& s = Input();
  s.keys.fill(0);
  s.latchedKeys.fill(0);
  s.mouseButtons = 0;
  s.latchedButtons = 0;
  s.mouseX = s.mouseY = 0;
  s.wheelEighths = 0;
  s.wheelTaken = false;
}

void BeginInputFrame() {
  InputState& s = Input();
  s.latchedKeys.fill(0);
  s.latchedButtons = 0;
  // The remainder below a notch stays while the wheel is read every frame.
  if (!s.wheelTaken) s.wheelEighths = 0;
  s.wheelTaken = false;
}

}  // namespace kit::detail

namespace kit {

void GetKeyStates(std::uint8_t states[256]) {
  detail::InputState& s = detail::Input();
  for (int k = 0; k < 256; ++k) states[k] = s.keys[k] | s.latchedKeys[k];
  s.latchedKeys.fill(0);
}

int GetMouseButtons() {
  detail::InputState& s = detail::Input();
  const int buttons = s.mouseButtons | s.latchedButtons;
  s.latchedButtons = 0;
  return buttons;
}

void GetMousePosition(int* x, int* y) {
  if (x) *x = detail::Input().mouseX;
  if (y) *y = detail::Input().mouseY;
}

void SetMousePosition(int x, int y) {
  detail::Input().mouseX = x;
  detail::Input().mouseY = y;
  if (IsStarted()) detail::ActiveBackend().WarpMouse(x, y);
}

int TakeWheelNotches() {
  detail::Input().wheelTaken = true;
  int& eighths = detail::Input().wheelEighths;
  int notches = eighths / 8;  // toward zero: the remainder keeps its sign
  eighths -= notches * 8;
  return notches;
}

}  // namespace kit
