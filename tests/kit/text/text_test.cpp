// Fonts and text: private font files, face look-up, widths and where text lands.
#include "kit/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "kit/draw.h"
#include "text/font_faces.h"

namespace {

namespace fs = std::filesystem;

// Drives the kit's text calls and judges them by face ids, by measured widths and by the pixels
// they leave in a surface. The fixture resets the drawing and font state and clears the back
// buffer before a test, then releases the fonts and removes its folder afterwards. A typical
// drawing test draws, takes the pixels or the ink box, clears the buffer and draws again to
// compare. Tests of private fonts patch new family names into copies of system fonts, so that a
// face found under such a name can come from the registration alone.
constexpr const char* kDsegPath = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf";
constexpr const char* kMotoyaPath = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf";
constexpr kit::Colour kWhite = 0xFFFFFF;

// The edges start the wrong way round, so the first pixel sets all four: one pixel at (5, 7) gives
// x1 5, x2 6, y1 7, y2 8. Without ink they keep these starting values, so check count before
// relying on them.
struct InkBox {
  int count = 0;
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;  // x1 <= x < x2
};

InkBox FindInk() {
  InkBox box;
  const kit::detail::Surface& s = kit::detail::BackBuffer();
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // The mask drops the alpha byte: a cleared pixel is 0xFF000000 and would otherwise count as
      // ink.
      if ((s.At(x, y) & 0xFFFFFF) == 0) continue;
      ++box.count;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x + 1);
      box.y2 = std::max(box.y2, y + 1);
    }
  return box;
}

// Returns a copy, so a saved picture survives the next clearing and drawing.
std::vector<std::uint32_t> Pixels() { return kit::detail::BackBuffer().pixels; }

// Fills with opaque black, which FindInk takes as no ink. Tests that compare two drawings must
// call it in between, or the first one remains under the second.
void ClearBackBuffer() {
  auto& px = kit::detail::BackBuffer().pixels;
  std::fill(px.begin(), px.end(), 0xFF000000u);
}

// Binary mode keeps the font's bytes unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both texts must have the same length, since a font file finds its tables by byte offset and a
// shift would break them. The assertion returns from this helper alone, so the caller carries on
// after a failure. A text that does not occur leaves the data as it was, without a message.
void ReplaceAll(std::string& data, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  // The search goes on behind the new text, so a replacement that contained the old text would not
  // be replaced again.
  for (size_t p = data.find(from); p != std::string::npos; p = data.find(from, p + to.size()))
    data.replace(p, from.size(), to);
}

// Writes the high byte first, as the font's UTF-16 name records store it: 'M' (0x004D) becomes 00
// 4D.
std::string Utf16Be(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("quillmoor_text_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    kit::detail::ResetDrawState();
    kit::ResetFontState();
    ClearBackBuffer();
  }
  void TearDown() override {
    // This frees handles and glyphs but leaves registrations in place, so tests that register an
    // altered font give it a family name of its own.
    kit::detail::ReleaseAllFonts();
    fs::remove_all(dir_);
  }

  // A copy of a system font whose family names are changed, so that only the private
  // registration can find it (fontconfig does not know the new names).
  std::string RenamedCopy(const char* source,
                          const std::vector<std::pair<std::string, std::string>>& renames) {
    std::string data = ReadFile(source);
    for (const auto& [from, to] : renames) ReplaceAll(data, from, to);
    // The copy keeps the source's file name, so a second copy of the same font in one test would
    // overwrite the first.
    std::string path = (dir_ / fs::path(source).filename()).string();
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

  fs::path dir_;
};

TEST_F(TextTest, RegistersFontFilesAndRefusesWhatIsNoFont) {
  EXPECT_EQ(kit::RegisterPrivateFont(kDsegPath), 1);
  EXPECT_EQ(kit::RegisterPrivateFont(kMotoyaPath), 1);

  std::ofstream((dir_ / "garbage.ttf").string()) << "this is not a font at all, only some text";
  // Opening the stream is enough to create the file, which stays at zero bytes.
  std::ofstream((dir_ / "empty.ttf").string()).flush();
  const std::string failures[] = {
      (dir_ / "missing.ttf").string(),
      dir_.string(),
      (dir_ / "garbage.ttf").string(),
      (dir_ / "empty.ttf").string(),
      "",
  };
  for (const std::string& path : failures)
    EXPECT_EQ(kit::RegisterPrivateFont(path.c_str()), 0) << path;
  EXPECT_EQ(kit::RegisterPrivateFont(nullptr), 0);
}

TEST_F(TextTest, PrivateFontIsFoundUnderEveryFamilyNameIncludingJapanese) {
  // MotoyaLMaru names itself "MotoyaLMaru" and, in Japanese, "モトヤLマルベリ3等幅",
  // both in UTF-16 (Windows) and Shift-JIS (Macintosh) records.
  std::string path = RenamedCopy(
      kMotoyaPath, {{"MotoyaLMaru", "QuillMoorXY"},
                    {Utf16Be(u"MotoyaLMaru"), Utf16Be(u"QuillMoorXY")},
                    {"\x93\x99\x95\x9D", "\x8E\x8E\x8C\xB1"},  // 等幅 -> 試験 in Shift-JIS
                    {Utf16Be(u"等幅"), Utf16Be(u"試験")}});
  // The font's Japanese name with its last two characters changed, as the renames above do in both
  // encodings.
  const char* japaneseName = "モトヤLマルベリ3試験";
  const int defaultFace = kit::detail::DefaultFace();
  ASSERT_NE(defaultFace, kit::detail::kNoFace);
  // Before the registration both names must fall back to the default face. This proves that no
  // system font answers to them, so a different face found later must be the private one.
  EXPECT_EQ(kit::detail::LookUpFace("QuillMoorXY"), defaultFace);
  EXPECT_EQ(kit::detail::LookUpFace(japaneseName), defaultFace);

  ASSERT_EQ(kit::RegisterPrivateFont(path.c_str()), 1);
  const int face = kit::detail::LookUpFace("QuillMoorXY");
  EXPECT_NE(face, defaultFace);
  EXPECT_EQ(kit::detail::LookUpFace(japaneseName), face);
  EXPECT_EQ(kit::detail::LookUpFace("quillmoorxy"), face);  // ASCII case does not matter

  // It draws exactly as the system copy of the same font.
  int renamed = kit::CreateFontHandle(japaneseName, 30, 4, kit::FontType::kAntiAliased);
  int system = kit::CreateFontHandle("MotoyaLMaru", 30, 4, kit::FontType::kAntiAliased);
  const char* sample = "試合 Team1";
  kit::DrawTextWithFont(10, 10, sample, kWhite, renamed);
  // Taken before the buffer is cleared for the second drawing.
  auto privatePixels = Pixels();
  ClearBackBuffer();
  kit::DrawTextWithFont(10, 10, sample, kWhite, system);
  EXPECT_EQ(privatePixels, Pixels());
  // Two empty pictures would also be equal, so there must be ink as well.
  EXPECT_GT(FindInk().count, 0);
}

TEST_F(TextTest, RegistrationSurvivesReleaseOfHandlesAndGlyphs) {
  std::string path = RenamedCopy(
      kDsegPath,
      {{"DSEG7 Classic", "QuillClock777"}, {Utf16Be(u"DSEG7 Classic"), Utf16Be(u"QuillClock777")}});
  ASSERT_EQ(kit::RegisterPrivateFont(path.c_str()), 1);
  int handle = kit::CreateFontHandle("QuillClock777", 50, 1, kit::FontType::kAntiAliased);
  const int width = kit::GetTextWidthWithFont(handle, "12:34", -1);
  EXPECT_GT(width, 0);

  kit::detail::ReleaseAllFonts();
  // The old handle is dead after the release and measures 0, while the look-up below still finds
  // the registered face.
  EXPECT_EQ(kit::GetTextWidthWithFont(handle, "12:34", -1), 0);
  EXPECT_NE(kit::detail::LookUpFace("QuillClock777"), kit::detail::DefaultFace());
  int again = kit::CreateFontHandle("QuillClock777", 50, 1, kit::FontType::kAntiAliased);
  // The same width as before shows that the new handle measures with the private face again,
  // without a second registration.
  EXPECT_EQ(kit::GetTextWidthWithFont(again, "12:34", -1), width);
}

// The baseline splits the line box by the typographic ascender and descender, or by
// hhea's when those are unusable; a descender above the baseline (positive, as a broken
// font may store it) is unusable, since the baseline would leave the box.
TEST_F(TextTest, AscentSplitsTheLineBoxAndIgnoresDescendersAboveTheBaseline) {
  struct Case {
    std::int16_t typoAscender, typoDescender, hheaAscender, hheaDescender;
    double ratio;
  };
  // The ratio is ascender / (ascender - descender). The first case gives 750 / (750 + 250) = 0.75,
  // where hhea would have given 1000 / 1000 = 1. In the second the typographic descender is +200,
  // so hhea decides: 900 / (900 + 100) = 0.9.
  const Case cases[] = {
      {750, -250, 1000, 0, 0.75},
      {800, 200, 900, -100, 0.9},  // OS/2 unusable: hhea
      {800, 200, 900, 300, 0.8},   // both unusable: the kit's default
  };
  const std::string source = ReadFile(kDsegPath);
  // The big-endian 16-bit value `at` bytes into the table with the given tag.
  auto put16 = [](std::string& font, const char* tag, std::size_t at, std::int16_t value) {
    // Through unsigned char, because a plain char of 0x80 or more may be negative and would spoil
    // the bits it is combined with.
    const auto u8 = [&font](std::size_t i) { return static_cast<unsigned char>(font[i]); };
    // The font file starts with a 12-byte header that holds the number of tables at bytes 4 and 5.
    // The 16-byte table records follow, with the tag at byte 0 and the table's offset in the file
    // at bytes 8 to 11.
    const std::size_t tables = u8(4) << 8 | u8(5);
    for (std::size_t i = 0; i < tables; ++i) {
      const std::size_t record = 12 + 16 * i;
      if (font.compare(record, 4, tag) != 0) continue;
      const std::size_t offset =
          u8(record + 8) << 24 | u8(record + 9) << 16 | u8(record + 10) << 8 | u8(record + 11);
      // The cast to unsigned makes the shift give plain two's complement bytes: -250 is 0xFF06 and
      // is stored as FF, then 06.
      font[offset + at] = static_cast<char>(static_cast<std::uint16_t>(value) >> 8);
      font[offset + at + 1] = static_cast<char>(value & 0xFF);
      return;
    }
    // Leaves the lambda only; the test itself goes on with the font unpatched.
    FAIL() << "no " << tag << " table";
  };
  int n = 0;
  for (const Case& c : cases) {
    // As long as "DSEG7 Classic", so that the name table keeps its layout.
    const std::string name = "QuillAscents" + std::to_string(++n);
    std::string font = source;
    ReplaceAll(font, "DSEG7 Classic", name);
    // Widening char by char is correct here because the name is plain ASCII.
    ReplaceAll(font, Utf16Be(u"DSEG7 Classic"), Utf16Be(std::u16string(name.begin(), name.end())));
    put16(font, "OS/2", 62, 0x40);  // fsSelection: regular, without USE_TYPO_METRICS
    put16(font, "OS/2", 68, c.typoAscender);
    put16(font, "OS/2", 70, c.typoDescender);
    put16(font, "hhea", 4, c.hheaAscender);
    put16(font, "hhea", 6, c.hheaDescender);
    const std::string path = (dir_ / (name + ".ttf")).string();
    std::ofstream(path, std::ios::binary) << font;
    ASSERT_EQ(kit::RegisterPrivateFont(path.c_str()), 1);
    const int face = kit::detail::LookUpFace(name);
    // If the look-up had fallen back, the ratio below would be that of another font, so the test
    // stops here.
    ASSERT_NE(face, kit::detail::DefaultFace()) << name;
    EXPECT_DOUBLE_EQ(kit::detail::AscentRatio(face), c.ratio) << name;
  }
}

TEST_F(TextTest, UnknownFacesFallBackToTheDefaultAndSystemFacesNeedAnExactName) {
  const int defaultFace = kit::detail::DefaultFace();
  ASSERT_NE(defaultFace, kit::detail::kNoFace);
  // "DejaVu" is only the beginning of installed family names such as "DejaVu Sans Mono", so a
  // match on a prefix would show here.
  for (const char* unknown : {"NoSuchFace", "MSゴシック", "DejaVu", "ぼくたちのゴシック"})
    EXPECT_EQ(kit::detail::LookUpFace(unknown), defaultFace) << unknown;
  EXPECT_EQ(kit::detail::LookUpFace(""), defaultFace);

  const int mono = kit::detail::LookUpFace("DejaVu Sans Mono");
  EXPECT_NE(mono, defaultFace);
  EXPECT_EQ(kit::detail::LookUpFace("DSEG7 Classic"), kit::detail::LookUpFace("dseg7 classic"));

  // An unknown face measures and draws exactly like the default one.
  int unknown = kit::CreateFontHandle("NoSuchFace", 20, 6, kit::FontType::kNormal);
  int fallback = kit::CreateFontHandle(nullptr, 20, 6, kit::FontType::kNormal);
  // The sample mixes Latin letters and kana, so both must come out as in the default face.
  EXPECT_EQ(kit::GetTextWidthWithFont(unknown, "Hello あ", -1),
            kit::GetTextWidthWithFont(fallback, "Hello あ", -1));
  // The same fallback must hold for the current font, set by face and size, and not just for
  // handles.
  kit::SetFontFace("MSゴシック", 0);
  kit::SetFontSize(20);
  EXPECT_EQ(kit::GetTextWidth("Hello あ", -1), kit::GetTextWidthWithFont(fallback, "Hello あ", -1));
}

TEST_F(TextTest, WidthsAddUpPerCharacterAndCountTwoByteCharactersWhole) {
  kit::SetFontFace("DejaVu Sans Mono", 0);
  kit::SetFontSize(20);
  const int a = kit::GetTextWidth("a", -1);
  const int b = kit::GetTextWidth("b", -1);
  const int hira = kit::GetTextWidth("あ", -1);
  ASSERT_GT(a, 0);
  ASSERT_GT(hira, 0);
  EXPECT_EQ(kit::GetTextWidth("ab", -1), a + b);
  EXPECT_EQ(kit::GetTextWidth("abc", -1), 3 * a);  // monospaced
  EXPECT_GT(kit::GetTextWidth("Loading...", -1), kit::GetTextWidth("Loading", -1));

  struct Case {
    const char* text;
    int len;
    int expected;
  };
  // The length counts bytes, and a kana takes two. "aあ" cut at 2 leaves the a and a lone lead
  // byte, so the width is a; "あい" cut at 3 holds one whole character, so it is hira.
  const Case cases[] = {
      {"ab", 1, a},
      {"ab", 0, 0},
      {"ab", 10, a + b},  // stops at the terminator
      {"あ", 2, hira},
      {"あ", 1, 0},  // a lead byte without its trail adds nothing
      {"aあ", 2, a},
      {"あい", 3, hira},
      {"\x80"
       "a\xFF",
       -1, a},  // bytes that start no character are skipped
      {"\xA0", -1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit::GetTextWidth(c.text, c.len), c.expected) << c.text << " len " << c.len;
  EXPECT_EQ(kit::GetTextWidth(nullptr, -1), 0);

  // DejaVu has no kana: it comes from the default face, at the same size.
  int fallback = kit::CreateFontHandle(nullptr, 20, 6, kit::FontType::kNormal);
  EXPECT_EQ(hira, kit::GetTextWidthWithFont(fallback, "あ", -1));

  // a, b and hira were measured at size 20. Larger widths now show that the new size reaches both
  // the face asked for and the one that supplies the kana.
  kit::SetFontSize(40);
  EXPECT_GT(kit::GetTextWidth("ab", -1), a + b);
  EXPECT_GT(kit::GetTextWidth("あ", -1), hira);
}

TEST_F(TextTest, FontStateDefaultsAndReset) {
  // SetUp has just reset the state, so this is the default that the reset below must bring back.
  EXPECT_EQ(kit::GetFontSize(), 16);
  kit::SetFontSize(30);
  EXPECT_EQ(kit::GetFontSize(), 30);
  const int wide = kit::GetTextWidth("Team1", -1);
  kit::ResetFontState();
  EXPECT_EQ(kit::GetFontSize(), 16);
  EXPECT_LT(kit::GetTextWidth("Team1", -1), wide);
}

TEST_F(TextTest, FaceAskedForIsReportedAsGivenUntilReset) {
  EXPECT_STREQ(kit::GetFontFace(), "");
  // A face no system has is still reported: the fallback only decides what draws.
  kit::SetFontFace("MSゴシック", 0);
  EXPECT_STREQ(kit::GetFontFace(), "MSゴシック");
  EXPECT_GT(kit::GetTextWidth("設定", -1), 0);
  // Null clears the face, and the getter then reports an empty string, not null.
  kit::SetFontFace(nullptr, 0);
  EXPECT_STREQ(kit::GetFontFace(), "");
  kit::SetFontFace("MSゴシック", 0);
  kit::ResetFontState();
  EXPECT_STREQ(kit::GetFontFace(), "");
}

// The name also becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct DrawCase {
  const char* name;
  const char* face;
  int size;
  const char* text;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class TextDrawTest : public TextTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(TextDrawTest, InkStaysInsideTheLineBox) {
  const DrawCase& c = GetParam();
  kit::SetFontFace(c.face, 0);
  kit::SetFontType(kit::FontType::kAntiAliased);
  kit::SetFontSize(c.size);
  const int x = 100, y = 50;
  kit::DrawText(x, y, c.text, kWhite);
  const int width = kit::GetTextWidth(c.text, -1);
  // SetUp cleared the buffer and nothing else was drawn, so the ink belongs to this text alone.
  InkBox ink = FindInk();
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.x1, x);
  // x2 is one past the last inked column, so it may equal the right edge. For "Hello" at size 20
  // the rows allowed are 50 to 69, and y2 may be at most 70.
  EXPECT_LE(ink.x2, x + width);
  EXPECT_GE(ink.y1, y);
  EXPECT_LE(ink.y2, y + c.size);
  // And it fills the box reasonably: not a speck in a corner.
  EXPECT_GT(ink.x2 - ink.x1, width / 2);
  EXPECT_GT(ink.y2 - ink.y1, c.size / 2);
}

INSTANTIATE_TEST_SUITE_P(Faces, TextDrawTest,
                         ::testing::Values(DrawCase{"DefaultLatin", "", 20, "Hello"},
                                           DrawCase{"MonoLatin", "DejaVu Sans Mono", 30, "Team1"},
                                           DrawCase{"Japanese", "MotoyaLMaru", 40, "設定画面"},
                                           DrawCase{"Clock", "DSEG7 Classic", 100, "88:88"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, NormalTypeHasHardEdgesAndAntiAliasedHasSoftOnes) {
  // Counts the pixels that are neither background nor full white. The text is white on black, so
  // the lowest byte alone tells how strongly a pixel is covered.
  auto distinctGreys = [](kit::FontType type) {
    ClearBackBuffer();
    kit::SetFontType(type);
    kit::SetFontSize(24);
    kit::DrawText(5, 5, "Quillmoor 設定", kWhite);
    int soft = 0;
    for (std::uint32_t p : Pixels()) {
      int g = p & 0xFF;
      if (g != 0 && g != 255) ++soft;
    }
    return soft;
  };
  EXPECT_EQ(distinctGreys(kit::FontType::kNormal), 0);
  EXPECT_GT(distinctGreys(kit::FontType::kAntiAliased), 0);
}

TEST_F(TextTest, ThickFontsDrawBolder) {
  auto inkWith = [](int thickness) {
    ClearBackBuffer();
    // The normal type has no soft edges, so a bolder stroke must show as more pixels and not as
    // stronger greys.
    int h = kit::CreateFontHandle("DejaVu Sans Mono", 30, thickness, kit::FontType::kNormal);
    kit::DrawTextWithFont(5, 5, "lll", kWhite, h);
    return FindInk().count;
  };
  EXPECT_GT(inkWith(9), inkWith(1));
}

TEST_F(TextTest, HandleSpacingIsAddedAfterEveryCharacter) {
  int clock = kit::CreateFontHandle("DSEG7 Classic", 100, 1, kit::FontType::kAntiAliased);
  const int plain = kit::GetTextWidthWithFont(clock, "12:34", -1);
  ASSERT_GT(plain, 0);
  ClearBackBuffer();
  kit::DrawTextWithFont(0, 0, "12:34", kWhite, clock);
  InkBox before = FindInk();

  kit::SetFontSpacing(clock, 20);
  // Five characters bring five spacings, the last one included: 100 pixels more.
  EXPECT_EQ(kit::GetTextWidthWithFont(clock, "12:34", -1), plain + 5 * 20);
  // The first two bytes are "12". A single character already carries its own spacing, so the two
  // widths add up with 40 pixels of spacing in all.
  EXPECT_EQ(kit::GetTextWidthWithFont(clock, "12:34", 2),
            kit::GetTextWidthWithFont(clock, "1", -1) + kit::GetTextWidthWithFont(clock, "2", -1));
  ClearBackBuffer();
  kit::DrawTextWithFont(0, 0, "12:34", kWhite, clock);
  InkBox after = FindInk();
  // Spacing goes after a character, so the first glyph stays where it was. The fifth spacing
  // widens the measure but moves no ink.
  EXPECT_EQ(after.x1, before.x1);
  EXPECT_EQ(after.x2, before.x2 + 4 * 20);  // the last glyph moved by four spacings
}

TEST_F(TextTest, InvalidHandlesDoNothing) {
  int h = kit::CreateFontHandle("DejaVu Sans Mono", 20, 1, kit::FontType::kNormal);
  kit::DeleteFontHandle(h);
  // h was deleted above, so the loop also deletes a handle for the second time.
  for (int bad : {-1, 0, h, 12345}) {
    kit::SetFontSpacing(bad, 5);
    EXPECT_EQ(kit::GetTextWidthWithFont(bad, "abc", -1), 0);
    kit::DrawTextWithFont(10, 10, "abc", kWhite, bad);
    kit::DeleteFontHandle(bad);
  }
  EXPECT_EQ(FindInk().count, 0);
}

TEST_F(TextTest, InvalidBytesAreSkippedWhileTheRestIsDrawn) {
  kit::SetFontSize(20);
  kit::DrawText(10, 10, "ab", kWhite);
  auto clean = Pixels();
  ClearBackBuffer();
  // FF, 80 and A0 start no character and the last 81 lacks its trail byte, so "ab" is left. The
  // pictures match only if skipped bytes do not move the pen either. The literal is split because
  // a hex escape takes in the hex digits after it: \xFF followed directly by a would read as one
  // escape.
  kit::DrawText(10, 10,
                "\xFF"
                "a\x80\xA0"
                "b\x81",
                kWhite);
  EXPECT_EQ(Pixels(), clean);
  ClearBackBuffer();
  kit::DrawText(10, 10, "\x81", kWhite);
  kit::DrawText(10, 10, "\x81\x20", kWhite);  // lead byte with a trail that is no trail
  kit::DrawText(10, 10, "", kWhite);
  kit::DrawText(10, 10, nullptr, kWhite);
  EXPECT_EQ(FindInk().count, 0);  // nothing there is a printable character
}

TEST_F(TextTest, TextIsClippedAndMayStartOffScreen) {
  kit::SetFontSize(40);
  kit::SetClipArea(0, 0, 120, 480);
  // Starts inside the clip area and runs over its right edge at 120.
  kit::DrawText(100, 100, "WWWW", kWhite);
  // Starts left of and above the screen, so its first glyphs are cut on those sides.
  kit::DrawText(-30, -20, "WWWW", kWhite);
  // Lies wholly to the right of the clip edge, so any ink from it would push x2 past 120.
  kit::DrawText(630, 470, "WWWW", kWhite);
  InkBox ink = FindInk();
  EXPECT_GT(ink.count, 0);
  EXPECT_LE(ink.x2, 120);
}

TEST_F(TextTest, FormattedTextDrawsTheFormattedBytes) {
  kit::SetFontSize(24);
  kit::DrawText(20, 20, "Team1のV 42", kWhite);
  auto expected = Pixels();
  ClearBackBuffer();
  kit::DrawFormattedText(20, 20, kWhite, "%sのV %d", "Team1", 42);
  EXPECT_EQ(Pixels(), expected);

  // No picture is checked here: the call just has to return with a text this long.
  std::string longText(3000, 'x');
  kit::DrawFormattedText(0, 0, kWhite, "%s", longText.c_str());  // cut, not overrun
}

TEST_F(TextTest, TextOnAnAlphaSurfaceIsOpaqueWhereItLands) {
  kit::detail::Surface surface(64, 32, true, 0);
  // The surface is moved into the kit's store, so from here on it is reached through its id.
  int id = kit::detail::AddImage(std::move(surface));
  kit::SetDrawTarget(id);
  kit::SetFontSize(20);
  kit::DrawText(2, 2, "AB", kWhite);
  const kit::detail::Surface* s = kit::detail::FindImage(id);
  ASSERT_NE(s, nullptr);
  int opaque = 0, clear = 0;
  // The surface began as all zeros, so a pixel of 0 was not touched by the text. A partly covered
  // pixel would add to neither count.
  for (std::uint32_t p : s->pixels) {
    if ((p >> 24) == 0xFF) ++opaque;
    if (p == 0) ++clear;
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
  // The target goes back first, so that the image is no longer being drawn to when it is erased.
  kit::SetDrawTargetToBackBuffer();
  kit::detail::EraseImage(id);
}

}  // namespace
