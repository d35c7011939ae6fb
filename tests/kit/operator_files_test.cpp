// The operator's own files, through the real loaders: paths written the Windows way,
// files found in another letter case, formats told by content rather than by name, the
// picture size limit, and the one line on standard error that says why a file is not
// used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "hostile_images.h"
#include "kit/file_report.h"
#include "kit/image.h"
#include "kit/sound.h"
#include "kit/text.h"
#include "sound/sound_decoder.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const fs::path kData = QUILLMOOR_TEST_DATA;

class OperatorFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::detail::ReleaseAllImages();
    kit::ForgetReportedFiles();
    previous_ = fs::current_path();
    char pattern[] = "/tmp/kit-operator-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work_ = pattern;
    fs::current_path(work_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(work_, ec);
  }

  // Places a copy of `source` at `relative` (UTF-8 names), making its folders.
  void Place(const fs::path& source, const std::string& relative) {
    const fs::path to = work_ / fs::path(std::u8string(relative.begin(), relative.end()));
    fs::create_directories(to.parent_path());
    fs::copy_file(source, to, fs::copy_options::overwrite_existing);
  }
  void PlaceBytes(const std::vector<unsigned char>& bytes, const std::string& relative) {
    const fs::path to = work_ / relative;
    fs::create_directories(to.parent_path());
    ASSERT_TRUE(WriteFile(to.string(), bytes));
  }

  // The size of the picture at a CP932 path, or (-1, -1) when it does not load.
  static std::pair<int, int> PictureSize(const char* cp932Path) {
    const int handle = kit::LoadImage(cp932Path);
    std::pair<int, int> size{-1, -1};
    if (handle != -1) kit::GetImageSize(handle, &size.first, &size.second);
    kit::DeleteImage(handle);
    return size;
  }

  fs::path work_, previous_;
};

std::vector<unsigned char> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Near(std::uint32_t pixel, std::uint32_t rgb, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>(pixel >> shift & 0xFF),
              b = static_cast<int>(rgb >> shift & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Each case: files on disk, the path as Settings.dat or the settings screen would hold it
// (CP932), and the picture found, told by its size (0 when none).
TEST_F(OperatorFilesTest, PathsAreReadAsWindowsReadsThem) {
  struct Case {
    const char* what;
    // Names on disk (UTF-8) and the side of each one's black square.
    std::vector<std::pair<std::u8string, int>> files;
    const char* path;
    int side;
  };
  const Case cases[] = {
      {"backslashes", {{u8"image/title/back.png", 3}}, "image\\title\\back.png", 3},
      {"backslash and slash mixed", {{u8"image/title/back.png", 3}}, "image\\title/back.png", 3},
      // Both characters end in 0x5C: split there, the names would not be found.
      {"0x5C second bytes stay in the names", {{u8"ソ表/表ソ.png", 4}}, "ソ表\\表ソ.png", 4},
      {"0x5C second bytes, slashes", {{u8"ソ/表.png", 4}}, "ソ/表.png", 4},
      {"a separator right after a 0x5C second byte", {{u8"ソ/表.png", 4}}, "ソ\\表.png", 4},
      {"first folder in another case",
       {{u8"Image/title/back.png", 5}},
       "image\\title\\back.png",
       5},
      {"second folder in another case", {{u8"image/TITLE/back.png", 5}}, "image/title/back.png", 5},
      {"file in another case", {{u8"image/title/BACK.PNG", 5}}, "image/title/back.png", 5},
      {"every level in another case", {{u8"IMAGE/Title/Back.Png", 5}}, "image\\TITLE\\bAcK.pNg", 5},
      {"a Japanese folder, an ASCII file in another case",
       {{u8"表/Back.png", 6}},
       "表\\back.PNG",
       6},
      {"the exact name wins",
       {{u8"image/Back.png", 7}, {u8"image/back.png", 8}},
       "image/back.png",
       8},
      {"the exact name wins, either way",
       {{u8"image/Back.png", 7}, {u8"image/back.png", 8}},
       "image/Back.png",
       7},
      {"of two other cases the first in byte order",
       {{u8"image/Back.png", 7}, {u8"image/back.png", 8}},
       "image/BACK.png",
       7},
      {"an exact folder wins",
       {{u8"Image/back.png", 7}, {u8"image/back.png", 8}},
       "image/back.png",
       8},
      {"non-ASCII letters are not folded", {{u8"ａ.png", 3}}, "Ａ.png", 0},
      {"missing", {{u8"image/back.png", 3}}, "image/front.png", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(work_)) fs::remove_all(entry.path());
    for (const auto& [name, side] : c.files) {
      const fs::path to = work_ / fs::path(name);
      fs::create_directories(to.parent_path());
      ASSERT_TRUE(WriteFile(to.string(), BlackPng(side, side)));
    }
    const std::pair<int, int> size = PictureSize(c.path);
    EXPECT_EQ(size.first, c.side == 0 ? -1 : c.side);
  }
}

// The same look-up serves sounds and fonts.
TEST_F(OperatorFilesTest, SoundsAndFontsAreFoundTheSameWay) {
  Place(kData / "tone440.mp3", "Sound/Music/BGM.MP3");
  const int sound = kit::LoadSound("sound\\music\\bgm.mp3", 1);
  EXPECT_NE(sound, -1);
  kit::DeleteSound(sound);
  Place(fs::path(QUILLMOOR_PACK_DIR) / "font/7barP.ttf", "Font/7BARP.TTF");
  EXPECT_GT(kit::RegisterPrivateFont("font\\7barP.ttf"), 0);
}

// 16 x 16: red top-left, blue top-right, green bottom half, under names that say
// otherwise.
TEST_F(OperatorFilesTest, PicturesAreReadByTheirContentNotTheirName) {
  struct Case {
    const char* file;
    const char* name;
    int tolerance;  // JPEG is lossy
  };
  const Case cases[] = {
      {"picture.jpg", "image/back.bmp", 24},
      {"picture_progressive.jpg", "image/start.png", 24},
      {"picture_rle8.bmp", "image/back.png", 0},
      {"picture_rle4.bmp", "image/back.jpg", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Place(kData / c.file, c.name);
    const int handle = kit::LoadImage(c.name);
    ASSERT_NE(handle, -1);
    const kit::detail::Surface* s = kit::detail::FindImage(handle);
    ASSERT_EQ(s->width, 16);
    ASSERT_EQ(s->height, 16);
    EXPECT_EQ(s->At(2, 2) >> 24, 0xFFu);
    EXPECT_TRUE(Near(s->At(2, 2), 0xFF0000, c.tolerance)) << std::hex << s->At(2, 2);
    EXPECT_TRUE(Near(s->At(13, 2), 0x0000FF, c.tolerance)) << std::hex << s->At(13, 2);
    EXPECT_TRUE(Near(s->At(8, 12), 0x00FF00, c.tolerance)) << std::hex << s->At(8, 12);
    kit::DeleteImage(handle);
  }
}

// Ogg Vorbis named as MP3 or WAV: the short one held whole, the long one (6 s, beyond
// the head) read ahead from its file, giving the same frames as reading it whole.
TEST_F(OperatorFilesTest, OggVorbisPlaysUnderAnyNameShortAndStreamed) {
  struct Case {
    const char* file;
    const char* name;
    double seconds;
    bool whole;
  };
  const Case cases[] = {
      {"tone440_short.ogg", "sound/bgm.mp3", 0.5, true},
      {"tone660_long.ogg", "sound/victory.wav", 6.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Place(kData / c.file, c.name);
    const int handle = kit::LoadSound(c.name, 1);
    EXPECT_NE(handle, -1);
    kit::DeleteSound(handle);

    const kit::detail::DecodedSound all = kit::detail::DecodeSoundFile(c.name);
    ASSERT_TRUE(all.ok);
    EXPECT_NEAR(all.Frames(), c.seconds * kit::detail::kMixRate, 0.01 * kit::detail::kMixRate);
    int loud = 0;  // a tone at half scale, not silence
    for (std::int16_t v : all.samples) loud += v > 12000 || v < -12000;
    EXPECT_GT(loud, all.Frames() / 4);

    const auto data = kit::detail::LoadSoundData(c.name);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->whole, c.whole);
    if (c.whole) continue;
    // The frames after the head, as the read-ahead decodes them: seek, then blocks.
    auto decoder = kit::detail::SoundDecoder::Open(c.name);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->Seek(data->HeadFrames()));
    std::vector<std::int16_t> rest, block(kit::detail::kStreamBlockFrames * 2);
    while (const int got = decoder->Read(block.data(), kit::detail::kStreamBlockFrames)) {
      rest.insert(rest.end(), block.begin(), block.begin() + got * 2);
    }
    ASSERT_EQ(rest.size(), all.samples.size() - data->head.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.samples.begin() + data->head.size()));
  }
}

std::string Reported(const std::function<void()>& work) {
  ::testing::internal::CaptureStderr();
  work();
  return ::testing::internal::GetCapturedStderr();
}

const unsigned char kSof0[] = {0xFF, 0xC0};

// One line for each file that cannot be used, naming it and the reason.
TEST_F(OperatorFilesTest, EachReasonIsOneLineOnStandardError) {
  std::vector<unsigned char> cutPng = BlackPng(64, 64);
  cutPng.resize(cutPng.size() / 2);
  std::vector<unsigned char> cutJpeg = ReadBytes(kData / "picture.jpg");
  cutJpeg.resize(cutJpeg.size() - 40);
  const std::vector<unsigned char> text = {'h', 'e', 'l', 'l', 'o', '\n'};
  PlaceBytes(BlackPng(7681, 4320), "image/huge.png");
  PlaceBytes(cutPng, "image/cut.png");
  PlaceBytes(cutJpeg, "image/cut.jpg");
  PlaceBytes(text, "image/text.png");
  PlaceBytes(text, "sound/text.mp3");
  PlaceBytes(BlackPng(4, 4), "sound/picture.mp3");
  PlaceBytes(text, "font/text.ttf");
  PlaceBytes({}, "image/empty.png");
  fs::create_directories(work_ / "image/folder.png");
  // The frame header (SOF0: FF C0, length, precision, height, width) of a 16 x 16 JPEG
  // made to claim 8K UHD, or one column more.
  for (int width : {7680, 7681}) {
    std::vector<unsigned char> j = ReadBytes(kData / "picture.jpg");
    const auto sof = std::search(j.begin(), j.end(), std::begin(kSof0), std::end(kSof0));
    ASSERT_NE(sof, j.end());
    sof[5] = 4320 >> 8, sof[6] = 4320 & 0xFF;
    sof[7] = static_cast<unsigned char>(width >> 8), sof[8] = width & 0xFF;
    PlaceBytes(j, "image/claims_" + std::to_string(width) + ".jpg");
  }
  std::vector<unsigned char> opus = ReadBytes(kData / "tone440_short.ogg");
  std::copy_n("\x13OpusHead", 9, opus.begin() + 28);
  PlaceBytes(opus, "sound/opus.ogg");

  struct Case {
    const char* path;
    enum { kImage, kSound, kFont } kind;
    const char* reason;
  };
  const Case cases[] = {
      {"image\\missing.png", Case::kImage, "not found"},
      {"image/folder.png", Case::kImage, "cannot be read (a folder, or no permission)"},
      {"image/empty.png", Case::kImage, "the file is empty"},
      {"image/text.png", Case::kImage, "not a picture the program reads (PNG, BMP or JPEG)"},
      {"image/huge.png", Case::kImage, "too large (pictures of at most 7680 x 4320 pixels)"},
      {"image/cut.png", Case::kImage, "damaged"},
      {"image/cut.jpg", Case::kImage, "damaged"},
      // Its data runs out long before its picture does.
      {"image/claims_7680.jpg", Case::kImage, "damaged"},
      {"image/claims_7681.jpg", Case::kImage, "too large (pictures of at most 7680 x 4320 pixels)"},
      {"sound/missing.mp3", Case::kSound, "not found"},
      {"sound/text.mp3", Case::kSound, "not a sound the program reads (MP3, WAV or Ogg Vorbis)"},
      {"sound/picture.mp3", Case::kSound, "not a sound the program reads (MP3, WAV or Ogg Vorbis)"},
      {"sound/opus.ogg", Case::kSound, "not a sound the program reads (MP3, WAV or Ogg Vorbis)"},
      {"font/missing.ttf", Case::kFont, "not found"},
      {"font/text.ttf", Case::kFont, "not a font the program reads (TrueType or OpenType)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string line = Reported([&c] {
      switch (c.kind) {
        case Case::kImage:
          EXPECT_EQ(kit::LoadImage(c.path), -1);
          break;
        case Case::kSound:
          EXPECT_EQ(kit::LoadSound(c.path, 1), -1);
          break;
        case Case::kFont:
          EXPECT_EQ(kit::RegisterPrivateFont(c.path), 0);
          break;
      }
    });
    EXPECT_EQ(line, std::string("quillmoor: cannot use \"") + c.path + "\": " + c.reason + "\n");
  }
}

// However often a file is loaded, it is named once, until the reports are forgotten (as
// a screen is entered); a file that loads is never named.
TEST_F(OperatorFilesTest, AFileIsNamedOnceUntilTheReportsAreForgotten) {
  PlaceBytes(BlackPng(2, 2), "image/fine.png");
  auto loadTwice = [] {
    for (int i = 0; i < 2; ++i) {
      kit::DeleteImage(kit::LoadImage("image/fine.png"));
      kit::LoadImage("image/missing.png");
      kit::LoadSound("sound/missing.mp3", 1);
    }
  };
  const std::string once =
      "quillmoor: cannot use \"image/missing.png\": not found\n"
      "quillmoor: cannot use \"sound/missing.mp3\": not found\n";
  EXPECT_EQ(Reported(loadTwice), once);
  EXPECT_EQ(Reported(loadTwice), "");
  kit::ForgetReportedFiles();
  EXPECT_EQ(Reported(loadTwice), once);
}

}  // namespace
