// A damaged data pack never stops the program.
#include <fstream>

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
      fs::copy(fs::path(QUILLMOOR_RUN_DIR) / dir, work_ / dir, fs::copy_options::recursive);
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

}  // namespace
