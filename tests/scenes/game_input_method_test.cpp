// The timer screen with an input method: text input on only while a name is edited and
// at its field, the composition drawn in the field, its keys kept from the field and the
// screen, commits cut at the byte limit, and every end of the edit dropping what was
// being composed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenes/game_fixture.h"

namespace {

using kit::headless::Input;
using kit::headless::Rect;
using testing_support::GameTest;

constexpr int kSpace = 57;
constexpr int kFieldY = 294;
constexpr int kFontSize = 20;
constexpr int kTeam1CentreX = 160;
constexpr kit::Colour kWhite = 0xFFFFFF;

// What the window system sends is UTF-8, whatever this file's narrow literals are.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MatchInputMethodTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteSettings(1, 0);
    Enter();
    RunFrame();
    MoveTo(100, 200);  // over nothing
    RunFrame();
  }

  static int WidthAt20(const std::string& cp932) {
    const int size = kit::GetFontSize();
    kit::SetFontSize(kFontSize);
    const int w = kit::GetTextWidth(cp932.c_str(), static_cast<int>(cp932.size()));
    kit::SetFontSize(size);
    return w;
  }
  // Where team 1's field starts when it holds `text` (the screen centres the text typed).
  static int Field1X(const std::string& text) { return kTeam1CentreX - WidthAt20(text) / 2; }

  void EditName1() {
    ClickAt(100, 300);
    MoveTo(100, 200);
    RunFrame();
    ASSERT_EQ(game_->editingName1, 1);
  }
  std::string Field1Text() const {
    char text[64] = {};
    kit::GetTextFieldText(game_->nameField1, text, sizeof text);
    return text;
  }
  void Step(kit::headless::Step step) {
    Do(std::move(step));
    RunFrame();
  }
  std::vector<bool> OnOffChanges() const {
    std::vector<bool> out;
    for (const auto& c : harness_.TextInputChanges()) {
      if (out.empty() || out.back() != c.on) out.push_back(c.on);
    }
    return out;
  }
};

TEST_F(MatchInputMethodTest, TextInputIsOnOnlyWhileANameIsEditedAndAtItsCursor) {
  EXPECT_FALSE(harness_.TextInputOn());
  EXPECT_TRUE(harness_.TextInputChanges().empty()) << "on outside any field";

  EditName1();
  ASSERT_TRUE(harness_.TextInputOn());
  // At the cursor, after "Team1", as tall as the font.
  const Rect atCursor{Field1X("Team1") + WidthAt20("Team1"), kFieldY, 2, kFontSize};
  EXPECT_EQ(harness_.TextInputChanges().back().where, atCursor);

  // While composing it covers the composition.
  Step([](Input& in) { in.Compose(U8(u8"さくら"), 3); });
  const Rect composing{atCursor.x, kFieldY, WidthAt20("さくら"), kFontSize};
  EXPECT_EQ(harness_.TextInputChanges().back().where, composing);
  Step([](Input& in) { in.CommitComposition(U8(u8"桜")); });
  EXPECT_EQ(Field1Text(), "Team1桜");

  TapKey(kit::key::kEnter);
  EXPECT_EQ(game_->editingName1, 0);
  EXPECT_STREQ(game_->teamNames[0], "Team1桜");
  EXPECT_FALSE(harness_.TextInputOn());
  EXPECT_EQ(OnOffChanges(), (std::vector<bool>{true, false}));
}

TEST_F(MatchInputMethodTest, CompositionIsDrawnInTheFieldUnderlinedWithTheInputMethodsCursor) {
  EditName1();
  const int from = Field1X("Team1") + WidthAt20("Team1");
  const int to = from + WidthAt20("さくら");
  const int bottom = kFieldY + kFontSize - 1;
  const auto whiteIn = [this](int x1, int x2, int y1, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) n += harness_.LastFrame().Pixel(x, y) == kWhite;
    }
    return n;
  };
  EXPECT_EQ(whiteIn(from + 3, to, kFieldY, bottom + 1), 0) << "something drawn before composing";

  // Cursor after "さ".
  Step([](Input& in) { in.Compose(U8(u8"さくら"), 1); });
  EXPECT_GT(whiteIn(from + 3, to, kFieldY, bottom), 40) << "no composed text in the field";
  EXPECT_EQ(whiteIn(from, to, bottom, bottom + 1), to - from) << "not underlined along its width";
  EXPECT_LT(whiteIn(from, to, bottom - 1, bottom), (to - from) / 2)
      << "thick underline while no clause is being converted";
  const int cursorX = from + WidthAt20("さ");
  EXPECT_EQ(whiteIn(cursorX, cursorX + 2, kFieldY, bottom + 1), 2 * kFontSize)
      << "the input method's cursor is not after the first character";
  // The field's own cursor (at its end, before the composition) is not drawn.
  EXPECT_LT(whiteIn(from, from + 2, kFieldY, bottom), 2 * (kFontSize - 1));

  // Converting: the clause "桜" is underlined twice as thick, the rest once.
  Step([](Input& in) { in.Compose(U8(u8"桜です"), 0, 1); });
  const int clauseTo = from + WidthAt20("桜");
  const int allTo = from + WidthAt20("桜です");
  EXPECT_EQ(whiteIn(from, clauseTo, bottom - 1, bottom + 1), 2 * (clauseTo - from));
  EXPECT_EQ(whiteIn(clauseTo + 2, allTo, bottom, bottom + 1), allTo - clauseTo - 2);

  // Cancelled: the field shows "Team1" alone again, with its cursor.
  Step([](Input& in) { in.EndComposition(); });
  EXPECT_EQ(whiteIn(from + 3, to, kFieldY, bottom + 1), 0);
  EXPECT_EQ(whiteIn(from, from + 2, kFieldY, bottom + 1), 2 * kFontSize);
  EXPECT_EQ(Field1Text(), "Team1");
}

TEST_F(MatchInputMethodTest, CommitsGoInAsCp932CutAtTheByteLimitBetweenCharacters) {
  EditName1();
  struct Case {
    const char8_t* commit;  // in the order IBus sends a commit or Windows does
    bool textFirst;
    const char* field;  // CP932 afterwards
  };
  // The field holds 31 bytes. "😀" has no CP932 form.
  const std::string team1_25 = "Team1" + std::string(25, 'a');  // 30 bytes
  const Case cases[] = {
      {u8"さくら😀", false, "Team1さくら"},
      {u8"桜", true, "Team1さくら桜"},
  };
  for (const Case& c : cases) {
    Step([&c](Input& in) { in.Compose(U8(c.commit), -1); });
    if (c.textFirst) {
      Step([&c](Input& in) {
        in.TypeText(U8(c.commit));
        in.EndComposition();
      });
    } else {
      Step([&c](Input& in) { in.CommitComposition(U8(c.commit)); });
    }
    EXPECT_EQ(Field1Text(), c.field) << U8(c.commit);
  }

  kit::SetTextFieldText(game_->nameField1, team1_25.c_str());
  // Two bytes do not fit in the one left: nothing after them goes in either.
  Step([](Input& in) { in.CommitComposition(U8(u8"桜a")); });
  EXPECT_EQ(Field1Text(), team1_25);
  // One byte fits; the two-byte character after it is cut, not split.
  Step([](Input& in) { in.CommitComposition(U8(u8"x桜")); });
  EXPECT_EQ(Field1Text(), team1_25 + "x");
}

TEST_F(MatchInputMethodTest, EnterEscAndEditingKeysDuringACompositionAreTheInputMethods) {
  EditName1();
  Step([](Input& in) { in.Compose(U8(u8"さくら"), 3); });
  // A window system that reports them anyway: they neither end nor edit the field, and
  // the screen does not see them.
  for (int code : {kit::key::kEnter, kit::key::kEscape, kit::key::kBackspace, kit::key::kLeft,
                   kit::key::kUp, kit::key::kHome}) {
    Step([code](Input& in) { in.KeyDown(code); });
    EXPECT_EQ(KeyHoldFrames[code], 0) << code;
    EXPECT_EQ(kit::GetTextFieldState(game_->nameField1), kit::kFieldTyping) << code;
    EXPECT_EQ(game_->editingName1, 1) << code;
    Step([code](Input& in) { in.KeyUp(code); });
  }
  EXPECT_EQ(Field1Text(), "Team1");
  Step([](Input& in) { in.CommitComposition(U8(u8"さくら")); });
  EXPECT_EQ(game_->editingName1, 1);

  // After the commit they act as before.
  TapKey(kit::key::kBackspace);
  EXPECT_EQ(Field1Text(), "Team1さく");
  TapKey(kit::key::kEnter);
  EXPECT_EQ(game_->editingName1, 0);
  EXPECT_STREQ(game_->teamNames[0], "Team1さく");
}

TEST_F(MatchInputMethodTest, SpaceAndRActRightAfterANameIsLeftWithACompositionPending) {
  ClickAt(555, 10);  // countdown off: Space starts the clock at once
  EditName1();
  // "r" waits for its vowel, then team 2's area is pressed.
  Step([](Input& in) { in.Compose(U8(u8"r"), 1); });
  ClickAt(400, 300);
  MoveTo(100, 200);
  ASSERT_EQ(game_->editingName2, 1);
  // An input method that commits what it had on a reset (IBus's do) sends it now: it
  // belongs to team 1's ended edit and lands nowhere.
  Step([](Input& in) { in.TypeText(U8(u8"r")); });
  TapKey(kit::key::kEnter);
  EXPECT_STREQ(game_->teamNames[0], "Team1");
  EXPECT_STREQ(game_->teamNames[1], "Team2");
  EXPECT_FALSE(harness_.TextInputOn());
  EXPECT_EQ(OnOffChanges(), (std::vector<bool>{true, false, true, false}));

  Step([](Input& in) { in.KeyDown(kSpace); });
  EXPECT_TRUE(game_->running) << "Space did not start the clock";
  Step([](Input& in) {
    in.KeyUp(kSpace);
    in.KeyDown(kit::key::kR);
  });
  EXPECT_FALSE(game_->running) << "R did not reset the clock";
  EXPECT_EQ(game_->remainingMs, game_->resetMs);
}

TEST_F(MatchInputMethodTest, CountdownDialogAndFocusLossEndTheCompositionAndTextInput) {
  struct Case {
    const char* what;
    std::function<void()> interrupt;
  };
  const Case cases[] = {
      {"start countdown",
       [this] {
         ClickAt(490, 42);  // the start button, while the name is edited
       }},
      {"dialog answered no",
       [this] {
         AnswerDialogAt(400, 270);  // いいえ
         ClickAt(25, 10);           // top
       }},
      {"focus loss", [this] { Step([](Input& in) { in.FocusLost(); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditName1();
    Step([](Input& in) { in.Compose(U8(u8"さくら"), 3); });
    const std::size_t before = harness_.TextInputChanges().size();
    c.interrupt();
    MoveTo(100, 200);
    RunFrame();
    // Off once, then on again for the name still being edited, with nothing composed.
    const auto& changes = harness_.TextInputChanges();
    ASSERT_GT(changes.size(), before + 1);
    EXPECT_FALSE(changes[before].on);
    EXPECT_TRUE(harness_.TextInputOn());
    EXPECT_EQ(game_->editingName1, 1);
    Step([](Input& in) { in.TypeText(U8(u8"さくら")); });  // a late commit of what was dropped
    TapKey(kit::key::kEnter);
    EXPECT_STREQ(game_->teamNames[0], "Team1");
    EXPECT_FALSE(harness_.TextInputOn());
    TapKey(kit::key::kR);
  }
}

}  // namespace
