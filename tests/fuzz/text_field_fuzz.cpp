// Text-entry fields driven by any sequence of typed text (UTF-8 from the window system,
// some of it made from CP932 bytes), editing keys, activation, set texts and numbers,
// with several fields alive. After every step each field must hold no more than its
// limit, end on a whole character, come out terminated (also into short buffers, cut at
// a character), and read as the number its text says; typed text never brings control
// characters, two-byte characters into a single-byte field, or a broken number; a step
// changes no field but the active one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "fuzz_support.h"
#include "input/input_state.h"
#include "kit/input.h"
#include "kit/text_field.h"

namespace {

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
bool IsPrintableSingle(unsigned char b) {
  return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

// Bytes of the input, taken in order; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text(std::size_t most) {
    std::string s;
    for (std::size_t n = Next() % (most + 1); n > 0 && !Empty(); --n) {
      s += static_cast<char>(Next());
    }
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Field {
  int handle;
  int maxBytes;
  kit::TextFieldOptions options;
  bool onlyTyped = true;  // its text came from typing alone (no set text or number)
};

constexpr int kBuffer = 1024;

std::string TextOf(int handle) {
  char buffer[kBuffer];
  std::memset(buffer, 0x7F, sizeof buffer);
  FUZZ_CHECK(kit::GetTextFieldText(handle, buffer, kBuffer) == 0);
  const std::size_t length = strnlen(buffer, sizeof buffer);
  FUZZ_CHECK(length < sizeof buffer);
  return std::string(buffer, length);
}

// The length of the longest start of `text` within `most` bytes that ends on a
// character boundary.
std::size_t WholeCharacters(const std::string& text, std::size_t most) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t next = at + (IsLead(static_cast<unsigned char>(text[at])) ? 2 : 1);
    if (next > most) break;
    at = next;
  }
  return at;
}

bool DigitsRuleHolds(const std::string& s) {
  int dots = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') continue;
    if (s[i] == '-' && i == 0) continue;
    if (s[i] == '.' && ++dots == 1) continue;
    return false;
  }
  return true;
}

void CheckField(const Field& f) {
  const std::string text = TextOf(f.handle);
  FUZZ_CHECK(static_cast<int>(text.size()) <= f.maxBytes);
  // Ends on a whole character: no lead byte is left without its trail.
  FUZZ_CHECK(WholeCharacters(text, text.size()) == text.size());
  if (f.onlyTyped) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (IsLead(b)) {
        FUZZ_CHECK(!f.options.singleByteOnly && !f.options.digitsOnly);
        FUZZ_CHECK(IsTrail(static_cast<unsigned char>(text[++i])));
      } else {
        FUZZ_CHECK(IsPrintableSingle(b));
      }
    }
    if (f.options.digitsOnly) FUZZ_CHECK(DigitsRuleHolds(text));
  }
  // Short buffers get the longest whole-character start that fits, terminated.
  for (int size : {1, 2, 3, static_cast<int>(text.size())}) {
    if (size <= 0) continue;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\x7F');
    FUZZ_CHECK(kit::GetTextFieldText(f.handle, buffer.data(), size) == 0);
    FUZZ_CHECK(buffer[static_cast<std::size_t>(size)] == '\x7F');  // nothing past the buffer
    const std::size_t got = strnlen(buffer.data(), static_cast<std::size_t>(size));
    FUZZ_CHECK(got < static_cast<std::size_t>(size));
    FUZZ_CHECK(got == WholeCharacters(text, static_cast<std::size_t>(size) - 1));
    FUZZ_CHECK(std::memcmp(buffer.data(), text.data(), got) == 0);
  }
  FUZZ_CHECK(kit::GetTextFieldNumber(f.handle) == kit::ParseFieldNumber(text.c_str()));
  const int state = kit::GetTextFieldState(f.handle);
  FUZZ_CHECK(state == kit::kFieldTyping || state == kit::kFieldEntered ||
             state == kit::kFieldCancelled);
}

constexpr int kEditingKeys[] = {
    kit::key::kEnter,     kit::key::kNumpadEnter, kit::key::kEscape,
    kit::key::kBackspace, kit::key::kDelete,      kit::key::kLeft,
    kit::key::kRight,     kit::key::kHome,        kit::key::kEnd,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  std::vector<Field> fields;
  auto make = [&] {
    const int maxBytes = in.Next();
    const std::uint8_t flags = in.Next();
    const kit::TextFieldOptions options{.escCancels = (flags & 1) != 0,
                                        .singleByteOnly = (flags & 2) != 0,
                                        .digitsOnly = (flags & 4) != 0};
    const int handle = kit::MakeTextField(maxBytes, options);
    FUZZ_CHECK(handle > 0);
    fields.push_back(Field{handle, maxBytes, options});
  };
  // A handle from the input: one of the fields, or one that names none.
  auto pick = [&]() -> int {
    const std::uint8_t b = in.Next();
    if (fields.empty() || b >= 0xF0) return b >= 0xF8 ? -1 : 0x7FFF0000 + b;
    return fields[b % fields.size()].handle;
  };
  make();

  while (!in.Empty()) {
    std::vector<std::string> before;
    for (const Field& f : fields) before.push_back(TextOf(f.handle));
    const int active = kit::GetActiveTextField();
    const bool activeTyping = active != -1 && kit::GetTextFieldState(active) == kit::kFieldTyping;
    bool editsOnlyActive = true;

    switch (in.Next() % 9) {
      case 0:
        kit::detail::OnTextTyped(in.Text(12));
        break;
      case 1:
        // CP932 bytes as text from the window system: mostly real Japanese characters,
        // which random UTF-8 seldom gives.
        kit::detail::OnTextTyped(kit::detail::Cp932ToUtf8(in.Text(12)));
        break;
      case 2: {
        const std::uint8_t b = in.Next();
        const int key = b < 0xC0 ? kEditingKeys[b % std::size(kEditingKeys)] : b;
        kit::detail::OnKeyDown(key, (b & 1) != 0);
        if (activeTyping && (key == kit::key::kEnter || key == kit::key::kNumpadEnter)) {
          FUZZ_CHECK(kit::GetTextFieldState(active) == kit::kFieldEntered);
        }
        break;
      }
      case 3: {
        const int handle = pick();
        kit::SetActiveTextField(handle);
        const bool exists = kit::GetTextFieldState(handle) != kit::kFieldBadHandle;
        FUZZ_CHECK(kit::GetActiveTextField() == (exists ? handle : -1));
        if (exists) FUZZ_CHECK(kit::GetTextFieldState(handle) == kit::kFieldTyping);
        break;
      }
      case 4:
      case 5: {
        const bool number = in.Next() & 1;
        const int handle = pick();
        if (number) {
          std::int32_t value = 0;
          for (int i = 0; i < 4; ++i) value = static_cast<std::int32_t>(value * 256u + in.Next());
          kit::SetTextFieldNumber(handle, value);
        } else {
          kit::SetTextFieldText(handle, in.Text(40).c_str());
        }
        for (Field& f : fields) f.onlyTyped = f.onlyTyped && f.handle != handle;
        editsOnlyActive = false;
        break;
      }
      case 6:
        if (fields.size() < 4 && (in.Next() & 1)) {
          make();
          before.push_back(TextOf(fields.back().handle));
        } else if (!fields.empty()) {
          const std::size_t which = in.Next() % fields.size();
          kit::DeleteTextField(fields[which].handle);
          FUZZ_CHECK(kit::GetTextFieldState(fields[which].handle) == kit::kFieldBadHandle);
          if (active == fields[which].handle) FUZZ_CHECK(kit::GetActiveTextField() == -1);
          fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(which));
          before.erase(before.begin() + static_cast<std::ptrdiff_t>(which));
        }
        break;
      case 7:
        kit::detail::OnKeyUp(in.Next());
        break;
      case 8: {
        // One printable ASCII character: it goes in exactly when there is room and the
        // field's filters let it.
        const char c = static_cast<char>(0x20 + in.Next() % 0x5F);
        kit::detail::TextFieldTyped(std::string(1, c));
        for (std::size_t i = 0; i < fields.size(); ++i) {
          const Field& f = fields[i];
          if (f.handle != active || !activeTyping || f.options.digitsOnly) continue;
          const bool room = static_cast<int>(before[i].size()) < f.maxBytes;
          FUZZ_CHECK(TextOf(f.handle).size() == before[i].size() + (room ? 1 : 0));
        }
        break;
      }
    }

    for (std::size_t i = 0; i < fields.size(); ++i) {
      CheckField(fields[i]);
      // Typing and keys reach only the active field, and only while it is typing.
      if (editsOnlyActive && (fields[i].handle != active || !activeTyping)) {
        FUZZ_CHECK(TextOf(fields[i].handle) == before[i]);
      }
    }
  }
  kit::detail::ReleaseAllTextFields();
  kit::detail::ResetInput();
  return 0;
}
