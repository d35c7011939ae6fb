// The input method's session with the field being edited (text_composition.h).
#include "input/text_composition.h"

#include <algorithm>
#include <climits>

#include "files/encoding.h"
#include "kit/input.h"
#include "kit/text_field.h"

namespace kit::detail {
namespace {

struct Session {
  bool on = false;  // text input is on (as last told to the backend)
  int owner = -1;   // the field the session belongs to
  TextInputRect where;
  Composition composition;
  std::string composedUtf8;  // the composition as the input method gave it
  // The field drawn in the frame being made, and where.
  int drawn = -1;
  TextInputRect drawnWhere;
  // A dropped composition (UTF-8) whose commit may still arrive.
  std::string lateCommit;
};

Session& Ime() {
  static Session state;
  return state;
}

// The first `chars` characters of UTF-8 text (all of it when chars is out of range).
std::string Utf8Prefix(const std::string& utf8, int chars) {
  if (chars < 0) return utf8;
  std::size_t i = 0;
  for (int n = 0; i < utf8.size() && n < chars; ++n) {
    ++i;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return utf8.substr(0, i);
}

// Ends the session: what was composed and not committed is dropped.
void EndSession() {
  Session& s = Ime();
  s.lateCommit = s.composedUtf8;
  s.composition = {};
  s.composedUtf8.clear();
  s.owner = -1;
}

void TurnOff() {
  Session& s = Ime();
  if (!s.on) return;
  s.on = false;
  ActiveBackend().SetTextInput(false, {});
}

bool IsComposing() {
  const Session& s = Ime();
  // Also a composition of characters CP932 cannot hold: its keys are the input method's.
  return s.on && !s.composedUtf8.empty();
}

}  // namespace

void OnCompositionChanged(const std::string& utf8, int cursor, int selectionLength) {
  Session& s = Ime();
  // Only a session's own composition counts (a platform may still report one after
  // text input was turned off).
  if (!s.on) return;
  if (!utf8.empty()) s.lateCommit.clear();
  Composition c;
  c.cp932 = Utf8ToCp932(utf8);
  // Without a cursor the input method's cursor is at the end of the composition.
  c.cursor = cursor < 0 ? c.cp932.size() : Utf8ToCp932(Utf8Prefix(utf8, cursor)).size();
  if (selectionLength > 0 && cursor >= 0) {
    c.selectionStart = c.cursor;
    const int end = static_cast<int>(
        std::min<long long>(INT_MAX, static_cast<long long>(cursor) + selectionLength));
    c.selectionLength = Utf8ToCp932(Utf8Prefix(utf8, end)).size() - c.cursor;
  }
  s.composition = std::move(c);
  s.composedUtf8 = utf8;
}

void OnFocusLost() {
  Session& s = Ime();
  if (!s.on) return;
  EndSession();
  TurnOff();
}

bool AcceptTypedText(const std::string& utf8) {
  Session& s = Ime();
  if (s.lateCommit.empty() || utf8.empty()) return true;
  // Window systems hand a long commit over in pieces.
  if (s.lateCommit.compare(0, utf8.size(), utf8) == 0) {
    s.lateCommit.erase(0, utf8.size());
    return false;
  }
  s.lateCommit.clear();
  return true;
}

void NoteKeyPressed() { Ime().lateCommit.clear(); }

bool InputMethodOwnsKey(int scanCode) {
  if (!IsComposing()) return false;
  switch (scanCode) {
    case key::kEnter:
    case key::kNumpadEnter:
    case key::kEscape:
    case key::kBackspace:
    case key::kDelete:
    case key::kLeft:
    case key::kRight:
    case key::kUp:
    case key::kDown:
    case key::kHome:
    case key::kEnd:
      return true;
    default:
      return false;
  }
}

void NoteFieldDrawn(int handle, const TextInputRect& where) {
  Session& s = Ime();
  s.drawn = handle;
  s.drawnWhere = where;
}

const Composition* CompositionFor(int handle) {
  const Session& s = Ime();
  if (!IsComposing() || s.owner != handle) return nullptr;
  return &s.composition;
}

void UpdateTextInput() {
  Session& s = Ime();
  const int field = s.drawn;
  const TextInputRect where = s.drawnWhere;
  s.drawn = -1;
  const bool edited =
      field >= 0 && field == GetActiveTextField() && GetTextFieldState(field) == kFieldTyping;
  if (s.on && (!edited || field != s.owner)) {
    EndSession();
    TurnOff();
  }
  if (!edited) return;
  if (!s.on) {
    s.on = true;
    s.owner = field;
    s.where = where;
    ActiveBackend().SetTextInput(true, where);
  } else if (!(s.where == where)) {
    s.where = where;
    ActiveBackend().SetTextInput(true, where);
  }
}

void ResetTextInput() { Ime() = Session{}; }

}  // namespace kit::detail
