// Text-entry fields: editing by whole characters, byte limits, flags, states, the number
// rule and the drawn cursor.
#include "kit/text_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "draw/canvas.h"
#include "input/input_state.h"
#include "kit/draw.h"
#include "kit/input.h"
#include "kit/text.h"
#include "text/font_faces.h"

namespace {

using kit::detail::TextFieldKey;
using kit::detail::TextFieldTyped;

// Types characters and presses keys into text-entry fields, then checks the bytes they hold, their
// state, the number read from them or the pixels drawn for them. Typing and key calls name no
// field: they reach whichever one is active, so tests activate a field before feeding it. The
// readback below also expects a return of 0, so it suits live fields, while failing reads are
// checked directly. Fields and fonts outlive the test that made them and are released afterwards.
// The drawing tests blacken the back buffer first, because they recognise ink as anything not
// black.
std::string Text(int field) {
  char buffer[300];
  EXPECT_EQ(kit::GetTextFieldText(field, buffer, sizeof buffer), 0);
  return buffer;
}

class TextFieldTest : public ::testing::Test {
 protected:
  void TearDown() override {
    kit::detail::ReleaseAllTextFields();
    kit::detail::ReleaseAllFonts();
  }

  // An active field, as the program makes them.
  int Active(int maxBytes, kit::TextFieldOptions options = {}) {
    int field = kit::MakeTextField(maxBytes, options);
    // Making a field does not activate it. The field that was active before stays alive with its
    // text and state, but stops receiving input.
    kit::SetActiveTextField(field);
    return field;
  }
};

TEST_F(TextFieldTest, TypingRespectsTheByteLimitAndNeverSplitsACharacter) {
  int field = Active(3);
  // Each of these characters takes two bytes. The first fills 2 of 3, the second would need 4 and
  // is dropped whole rather than leaving its lead byte behind.
  TextFieldTyped("あい");
  EXPECT_EQ(Text(field), "あ");
  TextFieldTyped("い");  // 2 more bytes would make 4
  EXPECT_EQ(Text(field), "あ");
  TextFieldTyped("xy");  // a later, shorter character still fits
  EXPECT_EQ(Text(field), "あx");

  int names = Active(31);
  TextFieldTyped(std::string(40, 'a'));
  EXPECT_EQ(Text(names).size(), 31u);

  struct Case {
    const char* given;
    int maxBytes;
    const char* kept;
  };
  // The last three end in a lead byte without its trail: half a character, left out.
  const Case cases[] = {
      {"あいう", 5, "あい"},  {"aあ", 2, "a"}, {"aあ", 3, "aあ"},
      {"Team1", 31, "Team1"}, {"abc", 0, ""},  {"", 4, ""},
      {"a\x82", 4, "a"},      {"\x88", 2, ""}, {"あ\xE0", 5, "あ"},
  };
  // The first case: two characters make 4 bytes, a third would make 6, so with a limit of 5 the
  // last byte stays unused. A limit of 0 is a valid field that holds nothing.
  for (const Case& c : cases) {
    int f = kit::MakeTextField(c.maxBytes, {});
    kit::SetTextFieldText(f, c.given);
    EXPECT_EQ(Text(f), c.kept) << c.given << " max " << c.maxBytes;
    // The cursor stands at the end: typing appends.
    kit::SetActiveTextField(f);
    TextFieldTyped("");
    EXPECT_EQ(Text(f), c.kept);
  }
}

TEST_F(TextFieldTest, SetTextPutsTheCursorAtTheEnd) {
  int field = Active(10);
  kit::SetTextFieldText(field, "ab");
  TextFieldTyped("c");
  EXPECT_EQ(Text(field), "abc");
  // The number is stored as ordinary text, sign included, so typing goes on after its last digit:
  // "-42" becomes "-427".
  kit::SetTextFieldNumber(field, -42);
  TextFieldTyped("7");
  EXPECT_EQ(Text(field), "-427");
  // A null text empties the field.
  kit::SetTextFieldText(field, nullptr);
  EXPECT_EQ(Text(field), "");
}

TEST_F(TextFieldTest, SingleByteAndDigitsOnlyFlagsFilterTypedText) {
  int single = Active(10, {.singleByteOnly = true});
  // The filter works character by character: the two-byte one is skipped and the characters after
  // it are still taken.
  TextFieldTyped("aあbｶ");  // half-width katakana is one byte
  EXPECT_EQ(Text(single), "abｶ");

  struct Case {
    const char* typed;
    const char* kept;
  };
  // A refused character is skipped without ending the input. In "1.5.2" the second point is
  // dropped but the 2 is kept, giving "1.52". Full-width digits take two bytes each and are not
  // accepted as digits.
  const Case cases[] = {
      {"12", "12"},   {"-5", "-5"}, {"5-", "5"},    {"--5", "-5"}, {"1.5.2", "1.52"},
      {"a1b2", "12"}, {"１２", ""}, {"-.5", "-.5"}, {"99", "99"},  {" 7", "7"},
  };
  for (const Case& c : cases) {
    // Every kept text is at most 4 bytes, so the limit of 5 never hides what the filter does.
    int digits = Active(5, {.singleByteOnly = true, .digitsOnly = true});
    TextFieldTyped(c.typed);
    EXPECT_EQ(Text(digits), c.kept) << c.typed;
  }

  // A '-' may only ever stand first, also when typed after moving the cursor.
  int digits = Active(5, {.digitsOnly = true});
  TextFieldTyped("5");
  TextFieldKey(kit::key::kHome);
  TextFieldTyped("-");
  EXPECT_EQ(Text(digits), "-5");
  TextFieldTyped("3");  // between the '-' and the 5
  EXPECT_EQ(Text(digits), "-35");
  TextFieldKey(kit::key::kHome);
  // Inserted at the front, the 1 would give "1-35", so the rule must look at what follows the
  // cursor as well as at the character typed.
  TextFieldTyped("1");  // would push the '-' out of first place
  EXPECT_EQ(Text(digits), "-35");
}

TEST_F(TextFieldTest, ControlCharactersAndBrokenBytesAreNotInserted) {
  int field = Active(20);
  // The literal is split because a hex escape takes every hex digit after it: written together,
  // the c would become part of the \x7F escape.
  TextFieldTyped(
      "a\tb\x7F"
      "c\x80\x81");
  EXPECT_EQ(Text(field), "abc");
}

TEST_F(TextFieldTest, EditingKeysWorkOnWholeCharacters) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* typedAfter;
    const char* result;
  };
  // The field starts as "aあb" with the cursor at the end.
  const Case cases[] = {
      {"backspace", {kit::key::kBackspace}, "", "aあ"},
      {"backspace two-byte", {kit::key::kBackspace, kit::key::kBackspace}, "", "a"},
      {"backspace at start", {kit::key::kHome, kit::key::kBackspace}, "", "aあb"},
      {"left then type", {kit::key::kLeft, kit::key::kLeft}, "x", "axあb"},
      {"left over two-byte then delete",
       {kit::key::kLeft, kit::key::kLeft, kit::key::kDelete},
       "",
       "ab"},
      {"home then delete", {kit::key::kHome, kit::key::kDelete}, "", "あb"},
      {"delete at end", {kit::key::kDelete}, "", "aあb"},
      {"home then right", {kit::key::kHome, kit::key::kRight, kit::key::kRight}, "x", "aあxb"},
      {"right at end", {kit::key::kRight}, "x", "aあbx"},
      {"left at start", {kit::key::kHome, kit::key::kLeft}, "x", "xaあb"},
      {"end", {kit::key::kHome, kit::key::kEnd}, "x", "aあbx"},
  };
  // Setting the text puts the cursor at the end, the keys move or delete from there, and the x
  // typed last shows where the cursor stopped. For "left then type", two steps left pass b and the
  // two-byte character, giving "axあb".
  for (const Case& c : cases) {
    int field = Active(10);
    kit::SetTextFieldText(field, "aあb");
    for (int k : c.keys) TextFieldKey(k);
    TextFieldTyped(c.typedAfter);
    EXPECT_EQ(Text(field), c.result) << c.name;
  }
}

TEST_F(TextFieldTest, EnterAndEscEndTypingAndKeysAreIgnoredUntilReactivated) {
  int field = Active(10);
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldTyping);
  TextFieldTyped("ab");
  TextFieldKey(kit::key::kEnter);
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldEntered);
  TextFieldTyped("c");
  TextFieldKey(kit::key::kBackspace);
  // Esc after Enter must not turn an entered field into a cancelled one.
  TextFieldKey(kit::key::kEscape);
  EXPECT_EQ(Text(field), "ab");
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldEntered);

  // Activating a finished field again reopens it with its text kept, so the next c makes "abc".
  kit::SetActiveTextField(field);
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldTyping);
  TextFieldTyped("c");
  TextFieldKey(kit::key::kEscape);
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldCancelled);
  EXPECT_EQ(Text(field), "abc");  // Esc keeps what was typed

  kit::SetActiveTextField(field);
  TextFieldKey(kit::key::kNumpadEnter);
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldEntered);

  // With this option off Esc is ignored: the field goes on typing, as the x shows.
  int noEsc = Active(10, {.escCancels = false});
  TextFieldKey(kit::key::kEscape);
  EXPECT_EQ(kit::GetTextFieldState(noEsc), kit::kFieldTyping);
  TextFieldTyped("x");
  EXPECT_EQ(Text(noEsc), "x");
}

TEST_F(TextFieldTest, OnlyTheActiveFieldTakesInput) {
  int first = Active(10);
  int second = kit::MakeTextField(10, {});
  TextFieldTyped("a");
  kit::SetActiveTextField(second);
  EXPECT_EQ(kit::GetActiveTextField(), second);
  TextFieldTyped("b");
  TextFieldKey(kit::key::kEnter);
  EXPECT_EQ(Text(first), "a");
  EXPECT_EQ(Text(second), "b");
  EXPECT_EQ(kit::GetTextFieldState(first), kit::kFieldTyping);

  kit::SetActiveTextField(-1);
  EXPECT_EQ(kit::GetActiveTextField(), -1);
  TextFieldTyped("c");
  EXPECT_EQ(Text(first), "a");

  kit::SetActiveTextField(first);
  // Deleting the active field also clears the active handle, so later input has no stale field to
  // reach.
  kit::DeleteTextField(first);
  EXPECT_EQ(kit::GetActiveTextField(), -1);
  TextFieldTyped("d");  // goes nowhere, and nothing breaks
  EXPECT_EQ(Text(second), "b");
}

TEST_F(TextFieldTest, BadHandlesAndSmallBuffers) {
  int field = kit::MakeTextField(10, {});
  kit::DeleteTextField(field);
  char buffer[8] = "keep";
  // The handles tried are a negative one, zero, one already deleted and one not handed out here.
  for (int bad : {-1, 0, field, 999}) {
    EXPECT_EQ(kit::GetTextFieldState(bad), kit::kFieldBadHandle);
    EXPECT_EQ(kit::GetTextFieldText(bad, buffer, sizeof buffer), -1);
    // An empty field also gives -1, so the number alone cannot tell a bad handle from a missing
    // value.
    EXPECT_EQ(kit::GetTextFieldNumber(bad), -1);
    kit::SetTextFieldText(bad, "x");
    kit::DrawTextField(0, 0, bad);
    kit::DeleteTextField(bad);
  }
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(kit::MakeTextField(-1, {}), -1);

  int names = kit::MakeTextField(31, {});
  kit::SetTextFieldText(names, "aあい");
  // One of the five bytes is for the terminator. The a and one two-byte character use 3 of the
  // other four, and the next character would need 5.
  char small[5];
  ASSERT_EQ(kit::GetTextFieldText(names, small, sizeof small), 0);
  EXPECT_STREQ(small, "aあ");  // cut to fit, never inside a character
}

TEST(FieldNumberTest, ReadsTextByTheFieldRule) {
  struct Case {
    const char* text;
    int value;
  };
  // Text before the number is skipped, and "-" or "." alone counts as 0, while text with no number
  // gives -1. Fractions are cut toward zero, so "-3.99" gives -3. Values beyond int stop at its
  // limits, also when an exponent makes them large.
  const Case cases[] = {
      {"", -1},
      {"07", 7},
      {"7", 7},
      {"-5", -5},
      {"-", 0},
      {"5.", 5},
      {".", 0},
      {"-.5", 0},
      {"60", 60},
      {"99", 99},
      {"abc12x", 12},
      {"12-3", 12},
      {"x-7y", -7},
      {"-x5", 0},
      {"abc", -1},
      {"3.99", 3},
      {"-3.99", -3},
      {"  42", 42},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
      {"1e30.", INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::ParseFieldNumber(c.text), c.value) << c.text;
  EXPECT_EQ(kit::ParseFieldNumber(nullptr), -1);

  int field = kit::MakeTextField(2, {.singleByteOnly = true, .digitsOnly = true});
  EXPECT_EQ(kit::GetTextFieldNumber(field), -1);
  kit::SetTextFieldNumber(field, 5);
  EXPECT_EQ(kit::GetTextFieldNumber(field), 5);
  kit::SetTextFieldNumber(field, 123);  // cut to the field's two bytes
  EXPECT_EQ(kit::GetTextFieldNumber(field), 12);
  // This test does not use the fixture, so it must release its field itself.
  kit::detail::ReleaseAllTextFields();
}

class TextFieldDrawTest : public TextFieldTest {
 protected:
  void SetUp() override {
    kit::detail::ResetDrawState();
    kit::ResetFontState();
    auto& px = kit::detail::BackBuffer().pixels;
    // Opaque black reads back as 0, which is what the ink count takes for an empty pixel.
    std::fill(px.begin(), px.end(), 0xFF000000u);
  }
  static bool White(int x, int y) { return kit::ReadPixel(x, y) == 0xFFFFFF; }
  // The columns in [x1, x2) of rows [y1, y2) that hold any ink.
  static int InkColumns(int x1, int x2, int y1, int y2) {
    int columns = 0;
    for (int x = x1; x < x2; ++x) {
      bool ink = false;
      for (int y = y1; y < y2; ++y) ink = ink || kit::ReadPixel(x, y) != 0;
      // A column adds one however many of its pixels are inked.
      columns += ink;
    }
    return columns;
  }
};

TEST_F(TextFieldDrawTest, DrawsTheTextAndASteadyCursorAfterIt) {
  kit::SetFontSize(20);
  int field = Active(31);
  TextFieldTyped("Team");
  const int x = 100, y = 200;
  const int width = kit::GetTextWidth("Team", -1);
  kit::DrawTextField(x, y, field);

  // The cursor begins exactly where the measured text ends and is as tall as the font: size 20 at
  // y 200 covers rows 200 to 219, so rows 199 and 220 must stay clear.
  for (int row = y; row < y + 20; ++row) {
    EXPECT_TRUE(White(x + width, row)) << row;
    EXPECT_TRUE(White(x + width + 1, row)) << row;
  }
  EXPECT_FALSE(White(x + width, y - 1));
  EXPECT_FALSE(White(x + width, y + 20));
  EXPECT_EQ(InkColumns(x + width + 2, 640, 0, 480), 0);       // cursor is 2 pixels wide
  EXPECT_GT(InkColumns(x, x + width, y, y + 20), width / 2);  // the text is there

  // The cursor follows the editing position.
  std::fill(kit::detail::BackBuffer().pixels.begin(), kit::detail::BackBuffer().pixels.end(),
            0xFF000000u);
  TextFieldKey(kit::key::kLeft);
  kit::DrawTextField(x, y, field);
  const int cursor = x + kit::GetTextWidth("Tea", -1);
  for (int row = y; row < y + 20; ++row) EXPECT_TRUE(White(cursor, row) && White(cursor + 1, row));
}

TEST_F(TextFieldDrawTest, EmptyFieldShowsOnlyTheCursorAtX) {
  kit::SetFontSize(30);
  int field = Active(31);
  kit::DrawTextField(50, 60, field);
  // Two inked columns on the whole 640 x 480 screen mean the cursor is the only thing drawn.
  EXPECT_EQ(InkColumns(0, 640, 0, 480), 2);
  for (int row = 60; row < 90; ++row) EXPECT_TRUE(White(50, row) && White(51, row)) << row;
  EXPECT_FALSE(White(50, 90));
}

}  // namespace
