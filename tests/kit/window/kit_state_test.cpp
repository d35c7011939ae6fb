// The kit's state as a whole: handle numbering of every kind, the one reset, and the one
// way every loader opens the file it is given.
#include "window/kit_state.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "core/live_handles.h"
#include "draw/canvas.h"
#include "input/input_state.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "kit/loader_cases.h"
#include "sound/sound_system.h"
#include "support/temp_folder.h"
#include "text/font_faces.h"

namespace {

namespace fs = std::filesystem;

// Checks what the kit keeps across its parts: how handles are numbered, what a shutdown releases
// and resets, and how loaders treat paths that hold no usable file. The kKinds table puts images,
// fonts, text fields and sounds behind one set of functions, so a single parameterised test covers
// them. The KitReset tests build up state, end the kit through Shutdown or through the end of the
// Harness, and then use ExpectNothingLeft to look for leftovers. A Harness is made before the
// first kit call in each test and must outlive the calls that follow.
const std::string kData = QUILLMOOR_TEST_DATA;
// Built from kData, which must stay above it: globals in one file are initialised in the order
// they are defined.
const std::string kWav = kData + "/tone440_stereo.wav";
const std::string kMp3 = kData + "/tone440.mp3";
constexpr const char* kDsegPath = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf";
constexpr const char* kDsegFamily = "DSEG7 Classic";

// --- Handle numbering ------------------------------------------------------------------

struct HandleKind {
  // Also used as the test's name, once its spaces are replaced.
  const char* name;
  std::function<int()> make;
  std::function<void(int)> remove;
  std::function<bool(int)> alive;
  // How many objects of this kind exist now, not how many were ever made.
  std::function<int()> live;
  // Sets the number that the next make hands out, so the test reaches INT_MAX without making that
  // many objects.
  std::function<void(int)> setNext;
};

// Each object made here can be told from the others by what it holds, so a handle that
// reached the wrong object shows.
const HandleKind kKinds[] = {
    {"image", [] { return kit::MakeSurface(3, 5, true); }, kit::DeleteImage,
     [](int h) { return kit::GetImageSize(h, nullptr, nullptr); }, kit::detail::LiveImageCount,
     kit::detail::SetNextImageHandleForTest},
    {"font", [] { return kit::CreateFontHandle("", 12, 6, kit::FontType::kNormal); },
     kit::DeleteFontHandle, [](int h) { return kit::GetTextWidthWithFont(h, "W", -1) > 0; },
     kit::detail::LiveFontHandleCount, kit::detail::SetNextFontHandleForTest},
    {"text field", [] { return kit::MakeTextField(8, {}); }, kit::DeleteTextField,
     [](int h) { return kit::GetTextFieldState(h) != kit::kFieldBadHandle; },
     kit::detail::LiveTextFieldCount, kit::detail::SetNextTextFieldHandleForTest},
    {"sound", [] { return kit::LoadSound(kWav.c_str(), 1); }, kit::DeleteSound,
     [](int h) { return kit::detail::SoundLengthFrames(h) > 0; }, kit::detail::LoadedSoundCount,
     kit::detail::SetNextSoundHandleForTest},
};

void PrintTo(const HandleKind& kind, std::ostream* out) { *out << kind.name; }

class HandleWrap : public ::testing::TestWithParam<HandleKind> {};

// After INT_MAX the count starts over at 1, but never hands out a handle still in use.
TEST_P(HandleWrap, WrapsToTheFirstFreeHandleAfterIntMax) {
  const HandleKind& kind = GetParam();
  kit::headless::Harness h;
  // Kept alive through the wrap, so that the restarted count can meet a number still in use.
  const int kept = kind.make();
  ASSERT_GT(kept, 0);
  kind.setNext(INT_MAX);
  const int last = kind.make();
  EXPECT_EQ(last, INT_MAX);
  const int wrapped = kind.make();
  // If kept holds 1, the count must step over it and give 2; otherwise 1 is free and comes first.
  EXPECT_EQ(wrapped, kept == 1 ? 2 : 1);
  const int after = kind.make();
  EXPECT_EQ(after, wrapped + 1);
  // kept, last, wrapped and after are all alive.
  EXPECT_EQ(kind.live(), 4);
  kind.remove(wrapped);
  kind.remove(last);
  EXPECT_TRUE(kind.alive(kept));
  EXPECT_TRUE(kind.alive(after));
  EXPECT_FALSE(kind.alive(wrapped));
  EXPECT_EQ(kind.live(), 2);
}

// GoogleTest allows no spaces in test names, so "text field" becomes "text_field".
INSTANTIATE_TEST_SUITE_P(EveryKind, HandleWrap, ::testing::ValuesIn(kKinds), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
});

// --- The one reset -------------------------------------------------------------------------

class KitReset : public ::testing::Test {
 protected:
  void SetUp() override {
    // If no folder could be made, the fatal failure in SetUp keeps the test body from running.
    dir_ = testing_support::MakeTempFolder("kit_state");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A PNG the kit itself wrote, to load back.
  std::string Png() {
    const std::string path = (dir_ / "picture.png").string();
    // The size of 4 by 2 is what the reloaded picture is checked against after the restart.
    const int made = kit::MakeSurface(4, 2, false);
    EXPECT_EQ(kit::SaveImagePng(made, path.c_str()), 0);
    // Deleted here so that just the file remains and the surface does not count as a live image.
    kit::DeleteImage(made);
    return path;
  }

  static void ExpectNothingLeft() {
    EXPECT_EQ(kit::detail::LiveImageCount(), 0);
    EXPECT_EQ(kit::detail::LiveFontHandleCount(), 0);
    EXPECT_EQ(kit::detail::LiveTextFieldCount(), 0);
    EXPECT_EQ(kit::detail::LoadedSoundCount(), 0);
    EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
    EXPECT_EQ(kit::GetActiveTextField(), -1);
  }

  fs::path dir_;
};

TEST_F(KitReset, ShutdownReleasesEveryKindAndAFreshStartWorks) {
  kit::headless::Harness h;
  ASSERT_EQ(kit::Start(), 0);
  const std::string png = Png();
  const int image = kit::LoadImage(png.c_str());
  const int surface = kit::MakeSurface(16, 16, true);
  const int font = kit::CreateFontHandle("", 20, 6, kit::FontType::kAntiAliased);
  ASSERT_EQ(kit::RegisterPrivateFont(kDsegPath), 1);
  // The face's id while it is registered, kept to compare with the look-up after the shutdown.
  const int privateFace = kit::detail::LookUpFace(kDsegFamily);
  kit::SetFontFace(kDsegFamily, 0);
  const int field = kit::MakeTextField(8, {});
  kit::SetActiveTextField(field);
  const int sound = kit::LoadSound(kWav.c_str());
  // Without this, a load that failed would let the checks for released objects pass with nothing
  // to release.
  ASSERT_TRUE(image > 0 && surface > 0 && font > 0 && field > 0 && sound > 0);
  kit::PlaySound(sound, kit::PlayMode::kLoop);
  ASSERT_EQ(kit::PlaySoundFile(kMp3.c_str(), kit::PlayMode::kLoop), 0);
  kit::SetDrawTarget(surface);
  // The blend mode, brightness and clip area are moved off their defaults, so that a reset which
  // skips one of them shows below.
  kit::SetBlendMode(kit::BlendMode::kAlpha, 100);
  kit::SetDrawBrightness(10, 20, 30);
  kit::SetClipArea(2, 2, 5, 5);
  kit::DrawTextWithFont(0, 0, "Kit", 0xFFFFFF, font);
  kit::GaussianBlur(surface, 8, 200);
  kit::SetDrawTargetToBackBuffer();
  kit::DrawBox(0, 0, 640, 480, 0x123456, true);
  // Leaves a key and a button held and wheel notches not yet taken, so the shutdown has input to
  // clear.
  h.Now([](kit::headless::Input& in) {
    in.KeyDown(kit::key::kA);
    in.MouseDown(kit::kMouseLeft);
    in.MouseMove(30, 40);
    in.Wheel(3);
  });

  kit::Shutdown();

  ExpectNothingLeft();
  EXPECT_EQ(kit::GetDrawTarget(), -1);
  kit::BlendMode mode{};
  int param = 0;
  kit::GetBlendMode(&mode, &param);
  EXPECT_EQ(mode, kit::BlendMode::kNone);
  EXPECT_EQ(param, 255);
  const kit::detail::DrawState& draw = kit::detail::State();
  // One sum covers the three channels: it was 10 + 20 + 30 = 60 before and must now be 765.
  EXPECT_EQ(draw.brightR + draw.brightG + draw.brightB, 3 * 255);
  EXPECT_EQ(draw.clip.x2 - draw.clip.x1, kit::kScreenWidth);
  EXPECT_EQ(kit::ReadPixel(100, 100), 0u);
  EXPECT_STREQ(kit::GetFontFace(), "");
  EXPECT_NE(kit::detail::LookUpFace(kDsegFamily), privateFace);  // registration forgotten
  std::uint8_t keys[256];
  kit::GetKeyStates(keys);
  EXPECT_EQ(keys[kit::key::kA], 0);
  EXPECT_EQ(kit::GetMouseButtons(), 0);
  EXPECT_EQ(kit::TakeWheelNotches(), 0);

  // A fresh start: everything can be made again, and the old handles name nothing.
  ASSERT_EQ(kit::Start(), 0);
  const int image2 = kit::LoadImage(png.c_str());
  const int font2 = kit::CreateFontHandle("", 20, 6, kit::FontType::kAntiAliased);
  const int field2 = kit::MakeTextField(8, {});
  const int sound2 = kit::LoadSound(kWav.c_str());
  int w = 0, hgt = 0;
  EXPECT_TRUE(kit::GetImageSize(image2, &w, &hgt));
  // Checks both sides at once: 4 * 10 + 2 = 42.
  EXPECT_EQ(w * 10 + hgt, 42);
  // The old number must stay unused although a new image exists, so numbering may not start over
  // at a shutdown. Otherwise a stale handle could reach a new object.
  EXPECT_FALSE(kit::GetImageSize(image, nullptr, nullptr));
  EXPECT_GT(kit::GetTextWidthWithFont(font2, "Kit", -1), 0);
  EXPECT_EQ(kit::GetTextWidthWithFont(font, "Kit", -1), 0);
  EXPECT_EQ(kit::GetTextFieldState(field2), kit::kFieldTyping);
  EXPECT_EQ(kit::GetTextFieldState(field), kit::kFieldBadHandle);
  kit::PlaySound(sound2, kit::PlayMode::kBackground);
  EXPECT_TRUE(kit::IsSoundPlaying(sound2));
  EXPECT_FALSE(kit::IsSoundPlaying(sound));
  EXPECT_EQ(kit::RegisterPrivateFont(kDsegPath), 1);
  EXPECT_NE(kit::detail::LookUpFace(kDsegFamily), kit::detail::LookUpFace(""));
  kit::DrawText(10, 10, "Kit", 0xFFFFFF);
  EXPECT_EQ(kit::Present(), 0);
  kit::Shutdown();
  ExpectNothingLeft();
}

// The harness's end resets the kit even when the test never started it.
TEST_F(KitReset, HarnessEndReleasesWhatATestMadeWithoutStarting) {
  {
    // The inner block ends the Harness before the checks below, which look at what its destructor
    // left.
    kit::headless::Harness h;
    // The handles are dropped on purpose: nothing in the test could release these objects, so the
    // Harness has to.
    kit::MakeSurface(4, 4, false);
    kit::CreateFontHandle("", 10, 6, kit::FontType::kNormal);
    kit::SetActiveTextField(kit::MakeTextField(4, {}));
    kit::LoadSound(kWav.c_str());
    kit::SetDrawBrightness(0, 0, 0);
  }
  ExpectNothingLeft();
  EXPECT_EQ(kit::detail::State().brightR, 255);
}

// --- Opening files ---------------------------------------------------------------------------

TEST_F(KitReset, EveryLoaderRefusesFoldersEmptyAndMissingFilesAtOnce) {
  kit::headless::Harness h;
  ASSERT_EQ(kit::Start(), 0);
  const std::string empty = (dir_ / "empty").string();
  std::ofstream(empty).flush();
  const std::string folder = (dir_ / "folder").string();
  // On Linux a folder can be opened for reading and fails only when it is read, so a successful
  // open does not prove that there is a file.
  fs::create_directory(folder);
  const std::string missing = (dir_ / "missing").string();

  for (const LoaderCase& loader : kLoaders) {
    for (const std::string& path : {folder, empty, missing}) {
      EXPECT_FALSE(loader.succeeds(path.c_str())) << loader.name << " " << path;
    }
  }
  // A refused load must not leave a half-made object or a playing voice behind.
  ExpectNothingLeft();
  kit::Shutdown();
}

}  // namespace
