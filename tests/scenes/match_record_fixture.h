// The timer screen with the match record: a short match (5 s), the countdown off, and
// the record's files read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "record/match_csv.h"
#include "record/match_record.h"

namespace testing_support {

// 2027-01-02 01:00:00 UTC, 10:00 in Japan: where the tests set the wall clock.
inline constexpr std::int64_t kTenInJapan = 1798851600;
inline constexpr int kJapan = 540;

class MatchRecordTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WriteSettings(0, 5);
    Enter();
    RunFrame();
    ClickAt(555, 10);  // the countdown switch to OFF
  }

  // The content of a regular file; empty for anything else.
  static std::string ReadFile(const char* name) {
    if (!std::filesystem::is_regular_file(name)) return {};
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Matches.csv's rows after its header, which must be the one a new file starts with.
  static std::vector<std::vector<std::string>> RecordedRows() {
    const std::string text = ReadFile(kMatchesFile);
    EXPECT_EQ(text.substr(0, MatchesFileStart().size()), MatchesFileStart());
    bool complete = false;
    auto rows = ParseCsv(text, &complete);
    EXPECT_TRUE(complete);
    if (!rows.empty()) rows.erase(rows.begin());
    for (const auto& row : rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(kMatchColumns));
    return rows;
  }

  void SetWallClock(std::int64_t secondsAfterTen) {
    harness_.SetWallClock(kTenInJapan + secondsAfterTen, kJapan);
  }
  // Replaces a team's name (1 or 2) with UTF-8 text, as typed.
  void TypeName(int team, const std::string& utf8) {
    ClickAt(team == 1 ? 100 : 400, 300);
    for (int i = 0; i < 5; ++i) TapKey(kit::key::kBackspace);  // "Team1"
    Do([utf8](kit::headless::Input& in) { in.TypeText(utf8); });
    RunFrame();
    TapKey(kit::key::kEnter);
  }
  void AllReset() { ClickAt(320, 267); }
  void Start() { TapKey(kit::key::kSpace); }
};

// Names a spreadsheet could misread: a formula with a comma and quotes, and kana with a
// comma and quotes, as typed (UTF-8) and as the record must give them back.
inline const std::string kFormulaName = "=SUM(A1),\"x\"";
inline const std::string kFormulaCell = "'=SUM(A1),\"x\"";
// "ロボ部, "改""
inline const std::string kKanaName = "\xE3\x83\xAD\xE3\x83\x9C\xE9\x83\xA8, \"\xE6\x94\xB9\"";

}  // namespace testing_support
