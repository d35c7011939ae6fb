// Single-line text-entry fields.
//
// The active field takes typed text (UTF-8 from the window system, converted to CP932;
// characters CP932 cannot hold are dropped), Backspace, Delete, Left, Right, Home, End,
// Enter and Esc. It never holds more than its maximum bytes and never splits a
// two-byte character.
//
// Choices the kit makes:
// - A field stays active after Enter or Esc; it only ignores keys until it is made
//   active again.
// - Typed text (a key's character, an input method's commit) that does not fit is cut
//   after the last whole character that fits (a later, shorter typing may still fit);
//   characters the flags refuse and control characters are left out.
// - Text input, and with it the input method, is on only while a field is edited: the
//   active field, typing, drawn on the back buffer in the frame presented. What the
//   input method composes is drawn at the cursor, underlined, with its own cursor; the
//   keys it uses meanwhile (Enter, Esc, Backspace, Delete, arrows, Home, End) reach
//   neither the field nor the key state. Any end of the edit drops an uncommitted
//   composition.
// - The cursor is drawn whether or not the field is the active one.
#pragma once

namespace kit {

inline constexpr int kFieldTyping = 0;
inline constexpr int kFieldEntered = 1;
inline constexpr int kFieldCancelled = 2;
inline constexpr int kFieldBadHandle = -1;

struct TextFieldOptions {
  bool escCancels = true;
  bool singleByteOnly = false;
  bool digitsOnly = false;  // digits, a '-' as first character and one '.'
};

int MakeTextField(int maxBytes, TextFieldOptions options);
void DeleteTextField(int handle);
// Gives the field the keyboard and clears its finished and cancelled state. -1 makes
// no field active.
void SetActiveTextField(int handle);
int GetActiveTextField();
// Sets the text (cut at the maximum bytes, never inside a two-byte character) and puts
// the cursor at its end.
void SetTextFieldText(int handle, const char* text);
void SetTextFieldNumber(int handle, int value);
// kFieldTyping, kFieldEntered, kFieldCancelled, or kFieldBadHandle.
int GetTextFieldState(int handle);
// Copies the text, zero-terminated, cut to fit bufferSize. Returns 0, -1 on a bad handle.
int GetTextFieldText(int handle, char* buffer, int bufferSize);
// Reads the text as a number: a text with '.' is a decimal fraction truncated toward
// zero; otherwise skip to the first digit or '-', a '-' negates, the digits that
// follow make the value. No digit and no '-' gives -1; a lone '-' gives 0.
int GetTextFieldNumber(int handle);
// Parses text by the same rule.
int ParseFieldNumber(const char* text);
// Draws the text in the default font, white, with a steady 2-pixel cursor as tall as
// the font.
void DrawTextField(int x, int y, int handle);

}  // namespace kit
