// The default face: which face the kit draws with when a text names none it can find.
// The rule must give the same face whatever order the system lists its fonts in.
#include "text/default_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using kit::detail::ChooseDefaultFace;
using kit::detail::FaceCandidate;
using kit::detail::FindFirstFamily;
using kit::detail::kJapaneseGothicFamilies;

// Checks the choice of a fallback face in two ways: on candidate lists made by hand, and on real
// font files read from a temporary folder. Face builds a candidate from a family, a path and a
// Writes value, and Choose runs the family search and then the choice, giving back just the path.
// The table test sends its lists through Choose as written, reversed and rotated, so that a result
// depending on list order shows. The folder test goes through ReadFolderFaces and PickFallbackFace
// instead, and needs two system fonts at fixed paths.
enum Writes { kSymbols = 0, kLatin = 1, kKana = 2, kBoth = 3 };

// The Writes values are bits: kBoth (3) sets both flags and kSymbols (0) sets neither. The kana
// flag goes before the Latin one in the aggregate, so swapping them would compile and quietly
// change what the cases mean.
FaceCandidate Face(const char* family, const char* path, Writes writes, bool regular = true) {
  return FaceCandidate{kit::detail::FaceLocation{path, 0},
                       kit::detail::FontFileFace{
                           0, {family}, regular, (writes & kKana) != 0, (writes & kLatin) != 0}};
}

// What each platform finds for the first step: Windows looks for its named gothics in
// its list (on Linux fontconfig decides, which the list order does not change either).
std::optional<std::string> Choose(const std::vector<FaceCandidate>& system,
                                  const std::vector<FaceCandidate>& pack) {
  // The system list is used twice: here for a named gothic, and as the last argument for the face
  // to take when neither that search nor the pack gives one.
  auto found = ChooseDefaultFace(FindFirstFamily(system, kJapaneseGothicFamilies), pack, system);
  if (!found) return std::nullopt;
  return found->path;
}

const FaceCandidate kDroidFallback = Face("Droid Sans Fallback", "droid.ttf", kBoth);
const FaceCandidate kNotoCjk = Face("Noto Sans CJK JP", "noto.ttc", kBoth);
const FaceCandidate kMotoya = Face("MotoyaLMaru", "motoya.ttf", kBoth);
const FaceCandidate kSymbol = Face("Marlett", "marlett.ttf", kSymbols);
const FaceCandidate kDejaVu = Face("DejaVu Sans", "dejavu.ttf", kLatin);
// Same family as kDejaVu, so the regular flag has to decide between the two.
const FaceCandidate kDejaVuBold = Face("DejaVu Sans", "dejavu-bold.ttf", kLatin, false);
const FaceCandidate kKanaOnly = Face("Kana Symbols", "kana.ttf", kKana);
const FaceCandidate kMsGothic = Face("MS Gothic", "msgothic.ttc", kBoth);
const FaceCandidate kMeiryo = Face("Meiryo", "meiryo.ttc", kBoth);
const FaceCandidate kMsGothicBold = Face("MS Gothic", "msgothic-bold.ttc", kBoth, false);
const FaceCandidate kPackGothic = Face("ぼくたちのゴシック", "font/bokutachi.otf", kBoth);
const FaceCandidate kPackClock = Face("7barPro", "font/7barP.ttf", kLatin);

TEST(DefaultFaceTest, ChoiceFollowsTheRuleWhateverTheListOrder) {
  struct Case {
    const char* what;
    std::vector<FaceCandidate> system, pack;
    std::optional<std::string> expected;
  };
  // The expected paths follow from the family names where several faces write both scripts: "Droid
  // Sans Fallback" sorts before "MotoyaLMaru" and "Noto Sans CJK JP", so droid.ttf wins; in the
  // case without Droid, motoya.ttf does.
  const Case cases[] = {
      {"a named gothic late in the list wins",
       {kDroidFallback, kDejaVu, kSymbol, kNotoCjk, kMsGothic},
       {kPackGothic},
       "msgothic.ttc"},
      {"the named gothics in their own order, the regular face first",
       {kMeiryo, kMsGothicBold, kDroidFallback, kMsGothic},
       {},
       "msgothic.ttc"},
      {"only a fallback face with kana first: the pack's font",
       {kDroidFallback, kDejaVu, kNotoCjk},
       {kPackClock, kPackGothic},
       "font/bokutachi.otf"},
      {"a symbol face first, no pack: the lowest family with kana and Latin",
       {kSymbol, kNotoCjk, kKanaOnly, kMotoya, kDroidFallback},
       {},
       "droid.ttf"},
      {"a pack without kana does not count",
       {kSymbol, kNotoCjk, kMotoya},
       {kPackClock},
       "motoya.ttf"},
      {"kana without Latin only when nothing writes both",
       {kSymbol, kKanaOnly, kDejaVu},
       {},
       "kana.ttf"},
      {"no Japanese face: a regular Latin one", {kDejaVuBold, kSymbol, kDejaVu}, {}, "dejavu.ttf"},
      {"the pack's font only", {}, {kPackGothic}, "font/bokutachi.otf"},
      {"nothing at all", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies, since the cases are const and the lists are reordered below.
    std::vector<FaceCandidate> system = c.system, pack = c.pack;
    EXPECT_EQ(Choose(system, pack), c.expected);
    std::reverse(system.begin(), system.end());
    std::reverse(pack.begin(), pack.end());
    EXPECT_EQ(Choose(system, pack), c.expected) << "reversed";
    // With five faces, four turns give the other rotations of the reversed list; a fifth would
    // bring it back. An empty list skips the loop, because 1 < 0 is false.
    for (std::size_t turn = 1; turn < system.size(); ++turn) {
      std::rotate(system.begin(), system.begin() + 1, system.end());
      EXPECT_EQ(Choose(system, pack), c.expected) << "rotated " << turn;
    }
  }
}

// The pack's folder as the program finds it: real font files, read for what they write.
TEST(DefaultFaceTest, FolderFacesTellKanaFromLatinOnlyFonts) {
  namespace fs = std::filesystem;
  const fs::path folder = testing_support::MakeTempFolder("default-face");
  ASSERT_FALSE(folder.empty());
  // This overload throws when the source is missing, so the test fails on a machine without these
  // fonts.
  fs::copy_file("/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf", folder / "gothic.ttf");
  fs::copy_file("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf", folder / "clock.ttf");
  // The stream is a temporary: it closes at the end of the statement, so the text is on disk
  // before the folder is read.
  std::ofstream(folder / "notes.txt") << "not a font";
  const auto faces = kit::detail::ReadFolderFaces(folder.string());
  ASSERT_EQ(faces.size(), 2u);
  const auto chosen = kit::detail::PickFallbackFace(faces, true);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(fs::path(chosen->path).filename(), "gothic.ttf");
  EXPECT_TRUE(kit::detail::ReadFolderFaces((folder / "missing").string()).empty());
  // With an error code, a failed clean-up does not throw and fail the test.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
