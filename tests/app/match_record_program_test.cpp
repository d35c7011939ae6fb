// Matches on record through the real entry: a match left by "top", the program ended
// while the clock runs, and what an earlier run left in Matches.open appended at start.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/input.h"
#include "program_fixture.h"
#include "record/match_csv.h"
#include "record/match_record.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramTest;

std::string ReadFile(const char* name) {
  if (!fs::is_regular_file(name)) return {};
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const char* name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

class MatchRecordProgramTest : public ProgramTest {
 protected:
  // The menu's "タイマー", and Space once the timer screen is there: the countdown
  // (about 300 presents) then runs the clock.
  void StartAMatch() {
    // A Settings.dat to read (3:00), so that the timer screen opens with no notice.
    settings = DefaultSettings();
    ASSERT_EQ(SaveSettings(), 0);
    Tap(2, kit::key::kEnter);
    Tap(60, kit::key::kSpace);
  }
  std::vector<std::vector<std::string>> Rows() {
    bool complete = false;
    auto rows = ParseCsv(ReadFile(kMatchesFile), &complete);
    EXPECT_TRUE(complete);
    return rows;
  }
};

TEST_F(MatchRecordProgramTest, MatchLeftByTopIsClosedThere) {
  StartAMatch();
  Move(420, 200, 465);  // team 1 +1 while the clock runs
  Press(421);
  Release(422);
  Move(430, 25, 10);  // "top", then "はい"
  Press(431);
  Release(432);
  Move(436, 200, 265);
  Press(437);
  Release(438);
  Close(480);
  EXPECT_EQ(Run(), 0);

  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][2], kClosedByLeavingTimer);
  EXPECT_EQ(rows[1][3], "stopped early");
  EXPECT_EQ(rows[1][4], "180");
  EXPECT_EQ(rows[1][7], "1");
  // Only the start-up question: nothing went wrong to be told.
  EXPECT_EQ(harness_.MessageBoxes().size(), 1u);
  EXPECT_FALSE(fs::exists(kOpenMatchFile));
}

TEST_F(MatchRecordProgramTest, ProgramEndedWhileTheClockRunsClosesTheMatch) {
  StartAMatch();
  Close(450);
  EXPECT_EQ(Run(), 0);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][2], kClosedByProgramEnd);
  EXPECT_EQ(rows[1][3], "stopped early");
  EXPECT_NE(rows[1][5], "0");
  EXPECT_FALSE(fs::exists(kOpenMatchFile));
}

TEST_F(MatchRecordProgramTest, WhatAnEarlierRunLeftInMatchesOpenIsAppendedAtStart) {
  MatchRow earlier;
  earlier.started = {2027, 1, 2, 9, 0, 0, 540};
  earlier.closed = {2027, 1, 2, 9, 1, 0, 540};
  earlier.closedBy = kClosedByAllReset;
  earlier.teamNames[0] = "A";
  earlier.teamNames[1] = "B";
  MatchRow cutOff = earlier;
  cutOff.closedBy = kClosedByInterruption;
  cutOff.teamNames[0] = "C";
  const std::string kept = MatchesFileStart() + FormatMatchRow(earlier);
  WriteFile(kMatchesFile, kept);
  WriteFile(kOpenMatchFile, FormatMatchRow(earlier) + FormatMatchRow(cutOff));
  Close(3);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(kMatchesFile), kept + FormatMatchRow(earlier) + FormatMatchRow(cutOff));
  EXPECT_FALSE(fs::exists(kOpenMatchFile));
}

TEST_F(MatchRecordProgramTest, HandEditedMatchesCsvWithoutALastLineEndStillGetsWholeRows) {
  WriteFile(kMatchesFile, MatchesFileStart() + "note by hand");
  MatchRow cutOff;
  cutOff.closedBy = kClosedByInterruption;
  WriteFile(kOpenMatchFile, FormatMatchRow(cutOff));
  Close(3);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(kMatchesFile),
            MatchesFileStart() + "note by hand\r\n" + FormatMatchRow(cutOff));
}

TEST_F(MatchRecordProgramTest, MatchesOpenThatHoldsNoRowsIsLeftAlone) {
  const std::string foreign = "not,a\r\nrecord\"";
  WriteFile(kOpenMatchFile, foreign);
  ::testing::internal::CaptureStderr();
  Close(3);
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("holds no match rows"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(kMatchesFile));
  EXPECT_EQ(ReadFile(kOpenMatchFile), foreign);
}

}  // namespace
