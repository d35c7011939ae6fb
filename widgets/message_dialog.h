// The in-game modal dialog: a 480x200 panel over the darkened picture, with a caption,
// a message and one or two buttons, running its own frame loop until answered.
//
// Choices made here:
// - When the window is closed while the dialog waits, it returns kDialogClosed (2, as
//   a Windows message box that was cancelled): no caller acts on it, and the program
//   ends right after.
// - When the panel surface cannot be made, the panel is drawn straight onto the back
//   buffer instead, so the question is still shown and can be answered.
// - A kind other than 0 or 4 returns -1 at once: the screen is not darkened, the
//   cursor not moved and nothing presented.
#pragma once

inline constexpr int kDialogOk = 0;     // one button "了解", answered kDialogAnswerOk
inline constexpr int kDialogYesNo = 4;  // "はい" (kDialogAnswerYes), "いいえ" (kDialogAnswerNo)
inline constexpr int kDialogAnswerOk = 1;
inline constexpr int kDialogAnswerYes = 6;
inline constexpr int kDialogAnswerNo = 7;
inline constexpr int kDialogClosed = 2;

// message at font size 20, caption at 24 (CP932). Leaves: the cursor moved to
// (320, 312) at the start, the default font size 20, the last presented frame black,
// the blend mode as before the call.
int ShowMessageDialog(const char* message, const char* caption, int kind);
