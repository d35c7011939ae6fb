// The whole program with its menu background replaced by a hostile file: the menu
// still appears, reading and memory stay bounded, and the picture is simply left out.
#include <filesystem>
#include <string>
#include <vector>

#include "kit/hostile_images.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildReport;
using testing_support::ProgramTest;

constexpr long long kGiB = 1LL << 30;
constexpr long long kMiB = 1LL << 20;

class HostileBackgroundTest : public ProgramTest {
 protected:
  // image/ becomes a folder of links to the pack's pictures, without back.bmp.
  fs::path ImageFolderWithoutBackground() {
    RemoveData("image");
    const fs::path folder = work_ / "image";
    fs::create_directory(folder);
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLMOOR_PACK_DIR) / "image")) {
      if (entry.path().filename() != "back.bmp") {
        fs::create_symlink(entry.path(), folder / entry.path().filename());
      }
    }
    return folder / "back.bmp";
  }

  // Runs the program in a child up to its third frame; it reports its exit code, the
  // frames presented, whether the menu's selection marker shows in the last one, and the
  // bytes it read.
  ChildReport RunToTheMenu() {
    return testing_support::RunInChild([this] {
      const long long before = testing_support::BytesReadSoFar();
      const int rc = Run();
      const long long read = testing_support::BytesReadSoFar() - before;
      bool marker = false;
      const kit::headless::Frame& last = harness_.LastFrame();
      for (int y = 240; y < 260; ++y) {
        for (int x = 250; x < 272; ++x) marker = marker || last.Pixel(x, y) == 0xFFFFFFu;
      }
      return std::vector<long long>{rc, harness_.PresentCount(), marker ? 1 : 0, read};
    });
  }
};

TEST_F(HostileBackgroundTest, TheMenuAppearsWithBoundedCost) {
  struct Case {
    const char* name;
    std::vector<unsigned char> head;
    long long size;  // 0: the head is the whole file; otherwise the rest is a hole
  };
  const Case cases[] = {
      {"a valid 16384 x 16384 PNG", testing_support::BlackPng(16384, 16384), 0},
      {"2 GiB starting with BM", {'B', 'M'}, 2 * kGiB},
      {"2 GiB with a 16384 x 16384 BMP header", testing_support::BmpHeaders(16384, 16384, 32, 54),
       2 * kGiB},
  };
  Close(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path background = ImageFolderWithoutBackground();
    ASSERT_TRUE(c.size == 0 ? testing_support::WriteFile(background, c.head)
                            : testing_support::WriteSparseFile(background, c.head, c.size));
    const ChildReport report = RunToTheMenu();
    ASSERT_TRUE(report.exitedNormally);
    ASSERT_EQ(report.values.size(), 4u);
    EXPECT_EQ(report.values[0], 0);
    EXPECT_EQ(report.values[1], 3);
    EXPECT_EQ(report.values[2], 1) << "no menu marker";
    // Reading the whole file, or decoding the picture, would cost gigabytes.
    EXPECT_LT(report.values[3], 16 * kMiB);
    EXPECT_LT(report.peakGrowthKiB, 100 * 1024);
    fs::remove_all(work_ / "image");
  }
}

}  // namespace
