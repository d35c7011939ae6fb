/*
 * Translates one key at a time with no state: contiguous runs of SDL codes go through a table or
 * an offset, and the remaining keys through a switch. Results lie between 0 and 220, so they fit
 * the 256-entry key arrays. OnKeyDown and OnKeyUp ignore 0, so an unmapped key passed to them
 * changes nothing.
 */
#include "input/scancodes.h"

namespace kit::detail {

// SDL scan codes name physical positions, so the result does not depend on the keyboard layout:
// the key right of Tab gives 16 whether it is labelled Q or A.
int ScanCodeFromSdl(SDL_Scancode code) {
  // Letters a..z in SDL order, with their DirectInput codes.
  static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // The range check keeps the index within 0..25; C, for example, is index 2 and gives 46.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return kLetters[code - SDL_SCANCODE_A];
  // 1..9 then 0 are DirectInput 2..11, in the same order as SDL's.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return 2 + (code - SDL_SCANCODE_1);
  // The run stops at F10 (59 + 9 = 68): going on would give F11 69, which is Num Lock's code, so
  // F11 and F12 have their own cases below.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) return 59 + (code - SDL_SCANCODE_F1);
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
      return 1;
    case SDL_SCANCODE_MINUS:
      return 12;
    case SDL_SCANCODE_EQUALS:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return 14;
    case SDL_SCANCODE_TAB:
      return 15;
    case SDL_SCANCODE_LEFTBRACKET:
      return 26;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 27;
    case SDL_SCANCODE_RETURN:
      return 28;
    case SDL_SCANCODE_LCTRL:
      return 29;
    case SDL_SCANCODE_SEMICOLON:
      return 39;
    case SDL_SCANCODE_APOSTROPHE:
      return 40;
    case SDL_SCANCODE_GRAVE:
      return 41;
    case SDL_SCANCODE_LSHIFT:
      return 42;
    case SDL_SCANCODE_BACKSLASH:
      return 43;
    case SDL_SCANCODE_COMMA:
      return 51;
    case SDL_SCANCODE_PERIOD:
      return 52;
    case SDL_SCANCODE_SLASH:
      return 53;
    case SDL_SCANCODE_RSHIFT:
      return 54;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 55;
    case SDL_SCANCODE_LALT:
      return 56;
    case SDL_SCANCODE_SPACE:
      return 57;
    case SDL_SCANCODE_CAPSLOCK:
      return 58;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 69;
    case SDL_SCANCODE_SCROLLLOCK:
      return 70;
    // DirectInput numbers the numpad by rows from the top, SDL by digit, so no single offset fits.
    case SDL_SCANCODE_KP_7:
      return 71;
    case SDL_SCANCODE_KP_8:
      return 72;
    case SDL_SCANCODE_KP_9:
      return 73;
    case SDL_SCANCODE_KP_MINUS:
      return 74;
    case SDL_SCANCODE_KP_4:
      return 75;
    case SDL_SCANCODE_KP_5:
      return 76;
    case SDL_SCANCODE_KP_6:
      return 77;
    case SDL_SCANCODE_KP_PLUS:
      return 78;
    case SDL_SCANCODE_KP_1:
      return 79;
    case SDL_SCANCODE_KP_2:
      return 80;
    case SDL_SCANCODE_KP_3:
      return 81;
    case SDL_SCANCODE_KP_0:
      return 82;
    case SDL_SCANCODE_KP_PERIOD:
      return 83;
    case SDL_SCANCODE_F11:
      return 87;
    case SDL_SCANCODE_F12:
      return 88;
    // Several codes from here on are a base key's code plus 128, which keeps the twins apart:
    // Enter 28 and numpad Enter 156, numpad 8 at 72 and Up at 200.
    case SDL_SCANCODE_KP_ENTER:
      return 156;
    case SDL_SCANCODE_RCTRL:
      return 157;
    case SDL_SCANCODE_KP_DIVIDE:
      return 181;
    case SDL_SCANCODE_RALT:
      return 184;
    case SDL_SCANCODE_PAUSE:
      return 197;
    case SDL_SCANCODE_HOME:
      return 199;
    case SDL_SCANCODE_UP:
      return 200;
    case SDL_SCANCODE_PAGEUP:
      return 201;
    case SDL_SCANCODE_LEFT:
      return 203;
    case SDL_SCANCODE_RIGHT:
      return 205;
    case SDL_SCANCODE_END:
      return 207;
    case SDL_SCANCODE_DOWN:
      return 208;
    case SDL_SCANCODE_PAGEDOWN:
      return 209;
    case SDL_SCANCODE_INSERT:
      return 210;
    case SDL_SCANCODE_DELETE:
      return 211;
    case SDL_SCANCODE_LGUI:
      return 219;
    case SDL_SCANCODE_RGUI:
      return 220;
    default:
      return 0;
  }
}

}  // namespace kit::detail
