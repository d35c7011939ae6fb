// Saves that keep faith with the Settings.dat the operator has: a read-only file is never
// replaced, a folder that takes no new file gets the file written in place, and what a
// killed save left behind is cleared away.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "scratch_folder.h"
#include "settings/settings.h"
#include "support/file_access.h"

namespace {

namespace fs = std::filesystem;
using settings_testing::Bytes;
using settings_testing::FolderEntries;
using settings_testing::ReadFile;
using settings_testing::RecordBytes;
using settings_testing::RecordFromBytes;
using settings_testing::ScratchFolderTest;
using settings_testing::WriteFile;

using Names = std::vector<std::string>;

// The file already there: 10 minutes, so 529 bytes (the 0x0A stored as 0x0D 0x0A).
Bytes PreviousFile() {
  SettingsRecord previous = DefaultSettings();
  previous.resetMinutes = 10;
  Bytes file = RecordBytes(previous);
  file.insert(file.begin() + 4, 0x0D);
  return file;
}

// What a save of 7 minutes writes: 528 bytes.
SettingsRecord SevenMinutes() {
  SettingsRecord record = DefaultSettings();
  record.resetMinutes = 7;
  return record;
}

class ReadOnlyFileTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    // Windows does not delete read-only files.
    std::error_code ignored;
    if (fs::exists("Settings.dat", ignored)) testing_support::MakeWritable("Settings.dat");
    ScratchFolderTest::TearDown();
  }
};

TEST_F(ReadOnlyFileTest, IsNeverReplacedAndTheSaveFails) {
  // As root too: a file nobody may write stays as it is, though root could replace it.
  WriteFile("Settings.dat", PreviousFile());
  ASSERT_TRUE(testing_support::MakeReadOnly("Settings.dat"));
  settings = SevenMinutes();
  EXPECT_EQ(SaveSettings(), -1);
  EXPECT_EQ(ReadFile("Settings.dat"), PreviousFile());
  EXPECT_EQ(FolderEntries("."), Names{"Settings.dat"});
  // Writable again, the same save goes through.
  ASSERT_TRUE(testing_support::MakeWritable("Settings.dat"));
  EXPECT_EQ(SaveSettings(), 0);
  EXPECT_EQ(RecordFromBytes(ReadFile("Settings.dat")).resetMinutes, 7);
}

enum class Existing { kNone, kWritable, kReadOnly };

struct RefusingFolderCase {
  const char* name;
  Existing existing;
  int result;
  bool newBytes;  // the file holds the new settings afterwards
};

void PrintTo(const RefusingFolderCase& c, std::ostream* os) { *os << c.name; }

class RefusingFolderTest : public ReadOnlyFileTest,
                           public ::testing::WithParamInterface<RefusingFolderCase> {};

TEST_P(RefusingFolderTest, WritesAWritableFileInPlaceAndNothingElse) {
  const RefusingFolderCase& c = GetParam();
  if (c.existing != Existing::kNone) {
    WriteFile("Settings.dat", PreviousFile());
    // Writable for every user: the save may run as an unprivileged one.
    fs::permissions("Settings.dat", fs::perms::all, fs::perm_options::add);
    if (c.existing == Existing::kReadOnly) {
      ASSERT_TRUE(testing_support::MakeReadOnly("Settings.dat"));
    }
  }
  settings = SevenMinutes();
  std::string why;
  const std::optional<int> result = testing_support::RunWhileFolderRefusesNewFiles(
      work_.string(), [] { return SaveSettings(); }, why);
  if (!result) GTEST_SKIP() << why;
  EXPECT_EQ(*result, c.result);
  if (c.existing == Existing::kNone) {
    EXPECT_EQ(FolderEntries("."), Names{});
    return;
  }
  EXPECT_EQ(FolderEntries("."), Names{"Settings.dat"});
  if (c.newBytes) {
    EXPECT_EQ(ReadFile("Settings.dat"), RecordBytes(SevenMinutes()));
  } else {
    EXPECT_EQ(ReadFile("Settings.dat"), PreviousFile());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusingFolderTest,
    ::testing::Values(RefusingFolderCase{"writableFile", Existing::kWritable, 0, true},
                      RefusingFolderCase{"readOnlyFile", Existing::kReadOnly, -1, false},
                      RefusingFolderCase{"noFile", Existing::kNone, -1, false}),
    [](const ::testing::TestParamInfo<RefusingFolderCase>& info) { return info.param.name; });

std::string TemporaryName(unsigned long processId, int counter) {
  return ".Settings.dat." + std::to_string(processId) + "." + std::to_string(counter) + ".tmp";
}

TEST_F(ScratchFolderTest, RemovesTemporaryFilesThatKilledSavesLeft) {
  const unsigned long self = testing_support::ThisProcessId();
  const unsigned long finished = testing_support::FinishedProcessId();
  const unsigned long running = testing_support::OtherRunningProcessId();
  ASSERT_NE(running, 0u) << "no other running process found";
  const std::string ours = TemporaryName(self, 12);
  const std::string endedOne = TemporaryName(finished, 0);
  const std::string runningOne = TemporaryName(running, 3);
  // Names that only look alike are not ours to remove.
  const Names others = {".Settings.dat.notes.tmp", ".Settings.dat.12.tmp", "Settings.dat.tmp",
                        runningOne};
  for (const std::string& name : others) WriteFile(name, {1, 2, 3});
  WriteFile(ours, Bytes(200, 0x41));
  WriteFile(endedOne, {});
  WriteFile("Settings.dat", PreviousFile());

  settings = SevenMinutes();
  ASSERT_EQ(SaveSettings(), 0);
  Names expected = others;
  expected.push_back("Settings.dat");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries("."), expected);
  EXPECT_EQ(ReadFile("Settings.dat"), RecordBytes(SevenMinutes()));
  EXPECT_EQ(ReadFile(runningOne), (Bytes{1, 2, 3}));
}

}  // namespace
