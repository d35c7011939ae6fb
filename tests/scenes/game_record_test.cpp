// Matches on record from the timer screen: a match to TIME UP closed by AllReset, a
// false start, names a spreadsheet could misread, and a Matches.csv that cannot be
// written.
#include <filesystem>
#include <ostream>
#include <string>

#include "kit/encoding.h"
#include "match_record_fixture.h"
#include "support/file_access.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kFormulaCell;
using testing_support::kFormulaName;
using testing_support::kKanaName;
using testing_support::MatchRecordTest;

TEST_F(MatchRecordTest, MatchToTimeUpWithScoresAndAVIsOneRowWhenAllResetClosesIt) {
  ClickAt(280, 465);  // team 1 +5 before the start: the board as it stands counts
  SetWallClock(0);
  Start();
  EXPECT_TRUE(MatchIsOpen());
  Frames(160);
  ASSERT_EQ(game_->remainingMs, 0);
  // Entered after TIME UP, and R keeps the board: all of it belongs to this match.
  ClickAt(200, 465);  // team 1 +1
  ClickAt(600, 465);  // team 2 +5
  ClickAt(20, 270);   // team 1's V
  TapKey(kit::key::kR);
  EXPECT_TRUE(fs::exists(kOpenMatchFile));
  SetWallClock(450);
  AllReset();
  AllReset();  // nothing open any more: no second row

  EXPECT_EQ(ReadFile(kMatchesFile),
            MatchesFileStart() +
                "2027-01-02T10:00:00+09:00,2027-01-02T10:07:30+09:00,AllReset,ran out,5,5,"
                "Team1,6,red,Team2,5,blue,Team 1\r\n");
  EXPECT_FALSE(fs::exists(kOpenMatchFile));
  EXPECT_TRUE(harness_.MessageBoxes().empty());
}

TEST_F(MatchRecordTest, FalseStartIsClosedByTheNextStartAndKeepsWhatWasEnteredAfterR) {
  Start();
  Frames(10);
  TapKey(kit::key::kR);
  ClickAt(520, 465);  // team 2 +1, after R: still the first match's
  ClickAt(620, 270);  // team 2's V
  Start();
  Frames(45);
  ClickAt(620, 270);  // the V taken back in the second match
  AllReset();

  const auto rows = RecordedRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2], kClosedByNextMatch);
  EXPECT_EQ(rows[0][3], "stopped early");
  EXPECT_EQ(rows[0][4], "5");
  EXPECT_EQ(rows[0][5], "0");
  EXPECT_EQ(rows[0][10], "1");
  EXPECT_EQ(rows[0][12], "Team 2");
  EXPECT_EQ(rows[1][2], kClosedByAllReset);
  EXPECT_EQ(rows[1][3], "stopped early");
  EXPECT_EQ(rows[1][5], "1");
  EXPECT_EQ(rows[1][10], "1");
  EXPECT_EQ(rows[1][12], "");
}

TEST_F(MatchRecordTest, NamesWithCommasQuotesKanaAndAFormulaComeBackAsTyped) {
  TypeName(1, kFormulaName);
  TypeName(2, kKanaName);
  ClickAt(360, 465);  // team 2 -5: a negative score stays a number
  Start();
  Frames(5);
  AllReset();

  const auto rows = RecordedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][6], kFormulaCell);
  EXPECT_EQ(rows[0][9], kKanaName);
  EXPECT_EQ(rows[0][10], "-5");
  const std::string text = ReadFile(kMatchesFile);
  EXPECT_NE(text.find(",\"'=SUM(A1),\"\"x\"\"\",0,red,"), std::string::npos) << text;
}

struct UnwritableCase {
  const char* what;
  void (*make)();
  const char* reason;  // as the operator is told (CP932)
  const char* english;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.what; }

class UnwritableRecordTest : public MatchRecordTest,
                             public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableRecordTest, MatchGoesOnAndTheOperatorIsToldOnceWhenLeaving) {
  GetParam().make();
  const std::string before = ReadFile(kMatchesFile);
  ::testing::internal::CaptureStderr();
  Start();
  Frames(5);
  ClickAt(200, 465);
  AllReset();
  Start();  // the next match starts as ever
  EXPECT_TRUE(game_->running);
  Frames(5);
  AllReset();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(harness_.MessageBoxes().empty());

  // Nothing was lost: both rows wait in Matches.open, and Matches.csv is as it was.
  EXPECT_EQ(ReadFile(kMatchesFile), before);
  bool complete = false;
  const auto waiting = ParseCsv(ReadFile(kOpenMatchFile), &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0][7], "1");

  std::error_code ec;
  const std::u8string where = (fs::current_path() / kMatchesFile).u8string();
  const std::string whereUtf8(where.begin(), where.end());
  EXPECT_EQ(said, "quillmoor: cannot write the match record \"" + whereUtf8 +
                      "\": " + GetParam().english + "\n");

  game_->Finalize();
  entered_ = false;
  ASSERT_EQ(harness_.MessageBoxes().size(), 1u);
  const auto& box = harness_.MessageBoxes()[0];
  EXPECT_EQ(box.caption, "試合の記録");
  EXPECT_EQ(box.text, "試合の記録を書き込めませんでした。\n" + kit::Utf8ToCp932(whereUtf8) +
                          "\n（" + GetParam().reason +
                          "）\n書き込めなかった試合は Matches.open に残してあり、次に書き込めた"
                          "ときに Matches.csv に加えます。");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableRecordTest,
    ::testing::Values(UnwritableCase{"ReadOnlyFile",
                                     [] {
                                       std::ofstream(kMatchesFile, std::ios::binary)
                                           << MatchesFileStart();
                                       ASSERT_TRUE(testing_support::MakeReadOnly(kMatchesFile));
                                     },
                                     "読み取り専用です", "read-only"},
                      UnwritableCase{"FolderInItsPlace", [] { fs::create_directory(kMatchesFile); },
                                     "同じ名前のフォルダなどがあります",
                                     "a folder or other non-file has that name"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MatchRecordTest, RowsThatWaitedGoIntoMatchesCsvOnceItCanBeWrittenAgain) {
  std::ofstream(kMatchesFile, std::ios::binary) << MatchesFileStart();
  ASSERT_TRUE(testing_support::MakeReadOnly(kMatchesFile));
  ::testing::internal::CaptureStderr();
  Start();
  ClickAt(200, 465);
  AllReset();
  (void)::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(testing_support::MakeWritable(kMatchesFile));
  Start();
  ClickAt(600, 465);
  AllReset();

  const auto rows = RecordedRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][7], "1");
  EXPECT_EQ(rows[1][10], "5");
  EXPECT_FALSE(fs::exists(kOpenMatchFile));
}

}  // namespace
