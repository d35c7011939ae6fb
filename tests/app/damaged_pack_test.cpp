// A damaged data pack never stops the program; a missing one is reported on stderr.
#include <fstream>
#include <string>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramTest;

class DamagedPackTest : public ProgramTest {
 protected:
  // Replaces the linked pack by a copy in which every file is cut to half its length
  // or replaced by garbage, alternately.
  void DamageEveryFile() {
    int n = 0;
    for (const char* dir : {"image", "sound", "font"}) {
      RemoveData(dir);
      fs::copy(fs::path(QUILLMOOR_PACK_DIR) / dir, work_ / dir, fs::copy_options::recursive);
    }
    for (const auto& entry : fs::recursive_directory_iterator(work_)) {
      if (!entry.is_regular_file()) continue;
      const auto size = entry.file_size();
      if (n++ % 2 == 0) {
        fs::resize_file(entry.path(), size / 2);
      } else {
        std::ofstream out(entry.path(), std::ios::binary | std::ios::trunc);
        for (std::uintmax_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 7919u) >> 3));
      }
      ++damaged_;
    }
  }
  int damaged_ = 0;
};

TEST_F(DamagedPackTest, ReachesTheEndScreenAndEndsNormally) {
  DamageEveryFile();
  ASSERT_GT(damaged_, 15);
  Tap(2, kit::key::kUp);
  Tap(5, kit::key::kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(harness_.PresentCount(), 6 + 19 + 151);
  const auto& end = harness_.LastFrame();
  EXPECT_EQ(end.Pixel(0, 0), 0x272727u);
}

TEST_F(DamagedPackTest, MissingPackReachesTheEndScreen) {
  for (const char* dir : {"image", "sound", "font"}) RemoveData(dir);
  Tap(2, kit::key::kUp);
  Tap(5, kit::key::kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(harness_.PresentCount(), 6 + 19 + 151);
}

// Started from a folder without (some of) the data: one line on stderr names the
// working folder, the folders missing and what to do; with all of them, nothing.
TEST_F(DamagedPackTest, MissingDataFoldersAreNamedOnceOnStderr) {
  struct Case {
    std::vector<const char*> removed;
  };
  const std::vector<Case> cases = {{{"image", "sound", "font"}}, {{"font"}}, {{}}};
  for (const Case& c : cases) {
    std::string removed;
    for (const char* dir : c.removed) removed += std::string(dir) + " ";
    SCOPED_TRACE("removed: " + removed);
    kit::headless::Harness harness;  // a fresh kit for each run
    harness.SetPresentLimit(1000);
    ResetProgramWideState();
    for (const char* dir : {"image", "sound", "font"}) {
      RemoveData(dir);
      LinkData(dir);
    }
    for (const char* dir : c.removed) RemoveData(dir);
    harness.AnswerMessageBoxes({kit::kAnswerNo});
    harness.AtFrame(2, [](kit::headless::Input& in) { in.CloseWindow(); });
    ::testing::internal::CaptureStderr();
    const int rc = QuillmoorMain();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 0);
    if (c.removed.empty()) {
      EXPECT_EQ(err, "");
      continue;
    }
    const std::string line = "quillmoor: the working folder " + work_.string() + " has no ";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << "more than once: " << err;
    // The list between "has no " and the colon.
    const std::size_t from = err.find(line) + line.size();
    const std::string missing = err.substr(from, err.find(':', from) - from);
    for (const char* dir : {"image", "sound", "font"}) {
      bool gone = false;
      for (const char* r : c.removed) gone = gone || std::string(r) == dir;
      EXPECT_EQ(missing.find(std::string(dir) + "/") != std::string::npos, gone)
          << dir << " in: " << err;
    }
    EXPECT_NE(err.find("start the program from the folder that holds image/, sound/ and font/"),
              std::string::npos)
        << err;
  }
}

}  // namespace
