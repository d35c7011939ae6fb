// Loading costs what a picture file's header says, within fixed limits: pictures larger
// than the limits, headers that claim more than the file holds and streams that inflate
// to far more than their picture are refused cheaply, in bytes read and memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "kit/hostile_images.h"
#include "kit/image.h"

namespace {

using namespace testing_support;

constexpr long long kGiB = 1LL << 30;
constexpr long long kMiB = 1LL << 20;

class ImageLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::detail::ReleaseAllImages();
    std::string pattern = ::testing::TempDir() + "kit_image_limits_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    const std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The handle LoadImage gave and the bytes it read doing so.
  struct Loaded {
    int handle;
    long long bytesRead;
  };
  static Loaded Load(const std::string& path) {
    const long long before = BytesReadSoFar();
    const int handle = kit::LoadImage(path.c_str());
    return {handle, BytesReadSoFar() - before};
  }

  std::string dir_;
};

// Up to 7680 x 4320 pixels (33,177,600, 8K UHD) and 16384 on a side, in either format.
TEST_F(ImageLimitsTest, PicturesUpToTheLimitLoadAndLargerOnesAreRefused) {
  struct Case {
    int width, height;
    bool loads;
  };
  const Case cases[] = {
      {4097, 4096, true},  {7680, 4320, true},  {4320, 7680, true}, {16384, 1, true},
      {7681, 4320, false}, {7680, 4321, false}, {16385, 1, false},  {16384, 16384, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const std::string png = Path("black.png"), bmp = Path("black.bmp");
    ASSERT_TRUE(WriteFile(png, BlackPng(c.width, c.height)));
    // 8 bits per pixel with an all-black palette, the rows a hole of zeros.
    const std::uint32_t offset = 54 + 256 * 4;
    std::vector<unsigned char> head = BmpHeaders(c.width, c.height, 8, offset);
    head.resize(offset, 0);
    ASSERT_TRUE(WriteSparseFile(bmp, head, offset + BmpRowBytes(c.width, c.height, 8)));
    for (const std::string& path : {png, bmp}) {
      SCOPED_TRACE(path);
      const int handle = kit::LoadImage(path.c_str());
      if (!c.loads) {
        EXPECT_EQ(handle, -1);
        continue;
      }
      int w = 0, h = 0;
      ASSERT_TRUE(kit::GetImageSize(handle, &w, &h));
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
      EXPECT_EQ(kit::detail::FindImage(handle)->At(c.width - 1, c.height - 1), 0xFF000000u);
      kit::DeleteImage(handle);
    }
  }
  // Surfaces keep the same limits.
  EXPECT_NE(kit::MakeSurface(7680, 4320, true), -1);
  EXPECT_EQ(kit::MakeSurface(7681, 4320, true), -1);
  EXPECT_EQ(kit::MakeBlankImage(16384, 16384), -1);
}

// Each file is refused after reading its first bytes, however large it is or claims to
// be; a good picture at the head of a huge file is read no further than its rows.
TEST_F(ImageLimitsTest, FilesAreReadNoFurtherThanTheirHeaderSays) {
  struct Case {
    const char* name;
    std::vector<unsigned char> head;
    long long size;  // the rest of the file is a hole of zeros
    bool loads;
  };
  std::vector<unsigned char> idatClaimingTwoGiB = BlackPng(100, 100);
  idatClaimingTwoGiB.resize(33);  // signature and IHDR
  PutBe32(idatClaimingTwoGiB, 0x7FFFFFF0u);
  idatClaimingTwoGiB.insert(idatClaimingTwoGiB.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
  const std::vector<unsigned char> hugePng = BlackPng(16384, 16384);
  const Case cases[] = {
      {"bm_and_zeros.bmp", {'B', 'M'}, 2 * kGiB, false},
      {"16384x16384_fits.bmp", BmpHeaders(16384, 16384, 32, 54), 2 * kGiB, false},
      {"cut_off.bmp", BmpHeaders(4000, 4000, 24, 54), 1 * kMiB, false},
      {"16384x16384.png", hugePng, static_cast<long long>(hugePng.size()), false},
      {"idat_claiming_2gib.png", idatClaimingTwoGiB, 2 * kGiB, false},
      {"small_then_hole.bmp", BmpHeaders(100, 100, 24, 54), 2 * kGiB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteSparseFile(Path(c.name), c.head, c.size));
    const Loaded loaded = Load(Path(c.name));
    EXPECT_EQ(loaded.handle != -1, c.loads);
    EXPECT_GE(loaded.bytesRead, 0);
    EXPECT_LT(loaded.bytesRead, 1 * kMiB);
  }
}

// A 64 x 64 picture (4 KB of pixels) whose stream inflates to 256 MiB of zeros: the
// decoder stops once it holds far more than the picture, so the file is refused and
// memory stays low.
TEST_F(ImageLimitsTest, AStreamInflatingFarBeyondItsPictureIsRefusedInBoundedMemory) {
  const std::string path = Path("bomb.png");
  ASSERT_TRUE(WriteFile(path, BlackPng(64, 64, 256 * kMiB)));
  const ChildReport report =
      RunInChild([&path] { return std::vector<long long>{kit::LoadImage(path.c_str())}; });
  ASSERT_TRUE(report.exitedNormally);
  ASSERT_EQ(report.values.size(), 1u);
  EXPECT_EQ(report.values[0], -1);
  EXPECT_LT(report.peakGrowthKiB, 64 * 1024);
  // The same picture with exactly its own rows loads.
  ASSERT_TRUE(WriteFile(Path("good.png"), BlackPng(64, 64)));
  EXPECT_NE(kit::LoadImage(Path("good.png").c_str()), -1);
}

}  // namespace
