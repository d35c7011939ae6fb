// "top" on the settings screen: "いいえ" stays with the unsaved edits; "はい" returns to
// the menu in the next frame, and the unsaved edits stay in `settings` until the next
// load replaces them from Settings.dat.
#include <ostream>
#include <vector>

#include "kit/input.h"
#include "scenes/config_fixture.h"

namespace {

using kit::headless::Frame;
using testing_support::ConfigTest;
using testing_support::PicturesMatch;

class TopTest : public ConfigTest {
 protected:
  // Minutes set to 5 in frames 27 to 31, then "top" pressed in frame 33; returns the
  // index of the screen's next own frame after the answer.
  int EditThenAskForTop(std::pair<int, int> answer) {
    EnterConfig();
    ClickAt(27, MinutesPoint());
    Tap(29, kit::key::kBackspace);
    Type(30, "5");
    Tap(31, kit::key::kEnter);
    MoveTo(33, TopPoint());
    Press(33);
    return AnswerDialog(33, answer);
  }
};

TEST_F(TopTest, NoKeepsTheScreenWithItsUnsavedEdits) {
  const int next = EditThenAskForTop(NoButton());
  Move(next + 1, kRestX, kRestY);
  Close(next + 4);
  Run();

  EXPECT_EQ(CountDialogsOpened(), 1);
  for (int i = next; i < next + 4; ++i) EXPECT_TRUE(IsConfigFrame(harness_.GetFrame(i))) << i;
  EXPECT_EQ(settings.resetMinutes, 5);
  const Frame& last = harness_.GetFrame(next + 3);
  EXPECT_TRUE(PicturesMatch(last, ResetTimeRowReference("05", "00"), ResetRow(), "reset-time row"));
}

struct Reentry {
  const char* name;
  bool fileSaved;    // Settings.dat holds 9 minutes
  int shownMinutes;  // after entering the screen again
  const char* shown;
};

void PrintTo(const Reentry& r, std::ostream* os) { *os << r.name; }

class YesTest : public TopTest, public ::testing::WithParamInterface<Reentry> {};

TEST_P(YesTest, ReturnsToTheMenuAndKeepsTheEditsUntilTheNextLoad) {
  if (GetParam().fileSaved) {
    SettingsRecord record = DefaultSettings();
    record.resetMinutes = 9;
    WriteSettingsFile(record);
  }
  std::vector<int> minutes;
  harness_.OnPresent([&minutes](const Frame&) { minutes.push_back(settings.resetMinutes); });
  const int next = EditThenAskForTop(YesButton());
  // Back on the menu: choose "設定" again.
  Tap(next + 3, kit::key::kDown);
  Tap(next + 6, kit::key::kEnter);
  const int reentered = next + 6 + 20;
  Close(reentered + 2);
  Run();

  EXPECT_TRUE(IsConfigFrame(harness_.GetFrame(next)));
  const Frame& menu = harness_.GetFrame(next + 1);
  EXPECT_FALSE(IsConfigFrame(menu));
  EXPECT_FALSE(IsDialogFrame(menu));
  // The edit outlives the screen...
  EXPECT_EQ(minutes[next + 1], 5);
  EXPECT_EQ(minutes[reentered - 1], 5);
  // ...until the screen loads the file again, if there is one.
  ASSERT_TRUE(IsConfigFrame(harness_.GetFrame(reentered)));
  EXPECT_EQ(settings.resetMinutes, GetParam().shownMinutes);
  EXPECT_TRUE(PicturesMatch(harness_.GetFrame(reentered + 1),
                            ResetTimeRowReference(GetParam().shown, "00"), ResetRow(),
                            "reset-time row"));
}

INSTANTIATE_TEST_SUITE_P(Cases, YesTest,
                         ::testing::Values(Reentry{"NoFileKeepsTheEdit", false, 5, "05"},
                                           Reentry{"FileReplacesTheEdit", true, 9, "09"}),
                         [](const ::testing::TestParamInfo<Reentry>& info) {
                           return info.param.name;
                         });

}  // namespace
