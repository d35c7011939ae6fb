// What only Linux arranges here: the record read back by Python's csv module, and a
// match cut off by killing the process, appended when the program next starts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "match_record_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::kFormulaCell;
using testing_support::kFormulaName;
using testing_support::kKanaName;
using testing_support::MatchRecordTest;

TEST_F(MatchRecordTest, PythonsCsvReaderTakesTheRowsBackAsWritten) {
  TypeName(1, kFormulaName);
  TypeName(2, kKanaName);
  ClickAt(20, 270);  // team 1's V
  Start();
  Frames(5);
  AllReset();
  Start();
  AllReset();

  // Each cell on a line of its own, rows apart by an empty line.
  const char* script =
      "import csv, sys\n"
      "with open('Matches.csv', encoding='utf-8-sig', newline='') as f:\n"
      "    rows = list(csv.reader(f))\n"
      "with open('cells.txt', 'w', encoding='utf-8', newline='') as out:\n"
      "    for row in rows:\n"
      "        out.write(''.join(repr(c) + '\\n' for c in row) + '\\n')\n";
  std::ofstream("read_back.py", std::ios::binary) << script;
  ASSERT_EQ(std::system("/usr/bin/python3 read_back.py"), 0);
  const std::string cells = ReadFile("cells.txt");
  const auto rows = RecordedRows();
  ASSERT_EQ(rows.size(), 2u);
  std::string expected;
  // Python's repr of a str: quotes chosen as Python does for these texts.
  const auto repr = [](const std::string& s) {
    if (s.find('\'') != std::string::npos && s.find('"') == std::string::npos) {
      return "\"" + s + "\"";
    }
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("\\'") : std::string(1, c);
    return out + "'";
  };
  for (const auto& row : ParseCsv(MatchesFileStart())) {
    for (const auto& cell : row) expected += repr(cell) + "\n";
    expected += "\n";
  }
  for (const auto& row : rows) {
    for (const auto& cell : row) expected += repr(cell) + "\n";
    expected += "\n";
  }
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(rows[0][6], kFormulaCell);
  EXPECT_EQ(rows[0][9], kKanaName);
  EXPECT_EQ(rows[0][12], "Team 1");
}

TEST_F(MatchRecordTest, MatchCutOffByAKillIsAppendedAtTheNextStart) {
  // The screen this fixture entered stays unused: the child plays the match.
  game_->Finalize();
  entered_ = false;
  kit::Shutdown();
  WriteSettings(10, 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    harness_.SetPresentLimit(1 << 30);
    Enter();
    RunFrame();
    ClickAt(555, 10);
    Start();
    ClickAt(200, 465);  // team 1 +1 while the clock runs
    for (;;) RunFrame();
  }
  // Killed once Matches.open holds the match with its score.
  bool seen = false;
  for (int i = 0; i < 6000 && !seen; ++i) {
    const auto rows = ParseCsv(ReadFile(kOpenMatchFile));
    seen = rows.size() == 1 && rows[0].size() == static_cast<std::size_t>(kMatchColumns) &&
           rows[0][7] == "1";
    if (!seen) usleep(10000);
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(seen) << "the child never recorded its match";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(fs::exists(kMatchesFile));

  // The next start of the program puts it on record.
  harness_.AtFrame(3, [](kit::headless::Input& in) { in.CloseWindow(); });
  EXPECT_EQ(Run(), 0);
  const auto rows = RecordedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2], kClosedByInterruption);
  EXPECT_EQ(rows[0][3], "stopped early");
  EXPECT_EQ(rows[0][4], "600");
  EXPECT_EQ(rows[0][7], "1");
  EXPECT_FALSE(fs::exists(kOpenMatchFile));
}

}  // namespace
