// Keyboard and mouse.
#pragma once

#include <cstdint>

namespace kit {

// DirectInput keyboard scan codes.
namespace key {
inline constexpr int kEscape = 1;
inline constexpr int k1 = 2;
inline constexpr int k0 = 11;
inline constexpr int kMinus = 12;
inline constexpr int kBackspace = 14;
inline constexpr int kTab = 15;
inline constexpr int kQ = 16;
inline constexpr int kW = 17;
inline constexpr int kE = 18;
inline constexpr int kR = 19;
inline constexpr int kT = 20;
inline constexpr int kY = 21;
inline constexpr int kU = 22;
inline constexpr int kI = 23;
inline constexpr int kO = 24;
inline constexpr int kP = 25;
inline constexpr int kEnter = 28;
inline constexpr int kLeftControl = 29;
inline constexpr int kA = 30;
inline constexpr int kS = 31;
inline constexpr int kD = 32;
inline constexpr int kF = 33;
inline constexpr int kG = 34;
inline constexpr int kH = 35;
inline constexpr int kJ = 36;
inline constexpr int kK = 37;
inline constexpr int kL = 38;
inline constexpr int kLeftShift = 42;
inline constexpr int kZ = 44;
inline constexpr int kX = 45;
inline constexpr int kC = 46;
inline constexpr int kV = 47;
inline constexpr int kB = 48;
inline constexpr int kN = 49;
inline constexpr int kM = 50;
inline constexpr int kPeriod = 52;
inline constexpr int kRightShift = 54;
inline constexpr int kSpace = 57;
inline constexpr int kF1 = 59;
inline constexpr int kNumpadEnter = 156;
inline constexpr int kHome = 199;
inline constexpr int kUp = 200;
inline constexpr int kLeft = 203;
inline constexpr int kRight = 205;
inline constexpr int kEnd = 207;
inline constexpr int kDown = 208;
inline constexpr int kDelete = 211;
}  // namespace key

// Fills 256 bytes: 1 = down (or pressed since the last reading in this frame, so a
// press shorter than a frame is not lost), 0 = up, indexed by scan code. A frame begins
// with ProcessMessages(): a press nobody read in its own frame is gone (one made while
// a dialog waited does not act after it). Read also while a text-entry field is active;
// while an input method composes there, the keys it uses (Enter, Esc, Backspace, Delete,
// arrows, Home, End) are its own and not reported down.
void GetKeyStates(std::uint8_t states[256]);

inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseMiddle = 4;
// Bit mask of the mouse buttons that are down, or were pressed since the last reading in
// this frame (so a tap shorter than a frame, as touchpads send, is not lost).
int GetMouseButtons();
// Cursor position in 640x480 back-buffer coordinates (outside 0..639/0..479 on the
// letterbox bars).
void GetMousePosition(int* x, int* y);
void SetMousePosition(int x, int y);
// Whole wheel notches since the last reading (positive: away from the user); the
// reading is reset and a remainder below one notch kept. Turns in a frame without a
// reading are dropped when the next frame begins.
int TakeWheelNotches();

}  // namespace kit
