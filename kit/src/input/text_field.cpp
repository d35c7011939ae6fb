// Single-line text-entry fields: CP932 text edited a whole character at a time.
//
// The choices this file makes are listed in kit/text_field.h.
#include "kit/text_field.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/handle_table.h"
#include "core/live_handles.h"
#include "draw/canvas.h"
#include "draw/draw_record.h"
#include "files/encoding.h"
#include "input/input_state.h"
#include "input/text_composition.h"
#include "kit/input.h"
#include "kit/text.h"

namespace kit {
namespace {

struct Field {
  int maxBytes;
  TextFieldOptions options;
  std::string text;   // CP932
  size_t cursor = 0;  // byte offset, always at a character boundary
  int state = kFieldTyping;
};

struct FieldState {
  detail::HandleTable<Field> fields;
  int active = -1;
};

FieldState& Fields() {
  static FieldState state;
  return state;
}

Field* Find(int handle) { return Fields().fields.Find(handle); }

// Byte length of the character starting at s[i] (a lead byte with no trail counts as one).
size_t CharLength(const std::string& s, size_t i) {
  return detail::IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The longest prefix of text, at most maxBytes long, that ends on a character boundary.
// A lead byte that ends the text is half a character and is left out.
size_t FittingPrefix(const std::string& text, size_t maxBytes) {
  size_t i = 0;
  while (i < text.size()) {
    size_t len = CharLength(text, i);
    bool halfCharacter = len == 1 && detail::IsCp932LeadByte(static_cast<unsigned char>(text[i]));
    if (i + len > maxBytes || halfCharacter) break;
    i += len;
  }
  return i;
}

size_t PreviousBoundary(const std::string& s, size_t pos) {
  size_t i = 0, prev = 0;
  while (i < pos && i < s.size()) {
    prev = i;
    i += CharLength(s, i);
  }
  return prev;
}

bool DigitsRuleHolds(const std::string& s) {
  int dots = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '-' && i == 0) continue;
    if (c == '.' && ++dots == 1) continue;
    return false;
  }
  return true;
}

// Inserts one character at the cursor. False when it does not fit in the byte limit;
// characters the field's flags refuse are left out (true).
bool Insert(Field& f, const std::string& ch) {
  if (f.text.size() + ch.size() > static_cast<size_t>(f.maxBytes)) return false;
  if (ch.size() == 2 && (f.options.singleByteOnly || f.options.digitsOnly)) return true;
  std::string candidate = f.text;
  candidate.insert(f.cursor, ch);
  if (f.options.digitsOnly && !DigitsRuleHolds(candidate)) return true;
  f.text = std::move(candidate);
  f.cursor += ch.size();
  return true;
}

bool IsValidSingle(unsigned char b) { return (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF); }

}  // namespace

int MakeTextField(int maxBytes, TextFieldOptions options) {
  if (maxBytes < 0) return -1;
  return Fields().fields.Add(Field{maxBytes, options});
}

void DeleteTextField(int handle) {
  FieldState& all = Fields();
  if (all.fields.Remove(handle) && all.active == handle) all.active = -1;
}

void SetActiveTextField(int handle) {
  FieldState& all = Fields();
  Field* f = Find(handle);
  if (!f) {
    all.active = -1;
    return;
  }
  all.active = handle;
  f->state = kFieldTyping;
}

int GetActiveTextField() { return Fields().active; }

void SetTextFieldText(int handle, const char* text) {
  Field* f = Find(handle);
  if (!f) return;
  std::string s = text ? text : "";
  s.resize(FittingPrefix(s, static_cast<size_t>(f->maxBytes)));
  f->text = std::move(s);
  f->cursor = f->text.size();
}

void SetTextFieldNumber(int handle, int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  SetTextFieldText(handle, buffer);
}

int GetTextFieldState(int handle) {
  Field* f = Find(handle);
  return f ? f->state : kFieldBadHandle;
}

int GetTextFieldText(int handle, char* buffer, int bufferSize) {
  Field* f = Find(handle);
  if (!f || !buffer || bufferSize <= 0) return -1;
  size_t n = FittingPrefix(f->text, static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, f->text.data(), n);
  buffer[n] = '\0';
  return 0;
}

int GetTextFieldNumber(int handle) {
  Field* f = Find(handle);
  if (!f) return -1;
  return ParseFieldNumber(f->text.c_str());
}

int ParseFieldNumber(const char* text) {
  if (!text) return -1;
  if (std::strchr(text, '.')) {
    double v = std::strtod(text, nullptr);
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
  }
  const char* p = text;
  while (*p && *p != '-' && !(*p >= '0' && *p <= '9')) ++p;
  if (!*p) return -1;
  bool negative = *p == '-';
  if (negative) ++p;
  // Long digit runs saturate rather than overflow.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > limit) value = limit;
  }
  return static_cast<int>(negative ? -value : value);
}

namespace {

// A white bar covering x1 <= x < x2, top <= y < bottom: the cursor, or the underline of a
// composition.
void DrawBar(long long x1, long long x2, long long top, long long bottom) {
  constexpr Colour kWhite = 0xFFFFFF;
  const detail::SpanWriter out;
  for (long long row = std::max<long long>(top, out.Clip().y1);
       row < std::min<long long>(bottom, out.Clip().y2); ++row) {
    out.Span(x1, x2, row, kWhite);
  }
}

void RecordBar(long long x1, long long x2, long long top, long long bottom) {
  if (detail::RecordOnDrawTarget(
          detail::CallKey(detail::kTextFieldBarCall).Add(x1).Add(x2).Add(top).Add(bottom),
          [=] { DrawBar(x1, x2, top, bottom); })) {
    return;
  }
  DrawBar(x1, x2, top, bottom);
}

int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

void DrawTextField(int x, int y, int handle) {
  Field* f = Find(handle);
  if (!f) return;
  constexpr Colour kWhite = 0xFFFFFF;
  // What the input method is composing shows at the cursor, underlined (the converted
  // clause twice as thick), with the input method's cursor in it.
  const detail::Composition* composing = detail::CompositionFor(handle);
  std::string shown = f->text;
  size_t caret = f->cursor;
  if (composing != nullptr) {
    shown.insert(f->cursor, composing->cp932);
    caret = f->cursor + composing->cursor;
  }
  DrawText(x, y, shown.c_str(), kWhite);
  // 64-bit: a field drawn near the edge of the int range puts its cursor past it.
  const auto penAt = [&](size_t bytes) {
    return static_cast<long long>(x) + GetTextWidth(shown.c_str(), static_cast<int>(bytes));
  };
  const long long top = y;
  const long long bottom = top + GetFontSize();
  const long long composedFrom = penAt(f->cursor);
  long long composedTo = composedFrom;
  if (composing != nullptr) {
    composedTo = penAt(f->cursor + composing->cp932.size());
    RecordBar(composedFrom, composedTo, bottom - 1, bottom);
    if (composing->selectionLength > 0) {
      const size_t from = f->cursor + composing->selectionStart;
      RecordBar(penAt(from), penAt(from + composing->selectionLength), bottom - 2, bottom);
    }
  }
  const long long cx = penAt(caret);
  RecordBar(cx, cx + 2, top, bottom);
  // The input method keeps its windows off the text being composed (at the cursor
  // when nothing is).
  if (detail::TargetIsBackBuffer()) {
    detail::NoteFieldDrawn(
        handle, {ClampToInt(composedFrom), y,
                 ClampToInt(std::max<long long>(composedTo - composedFrom, 2)), GetFontSize()});
  }
}

}  // namespace kit

namespace kit::detail {

int LiveTextFieldCount() { return static_cast<int>(Fields().fields.size()); }
void SetNextTextFieldHandleForTest(int handle) { Fields().fields.SetNextForTest(handle); }

void TextFieldKey(int scanCode) {
  FieldState& all = Fields();
  Field* f = Find(all.active);
  if (!f || f->state != kFieldTyping) return;
  switch (scanCode) {
    case key::kEnter:
    case key::kNumpadEnter:
      f->state = kFieldEntered;
      break;
    case key::kEscape:
      if (f->options.escCancels) f->state = kFieldCancelled;
      break;
    case key::kBackspace:
      if (f->cursor > 0) {
        size_t start = PreviousBoundary(f->text, f->cursor);
        f->text.erase(start, f->cursor - start);
        f->cursor = start;
      }
      break;
    case key::kDelete:
      if (f->cursor < f->text.size()) f->text.erase(f->cursor, CharLength(f->text, f->cursor));
      break;
    case key::kLeft:
      if (f->cursor > 0) f->cursor = PreviousBoundary(f->text, f->cursor);
      break;
    case key::kRight:
      if (f->cursor < f->text.size()) f->cursor += CharLength(f->text, f->cursor);
      break;
    case key::kHome:
      f->cursor = 0;
      break;
    case key::kEnd:
      f->cursor = f->text.size();
      break;
    default:
      break;
  }
}

void TextFieldTyped(const std::string& cp932) {
  FieldState& all = Fields();
  Field* f = Find(all.active);
  if (!f || f->state != kFieldTyping) return;
  // One typing (a key's character, an input method's commit) is cut where it stops
  // fitting: what follows would otherwise close up round a character left out.
  size_t i = 0;
  while (i < cp932.size()) {
    unsigned char b = static_cast<unsigned char>(cp932[i]);
    if (IsCp932LeadByte(b)) {
      if (i + 1 >= cp932.size()) break;  // a lone lead byte is no character
      if (!Insert(*f, cp932.substr(i, 2))) break;
      i += 2;
    } else {
      if (IsValidSingle(b) && !Insert(*f, std::string(1, static_cast<char>(b)))) break;
      ++i;
    }
  }
}

void ReleaseAllTextFields() {
  FieldState& all = Fields();
  all.fields.Clear();
  all.active = -1;
}

}  // namespace kit::detail
