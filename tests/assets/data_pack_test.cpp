// The default data pack as the build makes it: every file the program reads is there and
// is usable through the kit, with the lengths, sizes, levels and names it relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "draw/canvas.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "sound/sound_system.h"

namespace {

namespace fs = std::filesystem;

std::string RunPath(const std::string& relative) {
  return std::string(QUILLMOOR_PACK_DIR) + "/" + relative;
}

// The kit runs on its headless backend for the image and font checks.
class DataPack : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kit::Start(), 0); }
  void TearDown() override { kit::Shutdown(); }
  kit::headless::Harness harness_;
};

TEST(DataPackFiles, EveryFileThatTheProgramReadsIsThere) {
  const char* files[] = {
      "image/back.bmp",
      "image/start.png",
      "image/start_hover.png",
      "image/pause.png",
      "image/pause_hover.png",
      "image/reset.png",
      "image/reset_hover.png",
      "sound/system/start.mp3",
      "sound/system/menu_4.mp3",
      "sound/system/enter.mp3",
      "sound/system/start_count.mp3",
      "sound/system/menu_3.mp3",
      "sound/system/whistle.mp3",
      "sound/bgm.mp3",
      "sound/victory.mp3",
      "font/bokutachi.otf",
      "font/7barP.ttf",
      "font/LICENSE-bokutachi.txt",
      "font/LICENSE-7barP.txt",
      "font/README.md",
      "web/index.html",
      "web/overlay.html",
      "web/remote.html",
      "web/fonts.css",
      "web/state.js",
      "web/display.js",
      "web/overlay.js",
      "web/remote.js",
      "web/results.html",
      "web/results.js",
  };
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const fs::path p = RunPath(f);
    ASSERT_TRUE(fs::is_regular_file(p));
    EXPECT_GT(fs::file_size(p), 0u);
  }
}

// --- sounds -----------------------------------------------------------------------

struct SoundCase {
  const char* path;
  double minSeconds, maxSeconds;
};

int PeakOf(const kit::detail::DecodedSound& s) {
  int peak = 0;
  for (std::int16_t v : s.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

TEST(DataPackSounds, EachDecodesToItsLengthAtASensibleLevel) {
  const SoundCase cases[] = {
      {"sound/system/start.mp3", 0.7, 1.5},
      {"sound/system/menu_4.mp3", 0.02, 0.15},  // a blip while the mouse moves
      {"sound/system/enter.mp3", 0.05, 0.5},    // the program waits for it to end
      {"sound/system/start_count.mp3", 0.1, 0.35},
      {"sound/system/menu_3.mp3", 0.15, 0.5},  // must end before the next second's cue
      {"sound/system/whistle.mp3", 0.7, 1.3},
      {"sound/bgm.mp3", 20.0, 60.0},
      {"sound/victory.mp3", 2.0, 4.0},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.path);
    const kit::detail::DecodedSound s = kit::detail::DecodeSoundFile(RunPath(c.path));
    ASSERT_TRUE(s.ok);
    const double seconds = static_cast<double>(s.Frames()) / kit::detail::kMixRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // Clearly audible (above -12 dBFS) and not clipped (below -1 dBFS).
    const int peak = PeakOf(s);
    EXPECT_GT(peak, 8200);
    EXPECT_LT(peak, 29200);
  }
}

TEST(DataPackSounds, MusicIsQuieterThanTheCues) {
  const int music = PeakOf(kit::detail::DecodeSoundFile(RunPath("sound/bgm.mp3")));
  for (const char* cue :
       {"sound/system/whistle.mp3", "sound/system/menu_3.mp3", "sound/system/start_count.mp3"}) {
    SCOPED_TRACE(cue);
    EXPECT_LT(music, PeakOf(kit::detail::DecodeSoundFile(RunPath(cue))));
  }
}

// Zero crossings per second of the left channel, halved: the pitch of a clear tone.
double ZeroCrossingPitch(const kit::detail::DecodedSound& s) {
  int crossings = 0;
  for (int i = 1; i < s.Frames(); ++i) {
    if ((s.samples[2 * (i - 1)] < 0) != (s.samples[2 * i] < 0)) ++crossings;
  }
  return crossings / 2.0 / (static_cast<double>(s.Frames()) / kit::detail::kMixRate);
}

TEST(DataPackSounds, WhistleIsHighAndTheWarningIsNotTheCountBeep) {
  const double whistle =
      ZeroCrossingPitch(kit::detail::DecodeSoundFile(RunPath("sound/system/whistle.mp3")));
  EXPECT_GT(whistle, 2300.0);
  EXPECT_LT(whistle, 3800.0);
  const double count =
      ZeroCrossingPitch(kit::detail::DecodeSoundFile(RunPath("sound/system/start_count.mp3")));
  const double warning =
      ZeroCrossingPitch(kit::detail::DecodeSoundFile(RunPath("sound/system/menu_3.mp3")));
  EXPECT_GT(std::abs(warning - count), 0.25 * count);
}

TEST(DataPackSounds, MusicLoopsWithoutAClick) {
  const kit::detail::DecodedSound s = kit::detail::DecodeSoundFile(RunPath("sound/bgm.mp3"));
  ASSERT_TRUE(s.ok);
  ASSERT_GT(s.Frames(), 8);
  // Both channels, at both ends: near silence (about -35 dBFS), so the seam (or any
  // decoder gap there) does not jump.
  const int limit = 600;
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    const int first = s.samples[ch];
    const int last = s.samples[s.samples.size() - 2 + ch];
    EXPECT_LT(std::abs(first), limit);
    EXPECT_LT(std::abs(last), limit);
    EXPECT_LT(std::abs(last - first), limit);
  }
}

// --- images -----------------------------------------------------------------------

// Mean luma of an area, weighted by alpha.
double MeanLuma(const kit::detail::Surface& img, int x1, int y1, int x2, int y2) {
  double sum = 0, weight = 0;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      const std::uint32_t p = img.At(x, y);
      const double a = img.hasAlpha ? ((p >> 24) & 0xFF) / 255.0 : 1.0;
      const double luma =
          0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
      sum += luma * a;
      weight += a;
    }
  }
  return weight > 0 ? sum / weight : 0;
}

TEST_F(DataPack, TitleBackgroundIsFullScreenAndDarkWhereWhiteTextGoes) {
  const int h = kit::LoadImage(RunPath("image/back.bmp").c_str());
  ASSERT_NE(h, -1);
  int w = 0, ht = 0;
  ASSERT_TRUE(kit::GetImageSize(h, &w, &ht));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(ht, 480);
  const kit::detail::Surface* img = kit::detail::FindImage(h);
  ASSERT_NE(img, nullptr);
  EXPECT_LT(MeanLuma(*img, 200, 150, 440, 185), 60.0);  // the title
  EXPECT_LT(MeanLuma(*img, 250, 235, 365, 325), 60.0);  // the marker and the menu
  // Not a flat black: there is a picture.
  EXPECT_GT(MeanLuma(*img, 0, 0, 640, 480), 4.0);
}

TEST_F(DataPack, ButtonsAreRoundedWithALighterHoverVariant) {
  for (const char* name : {"start", "pause", "reset"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string("image/") + name;
    const int normal = kit::LoadImage(RunPath(base + ".png").c_str());
    const int hover = kit::LoadImage(RunPath(base + "_hover.png").c_str());
    ASSERT_NE(normal, -1);
    ASSERT_NE(hover, -1);
    for (int h : {normal, hover}) {
      int w = 0, ht = 0;
      ASSERT_TRUE(kit::GetImageSize(h, &w, &ht));
      EXPECT_EQ(w, 80);
      EXPECT_EQ(ht, 24);
      const kit::detail::Surface* img = kit::detail::FindImage(h);
      ASSERT_NE(img, nullptr);
      ASSERT_TRUE(img->hasAlpha);
      // Transparent outside the rounded corners, opaque in the middle.
      for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 23}, {79, 23}}) {
        EXPECT_EQ(img->At(x, y) >> 24, 0u) << x << "," << y;
      }
      EXPECT_EQ(img->At(40, 12) >> 24, 0xFFu);
    }
    const double normalLuma = MeanLuma(*kit::detail::FindImage(normal), 0, 0, 80, 24);
    const double hoverLuma = MeanLuma(*kit::detail::FindImage(hover), 0, 0, 80, 24);
    EXPECT_GT(hoverLuma, normalLuma + 15.0);
  }
}

// --- fonts ------------------------------------------------------------------------

struct NameRecord {
  int platform, encoding, language, nameId;
  std::u16string text;  // platform 3 (Windows) records only
};

// The name table of a TrueType/OpenType file, read directly (big-endian).
std::vector<NameRecord> ReadNames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return at + 2 <= d.size() ? (d[at] << 8) | d[at + 1] : 0; };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::size_t>(u16(at)) << 16 | static_cast<std::size_t>(u16(at + 2));
  };
  std::vector<NameRecord> names;
  const int tables = u16(4);
  for (int t = 0; t < tables; ++t) {
    const std::size_t rec = 12 + 16 * static_cast<std::size_t>(t);
    if (rec + 16 > d.size() || std::string(d.begin() + rec, d.begin() + rec + 4) != "name") {
      continue;
    }
    const std::size_t table = u32(rec + 8);
    const int count = u16(table + 2);
    const std::size_t strings = table + u16(table + 4);
    for (int i = 0; i < count; ++i) {
      const std::size_t r = table + 6 + 12 * static_cast<std::size_t>(i);
      NameRecord n{u16(r), u16(r + 2), u16(r + 4), u16(r + 6), {}};
      const std::size_t len = u16(r + 8), off = strings + u16(r + 10);
      if (n.platform == 3) {
        for (std::size_t k = 0; k + 1 < len; k += 2) {
          n.text.push_back(static_cast<char16_t>(u16(off + k)));
        }
      }
      names.push_back(n);
    }
  }
  return names;
}

bool HasName(const std::vector<NameRecord>& names, int nameId, int language,
             const std::u16string& text) {
  return std::any_of(names.begin(), names.end(), [&](const NameRecord& n) {
    return n.platform == 3 && n.nameId == nameId && n.language == language && n.text == text;
  });
}

TEST(DataPackFonts, FamilyNamesAreTheOnesTheProgramAsksFor) {
  const auto gothic = ReadNames(RunPath("font/bokutachi.otf"));
  const std::u16string jp = u"ぼくたちのゴシック";
  EXPECT_TRUE(HasName(gothic, 1, 0x411, jp));  // Japanese record
  EXPECT_TRUE(HasName(gothic, 1, 0x409, jp));  // and the English one
  EXPECT_TRUE(HasName(gothic, 6, 0x409, u"Bokutachi-Gothic"));

  const auto segment = ReadNames(RunPath("font/7barP.ttf"));
  EXPECT_TRUE(HasName(segment, 1, 0x409, u"7barP"));
  // The original's reserved name must not be presented as the modified font's name.
  for (const NameRecord& n : segment) {
    if (n.nameId == 1 || n.nameId == 4 || n.nameId == 6 || n.nameId == 16) {
      EXPECT_EQ(n.text.find(u"DSEG"), std::u16string::npos) << "name " << n.nameId;
    }
  }
}

TEST_F(DataPack, FontsRegisterAndTheKitFindsThemByName) {
  EXPECT_GT(kit::RegisterPrivateFont(RunPath("font/bokutachi.otf").c_str()), 0);
  EXPECT_GT(kit::RegisterPrivateFont(RunPath("font/7barP.ttf").c_str()), 0);

  // The seven-segment face: a digit is four times as wide as the colon (a common sans
  // gives about twice).
  const int clock = kit::CreateFontHandle("7barP", 100, 6, kit::FontType::kAntiAliased);
  ASSERT_NE(clock, -1);
  const int eight = kit::GetTextWidthWithFont(clock, "8", -1);
  const int colon = kit::GetTextWidthWithFont(clock, ":", -1);
  EXPECT_GT(eight, 3 * colon);
  EXPECT_GT(colon, 0);
  // "88:88" (the unlit segments) is exactly as wide as any time shown over it.
  EXPECT_EQ(kit::GetTextWidthWithFont(clock, "88:88", -1),
            kit::GetTextWidthWithFont(clock, "05:00", -1));

  // The gothic is fixed-pitch in its Latin letters, unlike the kit's default face.
  const int text = kit::CreateFontHandle("ぼくたちのゴシック", 20, 6, kit::FontType::kAntiAliased);
  ASSERT_NE(text, -1);
  EXPECT_EQ(kit::GetTextWidthWithFont(text, "iiii", -1),
            kit::GetTextWidthWithFont(text, "WWWW", -1));
  EXPECT_GT(kit::GetTextWidthWithFont(text, "WWWW", -1), 0);
}

}  // namespace
