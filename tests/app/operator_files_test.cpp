// The whole program with the operator's own files: a JPEG background named back.bmp,
// Ogg Vorbis music and victory sound named as MP3 and WAV under paths written the
// Windows way in another letter case; and files it cannot use, each named once a visit
// on standard error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;
using kit::SoundAction;
using testing_support::ProgramTest;

const fs::path kData = QUILLMOOR_TEST_DATA;

class OperatorFilesProgramTest : public ProgramTest {
 protected:
  // A folder of the pack made the test's own: the pack's entries, less `leave`.
  void OwnFolder(const char* dir, const std::vector<std::string>& leave = {}) {
    RemoveData(dir);
    fs::create_directory(work_ / dir);
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLMOOR_PACK_DIR) / dir)) {
      const std::string name = entry.path().filename().string();
      if (std::find(leave.begin(), leave.end(), name) == leave.end()) {
        // A link where the system lets the test make one, else a copy (Windows).
        std::error_code ec;
        fs::create_symlink(entry.path(), work_ / dir / name, ec);
        if (ec) fs::copy(entry.path(), work_ / dir / name, fs::copy_options::recursive);
      }
    }
  }
  void Place(const char* file, const fs::path& relative) {
    fs::create_directories((work_ / relative).parent_path());
    fs::copy_file(kData / file, work_ / relative, fs::copy_options::overwrite_existing);
  }
  static void SaveSoundPaths(const char* music, const char* victory) {
    settings = DefaultSettings();
    std::snprintf(settings.musicPath, sizeof settings.musicPath, "%s", music);
    std::snprintf(settings.victorySoundPath, sizeof settings.victorySoundPath, "%s", victory);
    ASSERT_EQ(SaveSettings(), 0);
    settings = DefaultSettings();
  }
  // Occurrences of `text` in `all`.
  static int Count(const std::string& all, const std::string& text) {
    int n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
      ++n;
    }
    return n;
  }
};

TEST_F(OperatorFilesProgramTest, FilesAreUsedWhateverTheirNameCaseOrSeparators) {
  OwnFolder("image", {"back.bmp"});
  Place("picture.jpg", "image/back.bmp");
  OwnFolder("sound");
  Place("tone660_long.ogg", "sound/Music/bgm.mp3");
  Place("tone440_short.ogg", "sound/Victory.WAV");
  SaveSoundPaths("sound\\music\\BGM.MP3", "SOUND\\victory.wav");

  std::uint32_t menuRed = 0, menuGreen = 0;
  harness_.OnPresent([&](const kit::headless::Frame& f) {
    if (harness_.PresentCount() == 2) menuRed = f.Pixel(2, 2), menuGreen = f.Pixel(8, 12);
  });
  Tap(3, kit::key::kEnter);  // "タイマー"
  Close(20);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  // The JPEG drawn at its own size from the top-left corner.
  EXPECT_GT(menuRed >> 16 & 0xFF, 200u) << std::hex << menuRed;
  EXPECT_LT(menuRed & 0xFF, 60u) << std::hex << menuRed;
  EXPECT_GT(menuGreen >> 8 & 0xFF, 200u) << std::hex << menuGreen;
  for (const char* path : {"BGM.MP3", "victory.wav"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(harness_.SoundEvents(SoundAction::kLoad, path).size(), 1u);
    EXPECT_EQ(harness_.SoundEvents(SoundAction::kLoadFailed, path).size(), 0u);
  }
}

// Missing: the victory sound and the pause button's picture (loaded again at every
// start). Each is named once in each visit of the timer screen that loads it.
TEST_F(OperatorFilesProgramTest, EachUnusableFileIsNamedOnceAVisit) {
  OwnFolder("image", {"pause.png", "pause_hover.png"});
  SaveSoundPaths("sound/bgm.mp3", "sound\\gone.mp3");
  harness_.SetPresentLimit(3000);
  Tap(3, kit::key::kEnter);  // the timer: first visit
  // Start, pause and start again: the pause picture is loaded twice.
  Tap(20, kit::key::kSpace);
  Tap(400, kit::key::kSpace);
  Tap(420, kit::key::kSpace);
  // "top", and "はい" in the dialog: back on the menu, then the timer again.
  Move(800, 25, 10);
  Press(801);
  Release(802);
  Move(806, 200, 265);
  Press(807);
  Release(808);
  Tap(830, kit::key::kEnter);
  Close(860);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(Count(said, "quillmoor: cannot use \"sound\\gone.mp3\": not found\n"), 2) << said;
  EXPECT_EQ(Count(said, "quillmoor: cannot use \"image/pause.png\": not found\n"), 1) << said;
  EXPECT_EQ(Count(said, "quillmoor: cannot use \"image/pause_hover.png\": not found\n"), 1) << said;
  EXPECT_EQ(Count(said, "\n"), 4) << said;
}

}  // namespace
