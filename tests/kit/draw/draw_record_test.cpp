// Recorded drawing: a frame that shows what the one before showed is not drawn again,
// and a frame that differs from the one before in any one thing its picture depends on
// is drawn anew, exactly as drawing every call at once draws it.
#include "draw/draw_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "support/temp_folder.h"

namespace {

// What a case keeps between its set-up and its frames: handles and files.
struct Scene {
  int image = -1;
  int surface = -1;
  std::string dir;
};

struct Case {
  const char* name;
  std::function<void(Scene&)> setUp;
  // Draws frame 0 or 1 (cleared before, presented after). The two differ in one thing.
  std::function<void(Scene&, int)> frame;
};

std::string ScratchDir() { return testing_support::MakeTempFolder("kit_draw_record").string(); }

// A 16x16 PNG of one colour.
std::string WriteOneColourPng(const std::string& dir, const char* name, kit::Colour colour) {
  const int s = kit::MakeSurface(16, 16, false);
  kit::SetDrawTarget(s);
  kit::DrawBox(0, 0, 16, 16, colour, true);
  kit::SetDrawTargetToBackBuffer();
  const std::string path = dir + "/" + name;
  EXPECT_EQ(kit::SaveImagePng(s, path.c_str()), 0);
  kit::DeleteImage(s);
  return path;
}

const kit::Colour kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;

std::vector<Case> Cases() {
  return {
      {"FontSize", [](Scene&) {},
       [](Scene&, int n) {
         kit::SetFontSize(n == 0 ? 20 : 24);
         kit::DrawText(10, 10, "88", kGreen);
       }},
      {"BlendParameter", [](Scene&) {},
       [](Scene&, int n) {
         kit::DrawBox(0, 0, 100, 100, kGrey, true);
         kit::SetBlendMode(kit::BlendMode::kAlpha, n == 0 ? 100 : 200);
         kit::DrawBox(20, 20, 80, 80, kRed, true);
         kit::SetBlendMode(kit::BlendMode::kNone, 255);
       }},
      {"ClipArea", [](Scene&) {},
       [](Scene&, int n) {
         kit::SetClipArea(0, 0, n == 0 ? 50 : 60, 100);
         kit::DrawCircle(50, 50, 30, kBlue, true);
         kit::ResetClipArea();
       }},
      {"ImageReloadedUnderTheSameHandle",
       [](Scene& s) {
         s.dir = ScratchDir();
         const std::string red = WriteOneColourPng(s.dir, "red.png", kRed);
         WriteOneColourPng(s.dir, "blue.png", kBlue);
         s.image = kit::LoadImage(red.c_str());
       },
       [](Scene& s, int n) {
         if (n == 1) {
           const int old = s.image;
           kit::DeleteImage(old);
           kit::detail::SetNextImageHandleForTest(old);
           s.image = kit::LoadImage((s.dir + "/blue.png").c_str());
           ASSERT_EQ(s.image, old);
         }
         kit::DrawImage(30, 30, s.image, false);
       }},
      {"SurfaceDrawnToInThePreviousFrame",
       [](Scene& s) {
         s.surface = kit::MakeSurface(40, 40, false);
         kit::SetDrawTarget(s.surface);
         kit::DrawBox(0, 0, 40, 40, kGreen, true);
         kit::SetDrawTargetToBackBuffer();
       },
       [](Scene& s, int n) {
         // The back buffer's calls are the same in both frames; the surface they show is
         // drawn on after it was shown in the first.
         kit::DrawImage(5, 5, s.surface, false);
         if (n == 0) {
           kit::SetDrawTarget(s.surface);
           kit::DrawBox(10, 10, 30, 30, kRed, true);
           kit::SetDrawTargetToBackBuffer();
         }
       }},
      {"GlowOverAChangedPicture", [](Scene&) {},
       [](Scene&, int n) {
         kit::DrawBox(10, 10, 40, 40, n == 0 ? kRed : kBlue, true);
         const int sharp = kit::MakeSurface(60, 60, true);
         kit::CaptureDrawTarget(0, 0, 60, 60, sharp);
         kit::GaussianBlur(sharp, 8, 300);
         kit::DrawImage(60, 0, sharp, true);
         kit::DeleteImage(sharp);
       }},
  };
}

// Both frames' pictures, drawn with the saving on or off.
std::vector<std::vector<std::uint32_t>> TwoFrames(const Case& c, bool recording) {
  kit::headless::Harness harness;
  kit::detail::SetDrawRecording(recording);
  EXPECT_EQ(kit::Start(), 0);
  Scene scene;
  c.setUp(scene);
  std::vector<std::vector<std::uint32_t>> frames;
  for (int n = 0; n < 2; ++n) {
    kit::ClearDrawTarget();
    c.frame(scene, n);
    kit::Present();
    frames.push_back(harness.LastFrame().pixels);
  }
  kit::Shutdown();
  if (!scene.dir.empty()) std::system(("rm -rf '" + scene.dir + "'").c_str());
  kit::detail::SetDrawRecording(true);
  return frames;
}

class DrawnAnewTest : public ::testing::TestWithParam<Case> {};

TEST_P(DrawnAnewTest, SecondFrameIsDrawnAsAtOnce) {
  const auto atOnce = TwoFrames(GetParam(), false);
  const auto recorded = TwoFrames(GetParam(), true);
  ASSERT_NE(atOnce[0], atOnce[1]) << "the two frames should differ";
  EXPECT_EQ(recorded[0], atOnce[0]);
  EXPECT_EQ(recorded[1], atOnce[1]);
}

INSTANTIATE_TEST_SUITE_P(OneThingDiffers, DrawnAnewTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The saving itself: a frame that draws the same as the one before is dropped, and the
// presented picture stays right; one that differs is drawn.
TEST(DrawRecordTest, RepeatedFrameIsDroppedAndStillShown) {
  kit::headless::Harness harness;
  kit::detail::SetDrawRecording(true);
  ASSERT_EQ(kit::Start(), 0);
  auto frame = [](kit::Colour colour) {
    kit::ClearDrawTarget();
    kit::DrawBox(10, 10, 50, 50, colour, true);
    const int glow = kit::MakeSurface(64, 64, true);
    kit::CaptureDrawTarget(0, 0, 64, 64, glow);
    kit::GaussianBlur(glow, 8, 200);
    kit::DrawImage(100, 0, glow, true);
    kit::DeleteImage(glow);
    kit::Present();
  };
  frame(kRed);
  const long long droppedBefore = kit::detail::DroppedFlushCount();
  const std::vector<std::uint32_t> first = harness.LastFrame().pixels;
  frame(kRed);
  EXPECT_EQ(kit::detail::DroppedFlushCount(), droppedBefore + 1);
  EXPECT_EQ(harness.LastFrame().pixels, first);
  frame(kBlue);
  EXPECT_EQ(kit::detail::DroppedFlushCount(), droppedBefore + 1);
  EXPECT_EQ(harness.LastFrame().Pixel(20, 20), kBlue);
  // Reading a pixel back does what was recorded before it.
  kit::DrawPixel(5, 5, kGreen);
  EXPECT_EQ(kit::ReadPixel(5, 5), kGreen);
  kit::Shutdown();
}

}  // namespace
