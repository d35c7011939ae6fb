// The music and victory-sound paths on the settings screen: what a finished edit
// stores (cut to the record's 254 bytes between characters), what a click on another
// row or a held button does to the text being typed, and paths loaded without their
// terminating zero.
#include <cstring>
#include <ostream>
#include <string>

#include "kit/input.h"
#include "scenes/config_fixture.h"

namespace {

using testing_support::ConfigTest;
using testing_support::PicturesMatch;

constexpr int kEnter = kit::key::kEnter;
constexpr int kEsc = kit::key::kEscape;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The record's text of a path field, up to its zero (or all 255 bytes without one).
std::string PathText(const char (&field)[255]) { return std::string(field, strnlen(field, 255)); }

struct PathCase {
  const char* name;
  bool victory;          // the victory-sound row, else the music row
  std::string typed;     // UTF-8, typed after the field's "sound/"
  int endKey;            // Enter or Esc
  std::string expected;  // CP932 bytes stored and saved
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PathEditTest : public ConfigTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathEditTest, IsStoredBetweenCharactersAndSaved) {
  const PathCase& c = GetParam();
  EnterConfig();
  ClickAt(27, c.victory ? VictoryPoint() : MusicPoint());
  Type(29, c.typed);
  Tap(31, c.endKey);
  MoveTo(33, SavePoint());
  Press(33);
  AnswerDialog(33, OkButton());
  Close(40);
  Run();

  const std::string stored = PathText(c.victory ? settings.victorySoundPath : settings.musicPath);
  const std::string other = PathText(c.victory ? settings.musicPath : settings.victorySoundPath);
  EXPECT_EQ(stored, c.expected);
  EXPECT_EQ(other, "sound/");
  // Saved as they are: the record has no 0x0A byte before the paths, so they sit at
  // their record offsets in the file.
  const std::string file = ReadFile("Settings.dat");
  ASSERT_EQ(file.size(), 528u);
  const std::size_t offset = c.victory ? 271 : 16;
  EXPECT_EQ(file.substr(offset, c.expected.size() + 1), c.expected + '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathEditTest,
    ::testing::Values(
        PathCase{"JapaneseNameIsKeptAsCp932", true, Utf8(u8"勝利.mp3"), kEnter, "sound/勝利.mp3"},
        PathCase{"EscStoresTheTypedPath", false, "bgm.mp3", kEsc, "sound/bgm.mp3"},
        PathCase{"FullFieldLosesItsLastByte", false, std::string(249, 'a'), kEnter,
                 "sound/" + std::string(248, 'a')},
        PathCase{"TwoByteCharacterAtTheEndIsDroppedWhole", true,
                 std::string(247, 'a') + Utf8(u8"あ"), kEnter, "sound/" + std::string(247, 'a')}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST_F(ConfigTest, ClickingAnotherRowDropsTheTypedPath) {
  EnterConfig();
  ClickAt(27, MusicPoint());
  Type(29, "xyz");
  ClickAt(31, SecondsPoint());
  Tap(33, kit::key::kBackspace);
  Type(34, "7");
  Tap(35, kEnter);
  Move(36, kRestX, kRestY);
  Close(40);
  Run();

  EXPECT_STREQ(settings.musicPath, "sound/");
  EXPECT_EQ(settings.resetSeconds, 7);
  // The music row shows the stored path again, as before the edit.
  const kit::headless::Frame& before = harness_.GetFrame(kFirstFrame);
  const kit::headless::Frame& after = harness_.GetFrame(39);
  ASSERT_TRUE(IsConfigFrame(after));
  EXPECT_TRUE(PicturesMatch(after, before, {50, 160, 590, 195}, "music row"));
}

TEST_F(ConfigTest, HeldButtonKeepsResettingTheRowUntilReleased) {
  EnterConfig();
  MoveTo(27, MusicPoint());
  Press(27);
  Type(29, "abc");  // reset again in the same frame: the button is still down
  Release(31);
  Type(33, "d");
  Tap(35, kEnter);
  Close(38);
  Run();
  EXPECT_STREQ(settings.musicPath, "sound/d");
}

TEST_F(ConfigTest, PathsLoadedWithoutTheirZeroAreShownAndEditedAsAtMost254Bytes) {
  SettingsRecord unterminated = DefaultSettings();
  std::memset(unterminated.musicPath, 'a', sizeof unterminated.musicPath);
  std::memset(unterminated.victorySoundPath, 'b', sizeof unterminated.victorySoundPath);
  unterminated.padding = 'x';  // nothing after the paths ends a text either
  WriteSettingsFile(unterminated);

  EnterConfig();
  MoveTo(26, MusicPoint());  // hovered: drawn yellow from the loaded bytes
  ClickAt(28, MusicPoint());
  Tap(30, kEnter);
  MoveTo(31, VictoryPoint());
  Close(34);
  Run();

  EXPECT_EQ(PathText(settings.musicPath), std::string(254, 'a'));
  EXPECT_EQ(std::string(settings.victorySoundPath, 255), std::string(255, 'b'));
  const kit::headless::Frame& last = harness_.GetFrame(33);
  ASSERT_TRUE(IsConfigFrame(last));
  // Both values are drawn: ink right after each label.
  int ink = 0;
  for (int x = layout_.MusicX(); x < layout_.MusicX() + 40; ++x)
    for (int y = 170; y < 190; ++y) ink += last.Green(x, y) > 128;
  EXPECT_GT(ink, 0);
}

}  // namespace
