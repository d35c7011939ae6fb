// The timer screen's input: start, pause and resume by Space and the button, resets,
// the digit lists, names typed in the fields, AllReset, "top", and leaving the screen.
#include <cstring>

#include "game_fixture.h"
#include "scenes/screen_buttons.h"
#include "widgets/drop_down_list.h"
#include "widgets/toggle_switch.h"

namespace {

using kit::headless::Input;
using kit::headless::SoundAction;
using testing_support::GameTest;

// Plays mouse, key and text input into the timer screen through the headless kit, then checks the
// clock, scores, names, widgets and sounds. Input only counts once a frame has read it, so a test
// that changes input must run a frame before it checks the result. Tests start on a freshly
// entered screen with one minute to run, and those that need the clock to move at once click the
// countdown off first. Results are read from the Game object, from the buttons and lists that live
// outside it, and from the harness's sound log.
constexpr int kSpace = kit::key::kSpace;

class MatchInputTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // WriteSettings puts `settings` back at its defaults after saving, so the one minute can reach
    // the screen only through the file, and the file has to exist before Enter.
    WriteSettings(1, 0);
    Enter();
    RunFrame();
  }
  void CountdownOff() { ClickAt(555, 10); }
  // Sends text without any key event and runs one frame. Tests that care about the key behind a
  // character send KeyDown themselves.
  void Type(const char* utf8) {
    Do([utf8](Input& in) { in.TypeText(utf8); });
    RunFrame();
  }
  // Returns the events and not just a count as Plays does, so a test can also check the play mode
  // and whether the music began from the top.
  std::vector<kit::headless::SoundEvent> MusicPlays() const {
    return harness_.SoundEvents(SoundAction::kPlay, "sound/bgm.mp3");
  }
};

TEST_F(MatchInputTest, CountdownOffStartsSilentlyFromSpaceAndWithAClickFromTheButton) {
  CountdownOff();
  EXPECT_EQ(game_->countdownEnabled, 0);
  TapKey(kSpace);
  EXPECT_TRUE(game_->running);
  EXPECT_EQ(Plays("enter.mp3"), 0);
  EXPECT_TRUE(MusicPlays().empty());
  EXPECT_EQ(Plays("start_count.mp3"), 0);

  // Back at full time, so the button below makes a fresh start and not a resume, which would play
  // the music too.
  TapKey(kit::key::kR);
  EXPECT_FALSE(game_->running);
  EXPECT_EQ(game_->remainingMs, 60000);
  ClickAt(490, 42);  // the start button
  EXPECT_TRUE(game_->running);
  EXPECT_EQ(Plays("enter.mp3"), 1);
  EXPECT_TRUE(MusicPlays().empty());

  // Pause: click, music stopped; resume: click, the music continues (never played yet,
  // so from its beginning).
  TapKey(kSpace);
  EXPECT_FALSE(game_->running);
  EXPECT_EQ(Plays("enter.mp3"), 2);
  TapKey(kSpace);
  EXPECT_TRUE(game_->running);
  EXPECT_EQ(Plays("enter.mp3"), 3);
  ASSERT_EQ(MusicPlays().size(), 1u);
  EXPECT_EQ(MusicPlays()[0].mode, 1);
  EXPECT_FALSE(MusicPlays()[0].fromTop);
}

TEST_F(MatchInputTest, StartButtonShowsPauseImagesWhileRunning) {
  CountdownOff();
  const int startImage = startButton.image;
  TapKey(kSpace);
  EXPECT_NE(startButton.image, startImage);
  EXPECT_EQ(game_->shownRunning, 1);
  EXPECT_EQ(Plays("enter.mp3"), 0);
  TapKey(kSpace);
  EXPECT_EQ(game_->shownRunning, 0);
  EXPECT_GT(startButton.image, 0);
}

// The stored reset time and the running time are separate: the list changes resetMs at once, and R
// copies it into remainingMs. Until then 60000 of 120000 ms remain, which is why Space takes the
// resume path.
TEST_F(MatchInputTest, NewDigitsChangeOnlyTheResetTimeUntilAReset) {
  CountdownOff();
  // Open the minute-units list (head at (240, 0)-(260, 20)) and choose "2" from its
  // rows: scroll 0 shows "0" to "3" in rows 2 to 5 (y 40 to 120).
  MoveTo(250, 10);
  // The list needs a frame with the mouse over its head before the click. Rows are 20 high, so y
  // 90 falls in row 4, and with "0" in row 2 that row holds "2".
  RunFrame();
  ClickAt(250, 90);
  EXPECT_EQ(minuteUnitsList.selected, 2);
  EXPECT_EQ(game_->resetMs, 120000);
  EXPECT_EQ(game_->remainingMs, 60000);
  EXPECT_STREQ(game_->timeText, "01:00");
  MoveTo(100, 200);
  // Not at full time any more: Space resumes (click and music, no countdown).
  TapKey(kSpace);
  EXPECT_TRUE(game_->running);
  EXPECT_EQ(Plays("enter.mp3"), 1);
  EXPECT_EQ(MusicPlays().size(), 1u);
  TapKey(kit::key::kR);
  EXPECT_EQ(game_->remainingMs, 120000);
  EXPECT_STREQ(game_->timeText, "02:00");
}

// Both keys go down in the same frame, so this fixes the order inside one Update: the reset has
// the last word and the clock is left stopped at full time.
TEST_F(MatchInputTest, SpaceAndRTogetherStartThenReset) {
  CountdownOff();
  Do([](Input& in) {
    in.KeyDown(kSpace);
    in.KeyDown(kit::key::kR);
  });
  RunFrame();
  EXPECT_FALSE(game_->running);
  EXPECT_EQ(game_->remainingMs, game_->resetMs);
}

// The countdown stays on here, so a Space that leaked through to the clock would be heard as
// start_count.mp3.
TEST_F(MatchInputTest, NamesAreTypedWithSpaceAndRWithoutWorkingTheClock) {
  ClickAt(100, 300);  // team 1's name area
  EXPECT_EQ(game_->editingName1, 1);
  // Select all of "Team1" by deleting it, then type.
  for (int i = 0; i < 5; ++i) TapKey(kit::key::kBackspace);
  for (const char* part : {"Red", " ", "r", "obots"}) {
    const bool space = part[0] == ' ';
    const bool r = part[0] == 'r';
    // These two characters are also the screen's shortcuts, so the key and its text arrive in the
    // same frame, as from a keyboard. The capital R of "Red" goes in as text alone.
    if (space || r) {
      const int code = space ? kSpace : kit::key::kR;
      Do([code, part](Input& in) {
        in.KeyDown(code);
        in.TypeText(part);
      });
      RunFrame();
      Do([code](Input& in) { in.KeyUp(code); });
      RunFrame();
    } else {
      Type(part);
    }
  }
  EXPECT_EQ(Plays("start_count.mp3"), 0);
  EXPECT_FALSE(game_->running);
  TapKey(kit::key::kEnter);
  EXPECT_EQ(game_->editingName1, 0);
  EXPECT_STREQ(game_->teamNames[0], "Red robots");
}

// Esc confirms what is in the field: "Team1" style names lose one character and gain "X". An empty
// field gives the default name back, and pressing the other team's area drops the unconfirmed
// "abc".
TEST_F(MatchInputTest, EscKeepsTheTextEmptyRestoresTheDefaultAndTheOtherAreaTakesOver) {
  ClickAt(400, 300);  // team 2
  TapKey(kit::key::kBackspace);
  Type("X");
  TapKey(kit::key::kEscape);
  EXPECT_STREQ(game_->teamNames[1], "TeamX");

  ClickAt(400, 300);
  for (int i = 0; i < 5; ++i) TapKey(kit::key::kBackspace);
  TapKey(kit::key::kEnter);
  EXPECT_STREQ(game_->teamNames[1], "Team2");

  ClickAt(100, 300);  // team 1, then team 2 before confirming
  Type("abc");
  ClickAt(400, 300);
  EXPECT_EQ(game_->editingName1, 0);
  EXPECT_EQ(game_->editingName2, 1);
  EXPECT_STREQ(game_->teamNames[0], "Team1");
}

// While the button stays down on the area, the field is refilled from the stored name in every
// frame, so the first "zz" is lost. The frame after MouseUp must run before typing, or the second
// "zz" would meet the same refill.
TEST_F(MatchInputTest, HeldNameAreaKeepsResettingTheFieldToTheStoredName) {
  MoveTo(100, 300);
  Do([](Input& in) { in.MouseDown(kit::kMouseLeft); });
  RunFrame();
  Type("zz");
  char text[40] = {};
  kit::GetTextFieldText(game_->nameField1, text, sizeof text);
  EXPECT_STREQ(text, "Team1");
  Do([](Input& in) { in.MouseUp(kit::kMouseLeft); });
  RunFrame();
  Type("zz");
  kit::GetTextFieldText(game_->nameField1, text, sizeof text);
  EXPECT_STREQ(text, "Team1zz");
}

// The stored name takes 30 bytes, one less than the field. Byte 30 would be the first half of the
// two-byte character, so the whole character goes and 29 bytes remain. Team 2's name is checked as
// well, to show that the long name did not spill into it.
TEST_F(MatchInputTest, ThirtyOneByteNameIsCutToThirtyAtACharacterBoundary) {
  ClickAt(100, 300);
  for (int i = 0; i < 5; ++i) TapKey(kit::key::kBackspace);
  // 29 single bytes and one two-byte character: 31 bytes, which the field takes.
  Type("abcdefghijklmnopqrstuvwxyzABC");
  Type("\xE3\x81\x82");  // "あ" in UTF-8, as the window system sends it
  char text[40] = {};
  kit::GetTextFieldText(game_->nameField1, text, sizeof text);
  ASSERT_EQ(std::strlen(text), 31u);
  TapKey(kit::key::kEnter);
  EXPECT_STREQ(game_->teamNames[0], "abcdefghijklmnopqrstuvwxyzABC");
  EXPECT_STREQ(game_->teamNames[1], "Team2");
}

// A score, a victory mark and a running clock are set up first so that the reset has something to
// clear. The checks sit inside the loop because the clock must stay at full time in each held
// frame, not just at the end.
TEST_F(MatchInputTest, AllResetHeldKeepsFullTimeAndClearsEverything) {
  CountdownOff();
  ClickAt(600, 465);  // team 2 +5
  ClickAt(20, 270);   // team 1's V
  TapKey(kSpace);
  ASSERT_TRUE(game_->running);
  MoveTo(320, 267);
  Do([](Input& in) { in.MouseDown(kit::kMouseLeft); });
  for (int i = 0; i < 10; ++i) {
    RunFrame();
    EXPECT_FALSE(game_->running);
    EXPECT_EQ(game_->remainingMs, 60000);
  }
  EXPECT_EQ(game_->score2, 0);
  EXPECT_EQ(game_->victory1, 0);
  EXPECT_EQ(game_->hover, kHoverAllReset);
}

// The move and the press reach the same frame, so the hold counter reads 1 after the first frame
// and 10 after the tenth. Only the first of them may score.
TEST_F(MatchInputTest, HoldingAScoreButtonCountsOnce) {
  MoveTo(200, 465);
  Do([](Input& in) { in.MouseDown(kit::kMouseLeft); });
  Frames(10);
  EXPECT_EQ(game_->score1, 1);
  EXPECT_EQ(matchMouseHoldFrames, 10);
}

TEST_F(MatchInputTest, TopAsksAndOnlyYesLeaves) {
  ClickAt(100, 300);         // a name being typed does not matter
  // The answer has to be queued before the click, because the dialog opens and waits inside a
  // frame that ClickAt runs.
  AnswerDialogAt(420, 265);  // "いいえ"
  ClickAt(25, 10);
  EXPECT_TRUE(changer_.asked.empty());
  AnswerDialogAt(200, 265);  // "はい"
  ClickAt(25, 10);
  ASSERT_EQ(changer_.asked.size(), 1u);
  EXPECT_EQ(changer_.asked[0], SceneId::Menu);
}

TEST_F(MatchInputTest, FinalizeReleasesEverythingItAcquired) {
  game_->Finalize();
  // Keeps TearDown from calling Finalize a second time.
  entered_ = false;
  int loaded = 0, released = 0;
  // The log covers the whole life of the screen, so loads made on entry count too. Equal totals
  // show that no sound is left loaded and none is released twice over.
  for (const auto& e : harness_.SoundLog()) {
    loaded += e.action == SoundAction::kLoad;
    released += e.action == SoundAction::kRelease;
  }
  EXPECT_EQ(loaded, 7);
  EXPECT_EQ(released, 7);
  EXPECT_EQ(kit::GetTextFieldState(game_->nameField1), kit::kFieldBadHandle);
  EXPECT_EQ(startButton.image, 0);
  EXPECT_EQ(resetButton.hoverImage, 0);
  EXPECT_TRUE(minuteUnitsList.items.empty());
  EXPECT_EQ(minuteUnitsList.selected, 0);
}

}  // namespace
