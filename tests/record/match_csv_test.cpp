// The spreadsheet form of a row: times with their offset, quoting, cells kept as text,
// and the reader that takes rows back.
#include "record/match_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The last field is the offset from UTC in minutes, and the sign covers hours and minutes
// together: -210 is 3 * 60 + 30 west, so "-03:30", and 345 gives "+05:45".
TEST(MatchCsvTest, LocalTimesCarryTheirOffsetFromUtc) {
  struct Case {
    kit::LocalDateTime time;
    const char* text;
  };
  for (const Case& c : {
           Case{{2027, 1, 2, 10, 5, 9, 540}, "2027-01-02T10:05:09+09:00"},
           Case{{2026, 12, 31, 23, 59, 59, 0}, "2026-12-31T23:59:59+00:00"},
           Case{{2027, 3, 14, 1, 2, 3, -210}, "2027-03-14T01:02:03-03:30"},
           Case{{2027, 7, 1, 0, 0, 0, 345}, "2027-07-01T00:00:00+05:45"},
       }) {
    EXPECT_EQ(FormatLocalTime(c.time), c.text);
  }
}

// Two separate steps: a cell whose first character could start a formula gets a leading
// apostrophe, and a cell holding a comma, quote or line break is then quoted. "\tx" needs only the
// first, "\rx" needs both, and "a=b" needs neither because its "=" is not in front.
TEST(MatchCsvTest, TextCellsAreQuotedAndNeverReadAsFormulas) {
  struct Case {
    const char* text;
    const char* cell;
  };
  for (const Case& c : {
           Case{"Team1", "Team1"},
           Case{"", ""},
           Case{"a,b", "\"a,b\""},
           Case{"say \"hi\"", "\"say \"\"hi\"\"\""},
           Case{"two\nlines", "\"two\nlines\""},
           Case{"=1+1", "'=1+1"},
           Case{"+81", "'+81"},
           Case{"-5", "'-5"},
           Case{"@here", "'@here"},
           Case{"\tx", "'\tx"},
           Case{"\rx", "\"'\rx\""},
           Case{"=HYPERLINK(\"u\",\"v\")", "\"'=HYPERLINK(\"\"u\"\",\"\"v\"\")\""},
           Case{"a=b", "a=b"},
       }) {
    EXPECT_EQ(TextCell(c.text), c.cell) << c.text;
  }
}

// One row that meets most of the writer's rules at once: a name needing conversion and quoting, a
// name like a formula, a negative score and swapped colours.
MatchRow SampleRow() {
  MatchRow row;
  row.started = {2027, 1, 2, 10, 0, 0, 540};
  row.closed = {2027, 1, 2, 10, 3, 30, 540};
  row.closedBy = kClosedByAllReset;
  row.clockRanOut = true;
  row.resetMs = 180000;
  row.timeRunMs = 180000;
  row.teamNames[0] = "ロボ部, \"A\"";  // CP932 bytes in this source's compiled form
  row.teamNames[1] = "=cmd";
  row.scores[0] = 12;
  row.scores[1] = -3;
  row.team1Red = false;
  row.victoryTeam = 1;
  return row;
}

TEST(MatchCsvTest, RowIsUtf8WithCrlfAndNumbersStayNumbers) {
  // The score -3 stays bare, while the text "-5" would get an apostrophe: the guard is for text
  // cells only. Times go from 180000 ms to 180 s.
  EXPECT_EQ(FormatMatchRow(SampleRow()),
            "2027-01-02T10:00:00+09:00,2027-01-02T10:03:30+09:00,AllReset,ran out,180,180,"
            "\"\xE3\x83\xAD\xE3\x83\x9C\xE9\x83\xA8, \"\"A\"\"\",12,blue,'=cmd,-3,red,Team 1\r\n");
}

TEST(MatchCsvTest, TimeRunIsInWholeSecondsRoundedDown) {
  MatchRow row = SampleRow();
  row.teamNames[0] = "A";
  // 1999 / 1000 gives 1; rounding to nearest would give 2.
  row.timeRunMs = 1999;
  row.clockRanOut = false;
  // No winning team leaves the last cell empty, but the column is still there.
  row.victoryTeam = 0;
  const auto rows = ParseCsv(FormatMatchRow(row));
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(kMatchColumns));
  EXPECT_EQ(rows[0][3], "stopped early");
  EXPECT_EQ(rows[0][5], "1");
  EXPECT_EQ(rows[0][12], "");
}

TEST(MatchCsvTest, ReaderTakesBackWhatTheWriterWrote) {
  const std::string text = MatchesFileStart() + FormatMatchRow(SampleRow());
  bool complete = false;
  const auto rows = ParseCsv(text, &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(kMatchColumns));
  EXPECT_EQ(rows[0][0], "Started");
  EXPECT_EQ(rows[0][12], "V");
  ASSERT_EQ(rows[1].size(), static_cast<std::size_t>(kMatchColumns));
  EXPECT_EQ(rows[1][6], "\xE3\x83\xAD\xE3\x83\x9C\xE9\x83\xA8, \"A\"");
  // The reader undoes quoting only; the apostrophe is part of the cell and stays.
  EXPECT_EQ(rows[1][9], "'=cmd");
}

TEST(MatchCsvTest, ReaderTellsACutOffRowAndTakesLfLineEnds) {
  // Starts as true so that the reader has to clear it.
  bool complete = true;
  // The line break falls inside an open quote, so it belongs to the cell and starts no second row.
  EXPECT_EQ(ParseCsv("a,\"b\nc", &complete).size(), 1u);
  EXPECT_FALSE(complete);
  // Closed quotes are not enough: a last row without its line end also counts as cut off, yet is
  // still returned.
  EXPECT_EQ(ParseCsv("a,b", &complete).size(), 1u);
  EXPECT_FALSE(complete);
  const auto rows = ParseCsv("a,b\nc,\"d\"\"\"\n", &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"c", "d\""}));
}

}  // namespace
