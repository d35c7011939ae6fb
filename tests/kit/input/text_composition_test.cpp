// The kit's side of the input method: sessions only for a field drawn while edited,
// key releases that still count while composing, and late commits of a dropped
// composition recognised also when they come in pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/input.h"
#include "kit/text.h"
#include "kit/text_field.h"
#include "kit/window.h"

namespace {

using kit::headless::Harness;
using kit::headless::Input;

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class TextCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kit::Start(), 0);
    kit::SetFontSize(20);
    field_ = kit::MakeTextField(255, {});
  }
  // One frame that draws the field (or not) and presents it.
  void Frame(bool drawField) {
    kit::ProcessMessages();
    kit::ClearDrawTarget();
    if (drawField) kit::DrawTextField(10, 10, field_);
    kit::Present();
  }
  std::string Text() const {
    char buffer[300] = {};
    kit::GetTextFieldText(field_, buffer, sizeof buffer);
    return buffer;
  }
  bool KeyDown(int code) {
    std::uint8_t keys[256] = {};
    kit::GetKeyStates(keys);
    return keys[code] != 0;
  }

  Harness harness_;
  int field_ = -1;
};

TEST_F(TextCompositionTest, NoSessionForAFieldThatIsActiveButNotDrawnOrFinished) {
  kit::SetActiveTextField(field_);
  Frame(false);
  EXPECT_FALSE(harness_.TextInputOn()) << "on for a field not on the screen";
  // A composition reported without a session changes nothing and owns no key.
  harness_.Now([](Input& in) {
    in.Compose(U8(u8"か"), 1);
    in.KeyDown(kit::key::kEnter);
  });
  EXPECT_EQ(kit::GetTextFieldState(field_), kit::kFieldEntered);
  Frame(true);
  EXPECT_FALSE(harness_.TextInputOn()) << "on for a field that was finished with Enter";

  kit::SetActiveTextField(field_);
  Frame(true);
  EXPECT_TRUE(harness_.TextInputOn());
  kit::SetActiveTextField(-1);
  Frame(true);
  EXPECT_FALSE(harness_.TextInputOn()) << "on for a field no longer active";
}

TEST_F(TextCompositionTest, KeysHeldBeforeAndReleasedDuringACompositionAreReleased) {
  kit::SetActiveTextField(field_);
  Frame(true);
  harness_.Now([](Input& in) { in.KeyDown(kit::key::kLeft); });
  harness_.Now([](Input& in) { in.Compose(U8(u8"か"), 1); });
  harness_.Now([](Input& in) { in.KeyUp(kit::key::kLeft); });
  Frame(true);
  EXPECT_FALSE(KeyDown(kit::key::kLeft));
  // Keys the input method does not use still reach the key state while composing.
  harness_.Now([](Input& in) { in.KeyDown(kit::key::kF); });
  EXPECT_TRUE(KeyDown(kit::key::kF));
  // A composition of nothing CP932 can hold is still the input method's: its Enter does
  // not end the edit.
  harness_.Now([](Input& in) {
    in.Compose(U8(u8"😀"), 1);
    in.KeyDown(kit::key::kEnter);
  });
  EXPECT_EQ(kit::GetTextFieldState(field_), kit::kFieldTyping);
  EXPECT_FALSE(KeyDown(kit::key::kEnter));
}

TEST_F(TextCompositionTest, ALateCommitOfADroppedCompositionIsDroppedEvenInPieces) {
  kit::SetActiveTextField(field_);
  Frame(true);
  // Longer than the 31 bytes a window system's text event holds.
  const std::string long1 = U8(u8"きょうはいいてんきですね");
  const std::string long2 = U8(u8"あしたもはれるでしょう");
  harness_.Now([&](Input& in) { in.Compose(long1 + long2, -1); });
  Frame(false);  // a frame without the field (a dialog): the composition is dropped
  EXPECT_FALSE(harness_.TextInputOn());
  Frame(true);
  harness_.Now([&](Input& in) {
    in.TypeText(long1);
    in.TypeText(long2);
    in.TypeText("ab");  // what follows is typing again
  });
  EXPECT_EQ(Text(), "ab");

  // A key pressed first ends the wait: the same text typed then is typing.
  harness_.Now([&](Input& in) { in.Compose(U8(u8"か"), 1); });
  harness_.Now([&](Input& in) { in.FocusLost(); });
  Frame(true);
  harness_.Now([&](Input& in) {
    in.KeyDown(kit::key::kK);
    in.TypeText(U8(u8"か"));
  });
  EXPECT_EQ(Text(), "abか");
}

}  // namespace
