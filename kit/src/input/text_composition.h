// Inside the kit: the input method's session with the text-entry field being edited.
//
// Text input (and with it the input method) is on only while a field is edited: the
// active field, still typing, drawn on the back buffer in the frame just presented.
// Outside such a frame every key reaches the key state whatever mode the input method is
// in. Each present decides (UpdateTextInput); the backend is told only of changes.
//
// A session belongs to one field. It ends when that field stops being edited (Enter,
// Esc, another field made active, a frame that does not draw it: a dialog, the start
// countdown, another scene) or when the window loses the focus. What was composed and not
// committed is then dropped, on every platform: a commit that the input method still
// sends for it afterwards (IBus engines commit on reset) is recognised and dropped too,
// so that nothing composed for one field lands in another.
//
// While a composition is pending, the keys the input method uses (Enter, Esc, Backspace,
// Delete, the arrows, Home, End) are its own: they reach neither the field nor the key
// state. Their releases still count.
#pragma once

#include <cstddef>
#include <string>

#include "core/backend.h"

namespace kit::detail {

// What the input method is composing, for the field that owns the session.
struct Composition {
  std::string cp932;               // characters CP932 cannot hold are left out
  std::size_t cursor = 0;          // byte offset in cp932 where the input method's cursor is
  std::size_t selectionStart = 0;  // the clause being converted, if any (bytes)
  std::size_t selectionLength = 0;
};

// From the backends: the composition changed (empty: it ended). `cursor` and
// `selectionLength` count characters as the window system does (-1: not given).
void OnCompositionChanged(const std::string& utf8, int cursor, int selectionLength);
// The window lost the keyboard focus: the session ends.
void OnFocusLost();
// Text typed or committed: false when it is the late commit of a composition that was
// dropped, which must not land anywhere.
bool AcceptTypedText(const std::string& utf8);
// A key was pressed: a late commit, which comes at once, can no longer be told apart
// from typing.
void NoteKeyPressed();
// Whether a key press belongs to the input method (a composition is pending).
bool InputMethodOwnsKey(int scanCode);

// From text fields: `handle` was drawn with the composition's place at (x, y), size h
// (640x480 picture coordinates) and its width w.
void NoteFieldDrawn(int handle, const TextInputRect& where);
// The composition to show in `handle`, or nullptr.
const Composition* CompositionFor(int handle);

// At each present: turns text input on or off and gives the rectangle.
void UpdateTextInput();
// The kit's reset: no session, text input taken as off (the window goes with it).
void ResetTextInput();

}  // namespace kit::detail
