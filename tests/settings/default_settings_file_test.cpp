// The Settings.dat the build puts into the run folder, and the tool that writes it only
// where there is none.
#include <cstdlib>
#include <string>

#include "scratch_folder.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;
using settings_testing::Bytes;
using settings_testing::FolderEntries;
using settings_testing::ReadFile;
using settings_testing::RecordBytes;
using settings_testing::ScratchFolderTest;
using settings_testing::SentinelRecord;
using settings_testing::WriteFile;

SettingsRecord ExpectedRecord() {
  SettingsRecord record = DefaultSettings();
  std::strcpy(record.musicPath, "sound/bgm.mp3");
  std::strcpy(record.victorySoundPath, "sound/victory.mp3");
  return record;
}

TEST_F(ScratchFolderTest, RunFolderSettingsNameThePackSounds) {
  fs::path run = QUILLMOOR_RUN_DIR;
  fs::current_path(run);
  settings = SentinelRecord();
  ASSERT_TRUE(LoadSettings());
  // No byte 0x0A in this record, so every record byte comes from the file's 528.
  EXPECT_EQ(fs::file_size("Settings.dat"), 528u);
  EXPECT_EQ(RecordBytes(settings), RecordBytes(ExpectedRecord()));
  EXPECT_EQ(settings.resetMinutes, 3);
  EXPECT_EQ(settings.resetSeconds, 0);
  EXPECT_EQ(settings.redOnLeft, 1);
  EXPECT_TRUE(fs::is_regular_file(run / settings.musicPath));
  EXPECT_TRUE(fs::is_regular_file(run / settings.victorySoundPath));
}

int RunTool(const fs::path& target) {
  std::string command = "/usr/bin/python3 '" QUILLMOOR_SOURCE_DIR
                        "/assets/settings/make_settings.py' '" +
                        target.string() + "'";
  return std::system(command.c_str());
}

TEST_F(ScratchFolderTest, ToolWritesTheDefaultsWhereThereIsNoFile) {
  ASSERT_EQ(RunTool(work_ / "fresh" / "Settings.dat"), 0);
  EXPECT_EQ(FolderEntries(work_ / "fresh"), std::vector<std::string>{"Settings.dat"});
  fs::current_path(work_ / "fresh");
  settings = SentinelRecord();
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(RecordBytes(settings), RecordBytes(ExpectedRecord()));
}

TEST_F(ScratchFolderTest, ToolLeavesAnExistingFileOrLinkAlone) {
  Bytes operatorFile = {0x0D, 0x0A, 1, 2, 3};
  WriteFile("Settings.dat", operatorFile);
  ASSERT_EQ(RunTool(work_ / "Settings.dat"), 0);
  EXPECT_EQ(ReadFile("Settings.dat"), operatorFile);

  ASSERT_EQ(fs::remove("Settings.dat"), true);
  fs::create_symlink("elsewhere/mine.dat", "Settings.dat");
  ASSERT_EQ(RunTool(work_ / "Settings.dat"), 0);
  EXPECT_EQ(fs::read_symlink("Settings.dat"), "elsewhere/mine.dat");
  EXPECT_EQ(FolderEntries(work_), std::vector<std::string>{"Settings.dat"});
}

}  // namespace
