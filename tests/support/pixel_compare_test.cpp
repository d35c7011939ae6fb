// The pixel checks report a known difference exactly: its count, first pixel and box,
// and PNGs that hold the actual, expected and difference pictures.
#include "support/pixel_compare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/kit.h"
#include "support/environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AreaIs;
using testing_support::AreaMatches;
using testing_support::Picture;
using testing_support::PicturesMatch;
using testing_support::PixelBox;

// Colours are 0x00RRGGBB as in the pictures. kMarked is the magenta that the difference picture
// gives to differing pixels, and no picture in these tests holds it.
constexpr std::uint32_t kGrey = 0x404040u;
constexpr std::uint32_t kRed = 0xFF0000u;
constexpr std::uint32_t kMarked = 0xFF00FFu;

// The PNGs go to a fresh folder of this test's own.
class PixelCompareTest : public ::testing::Test {
 protected:
  // MakeTempFolder returns an empty path on failure, and the assertion stops there, before an
  // empty name reaches the variable. Once the variable is set, a failing check anywhere in the
  // test body writes its PNGs into folder_.
  void SetUp() override {
    folder_ = testing_support::MakeTempFolder("pixel_compare").string();
    ASSERT_FALSE(folder_.empty());
    testing_support::SetEnvironment("QUILLMOOR_TEST_ARTIFACTS", folder_.c_str());
  }
  void TearDown() override {
    testing_support::SetEnvironment("QUILLMOOR_TEST_ARTIFACTS", nullptr);
    // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Lists the folder's direct entries in no particular order, so the tests look just at their
  // number.
  std::vector<fs::path> FilesWritten() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path());
    return files;
  }

  // The path the message names after "  <kind>: ".
  static std::string PathIn(const std::string& message, const std::string& kind) {
    // The message also has the word "expected" in its sentence about the first pixel. Requiring a
    // line break and two spaces before the kind, and ": " after it, finds the line with the path
    // instead. The capture runs to the end of that line, so paths with spaces survive; a message
    // without such a line gives "".
    std::smatch m;
    if (!std::regex_search(message, m, std::regex("\n  " + kind + ": ([^\n]+)"))) return "";
    return m[1];
  }

  // The PNG read back through the kit, as the same kind of picture.
  static Picture Load(const std::string& path) {
    // The harness is made before the kit starts. A kit that does not start, or an image whose size
    // cannot be read, gives an empty Picture, which the callers then see as a wrong size.
    kit::headless::Harness h;
    if (kit::Start() != 0) return Picture();
    Picture p;
    const int image = kit::LoadImage(path.c_str());
    int w = 0, ht = 0;
    if (kit::GetImageSize(image, &w, &ht)) {
      // The surface has exactly the image's size, so the picture taken from it has the PNG's width
      // and height. It must be the draw target before the image is drawn and read back, and the
      // reading has to come before Shutdown.
      const int surface = kit::MakeSurface(w, ht, false);
      kit::SetDrawTarget(surface);
      kit::DrawImage(0, 0, image, false);
      p = testing_support::PictureOfDrawTarget();
    }
    kit::Shutdown();
    return p;
  }

  std::string folder_;
};

// An 8x6 grey picture and a copy with three pixels changed.
struct Pair {
  // Of the 48 pixels, (5, 1) comes first row by row although (2, 3) lies further left. That keeps
  // the first difference apart from the corner of the bounding box, which is (2, 1).
  Picture expected{8, 6, kGrey};
  Picture actual{8, 6, kGrey};
  Pair() {
    actual.At(5, 1) = kRed;
    actual.At(2, 3) = 0x000001u;  // a difference of one step in one channel counts
    actual.At(6, 4) = kRed;
  }
};

TEST_F(PixelCompareTest, EqualPicturesPassAndWriteNothing) {
  const Pair p;
  EXPECT_TRUE(PicturesMatch(p.expected, p.expected, "same"));
  // The changed pixels are in rows 1, 3 and 4, so row 0 here and row 5 below are still grey in the
  // changed picture.
  EXPECT_TRUE(PicturesMatch(p.actual, p.expected, PixelBox{0, 0, 8, 1}, "row 0"));
  EXPECT_TRUE(AreaIs(p.actual, {0, 5, 8, 6}, kGrey, "bottom row"));
  EXPECT_TRUE(FilesWritten().empty());
}

TEST_F(PixelCompareTest, ReportsCountFirstPixelAndBoundingBox) {
  const Pair p;
  // Two notations meet in the message: the compared box is half-open, (0, 0)-(8, 6), while the
  // range of the differences is inclusive, x 2..6 and y 1..4.
  const ::testing::AssertionResult r = PicturesMatch(p.actual, p.expected, "three changed");
  ASSERT_FALSE(r);
  const std::string message = r.message();
  EXPECT_NE(message.find("three changed: 3 of 48 pixels differ in the box (0, 0)-(8, 6)"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("first at (5, 1): actual 0xFF0000 (255, 0, 0), expected 0x404040 "
                         "(64, 64, 64)"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("differing pixels lie in x 2..6, y 1..4"), std::string::npos) << message;
  // One file each for the actual, the expected and the difference picture.
  EXPECT_EQ(FilesWritten().size(), 3u);
}

TEST_F(PixelCompareTest, WritesActualExpectedAndDifferencePictures) {
  const Pair p;
  const std::string message = PicturesMatch(p.actual, p.expected, "three changed").message();
  const std::string actualPath = PathIn(message, "actual");
  const std::string expectedPath = PathIn(message, "expected");
  const std::string diffPath = PathIn(message, "diff");
  for (const std::string& path : {actualPath, expectedPath, diffPath}) {
    // The file name carries the suite and test name, so the PNGs of different tests can share one
    // folder.
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder_)) << message;
    EXPECT_NE(path.find("PixelCompareTest.WritesActualExpectedAndDifferencePictures"),
              std::string::npos)
        << path;
  }
  // PNG keeps RGB values without loss, so the pictures read back must equal the originals exactly,
  // including the pixel that is one step from black.
  EXPECT_TRUE(PicturesMatch(Load(actualPath), p.actual, "actual read back"));
  EXPECT_TRUE(PicturesMatch(Load(expectedPath), p.expected, "expected read back"));

  const Picture diff = Load(diffPath);
  ASSERT_EQ(diff.width, 8);
  ASSERT_EQ(diff.height, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool changed = p.actual.At(x, y) != p.expected.At(x, y);
      // Matching pixels: the actual ones at a quarter of their brightness.
      EXPECT_EQ(diff.At(x, y), changed ? kMarked : 0x101010u) << x << "," << y;
    }
  }
}

TEST_F(PixelCompareTest, OnlyTheBoxIsCompared) {
  const Pair p;
  // (5, 1) and (6, 4) lie outside x 0..4; only (2, 3) is inside.
  const auto r = PicturesMatch(p.actual, p.expected, {0, 1, 5, 6}, "left part");
  // The box is 5 columns by 5 rows, so the total is 25 and not the picture's 48. With a single
  // miss, both inclusive ranges shrink to one value, 2..2 and 3..3.
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("1 of 25 pixels differ"), std::string::npos)
      << r.message();
  EXPECT_NE(std::string(r.message()).find("first at (2, 3)"), std::string::npos) << r.message();
  EXPECT_NE(std::string(r.message()).find("x 2..2, y 3..3"), std::string::npos) << r.message();

  // The difference picture is black outside the box.
  const Picture diff = Load(PathIn(r.message(), "diff"));
  ASSERT_EQ(diff.width, 8);
  // (5, 1) does differ, yet it is black and not magenta because it lies right of the box. (0, 0)
  // is equal in both pictures and black because it lies above the box.
  EXPECT_EQ(diff.At(5, 1), 0u);
  EXPECT_EQ(diff.At(0, 0), 0u);
  EXPECT_EQ(diff.At(2, 3), kMarked);
}

TEST_F(PixelCompareTest, ColourAndPredicateChecksReportTheirMisses) {
  const Pair p;
  // 4 columns by 6 rows make 24 pixels. The red ones at (5, 1) and (6, 4) are inside, the
  // near-black one at (2, 3) is not.
  const auto colour = AreaIs(p.actual, {4, 0, 8, 6}, kGrey, "right half");
  ASSERT_FALSE(colour);
  EXPECT_NE(std::string(colour.message()).find("2 of 24 pixels differ"), std::string::npos)
      << colour.message();
  EXPECT_NE(std::string(colour.message()).find("expected 0x404040"), std::string::npos);

  // The near-black pixel passes this predicate, which leaves the two red ones as misses and
  // narrows the range from x 2..6 to x 5..6.
  const auto predicate = AreaMatches(
      p.actual, {0, 0, 8, 6}, [](std::uint32_t c) { return c != kRed; }, "anything but red",
      "no red");
  ASSERT_FALSE(predicate);
  const std::string message = predicate.message();
  EXPECT_NE(message.find("2 of 48 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find("first at (5, 1): actual 0xFF0000 (255, 0, 0), expected anything but "
                         "red"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("x 5..6, y 1..4"), std::string::npos) << message;
  // No expected picture exists for a predicate.
  EXPECT_EQ(PathIn(message, "expected"), "");
  EXPECT_NE(PathIn(message, "diff"), "");
}

TEST_F(PixelCompareTest, OwnNotionOfSamenessDecides) {
  const Pair p;
  // Red ink or not: the near-black pixel at (2, 3) counts as the grey it replaced.
  auto sameInk = [](std::uint32_t a, std::uint32_t e) {
    // Shifting by 16 leaves the red channel. Grey has 0x40 and near-black 0x00, both below 0x80
    // and so the same; red has 0xFF and differs from the grey it replaced.
    return ((a >> 16) >= 0x80) == ((e >> 16) >= 0x80);
  };
  const auto r = PicturesMatch(p.actual, p.expected, {0, 0, 8, 6}, "red ink", sameInk);
  ASSERT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("2 of 48 pixels differ"), std::string::npos)
      << r.message();
  EXPECT_NE(std::string(r.message()).find("x 5..6, y 1..4"), std::string::npos) << r.message();
  EXPECT_TRUE(PicturesMatch(p.actual, p.actual, {0, 0, 8, 6}, "itself", sameInk));
}

TEST_F(PixelCompareTest, BadBoxesAndSizesFailWithTheReason) {
  const Pair p;
  // `reason` is a part of the message, so a case may give just the words that matter to it.
  struct Case {
    const char* what;
    PixelBox box;
    const char* reason;
  };
  for (const Case& c : {
           Case{"empty", {3, 3, 3, 5}, "the box (3, 3)-(3, 5) is empty"},
           Case{"upside down", {0, 4, 8, 2}, "is empty"},
           Case{"too wide", {0, 0, 9, 6}, "does not lie within the actual picture (8x6)"},
           Case{"left of it", {-1, 0, 4, 6}, "does not lie within"},
       }) {
    const auto r = PicturesMatch(p.actual, p.expected, c.box, c.what);
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(std::string(r.message()).find(c.reason), std::string::npos) << r.message();
    // AreaIs has no expected picture but refuses the same boxes.
    EXPECT_FALSE(AreaIs(p.actual, c.box, kGrey, c.what)) << c.what;
  }
  // Without a box the sizes themselves must agree, and the message gives both.
  const auto sized = PicturesMatch(Picture(8, 6, kGrey), Picture(8, 5, kGrey), "sizes");
  EXPECT_FALSE(sized);
  EXPECT_NE(std::string(sized.message()).find("actual 8x6, expected 8x5"), std::string::npos)
      << sized.message();
  // With a box, different sizes are not the complaint. This box fits the 8x6 actual picture but
  // needs a sixth row that the 8x5 expected one lacks.
  const auto inExpected = PicturesMatch(Picture(8, 6, kGrey), Picture(8, 5, kGrey), {0, 0, 8, 6},
                                        "box past the expected picture");
  EXPECT_NE(std::string(inExpected.message()).find("the expected picture (8x5)"), std::string::npos)
      << inExpected.message();
}

TEST_F(PixelCompareTest, FramesCompareAsPictures) {
  kit::headless::Harness h;
  ASSERT_EQ(kit::Start(), 0);
  kit::DrawBox(10, 20, 30, 40, kRed, true);
  kit::Present();
  // The frame belongs to the harness and is read while the kit is still running.
  const kit::headless::Frame& f = h.LastFrame();
  EXPECT_TRUE(AreaIs(f, {10, 20, 30, 40}, kRed, "box"));
  // One column more on the left and one row more below give 21 by 21, or 441 pixels.
  const auto r = AreaIs(f, {9, 20, 30, 41}, kRed, "box and its rim");
  EXPECT_FALSE(r);
  // The column left of the box (20 pixels) and the row below it (21).
  EXPECT_NE(std::string(r.message()).find("41 of 441 pixels differ"), std::string::npos)
      << r.message();
  kit::Shutdown();
}

}  // namespace
