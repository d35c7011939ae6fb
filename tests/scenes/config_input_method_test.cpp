// The settings screen's path fields with an input method, in the whole program: text
// input off on the menu and the screen until a row is edited, on at that field, and a
// composition left in one row never landing in the next.
#include <string>
#include <vector>

#include "kit/input.h"
#include "scenes/config_fixture.h"

namespace {

using kit::headless::Input;
using testing_support::ConfigTest;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST_F(ConfigTest, PathFieldsTakeTheInputMethodOnlyWhileEditedAndNothingCrossesRows) {
  EnterConfig();
  ClickAt(27, MusicPoint());
  harness_.AtFrame(29, [](Input& in) { in.Compose(Utf8(u8"さくら"), 3); });
  // Another row is chosen with the composition pending, and the input method commits it
  // late (as IBus engines do on a reset).
  ClickAt(31, VictoryPoint());
  MoveTo(32, {kRestX, kRestY});
  harness_.AtFrame(33, [](Input& in) { in.TypeText(Utf8(u8"さくら")); });
  harness_.AtFrame(34, [](Input& in) { in.Compose(Utf8(u8"ねこ"), 2); });
  harness_.AtFrame(35, [](Input& in) { in.Compose(Utf8(u8"猫"), 0, 1); });
  harness_.AtFrame(36, [](Input& in) { in.CommitComposition(Utf8(u8"猫")); });
  Tap(38, kit::key::kEnter);
  Close(42);
  // Measured before the run: the kit's shut-down closes the font files it opened, and a
  // file still open would keep the scratch folder from being removed on Windows.
  const int musicCursor = layout_.MusicX() + TextWidthAt20("sound/");
  const int victoryCursor = layout_.VictoryX() + TextWidthAt20("sound/");
  Run();

  EXPECT_EQ(std::string(settings.musicPath), "sound/");
  EXPECT_EQ(std::string(settings.victorySoundPath), "sound/猫");

  std::vector<std::string> seen;
  for (const auto& c : harness_.TextInputChanges()) {
    EXPECT_GE(c.presents, 27) << "text input on before a row was edited";
    std::string what = !c.on              ? "off"
                       : c.where.y == 170 ? "on music"
                       : c.where.y == 200 ? "on victory"
                                          : "on?";
    if (seen.empty() || seen.back() != what) {
      seen.push_back(what);
      // Each row's field first at its cursor, after the stored "sound/", as tall as the font.
      if (c.on) {
        EXPECT_EQ(c.where.x, c.where.y == 170 ? musicCursor : victoryCursor) << what;
        EXPECT_EQ(c.where.h, 20);
      }
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"on music", "off", "on victory", "off"}));
  EXPECT_FALSE(harness_.TextInputOn());
}

}  // namespace
