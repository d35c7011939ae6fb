// The tool that writes the default Settings.dat only where there is none, and the check
// by which the build refuses settings naming sounds its data pack lacks. No test reads
// the run folder's own file: it is the operator's.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

int RunTool(const fs::path& target, const std::string& options = "") {
  std::string command = "/usr/bin/python3 '" QUILLMOOR_SOURCE_DIR
                        "/assets/settings/make_settings.py' '" +
                        target.string() + "' " + options + " 2>/dev/null";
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

// The build writes the pack's Settings.dat with --check-sounds-in and stops when the
// tool fails: the settings it ships must name the pack's own music and victory sound.
TEST_F(ScratchFolderTest, ToolFailsWhenTheSettingsNameSoundsThePackLacks) {
  struct Case {
    const char* name;
    std::vector<std::string> soundsInPack;
    Bytes settingsFile;  // empty: the tool writes its default
    bool passes;
  };
  SettingsRecord otherMusic = ExpectedRecord();
  std::strcpy(otherMusic.musicPath, "sound/mine.mp3");
  const std::vector<Case> cases = {
      {"both there", {"sound/bgm.mp3", "sound/victory.mp3"}, {}, true},
      {"no music", {"sound/victory.mp3"}, {}, false},
      {"no victory sound", {"sound/bgm.mp3"}, {}, false},
      {"a folder in place of the music", {"sound/victory.mp3", "sound/bgm.mp3/"}, {}, false},
      {"file names other music",
       {"sound/bgm.mp3", "sound/victory.mp3"},
       RecordBytes(otherMusic),
       false},
      {"file cut short", {"sound/bgm.mp3", "sound/victory.mp3"}, Bytes(100, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pack = work_ / "pack";
    fs::remove_all(pack);
    fs::create_directories(pack / "sound");
    for (const std::string& sound : c.soundsInPack) {
      if (sound.back() == '/') {
        fs::create_directories(pack / sound);
      } else {
        WriteFile(pack / sound, {1});
      }
    }
    if (!c.settingsFile.empty()) WriteFile(pack / "Settings.dat", c.settingsFile);
    const int status = RunTool(pack / "Settings.dat", "--check-sounds-in '" + pack.string() + "'");
    EXPECT_EQ(status == 0, c.passes) << "exit status " << status;
  }
}

}  // namespace
