// Font files as anyone may hand them over: registered as private fonts, then, when they
// register, measured and drawn with a short text under their family name. Widths are
// the sum of the characters' advances plus the handle's spacing after each one, and
// the line box keeps its baseline inside it.
#include <ft2build.h>
#include <unistd.h>

#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/text.h"
#include "text/font_faces.h"

namespace {

// The family name FreeType reads from the first face, when it is plain printable ASCII
// (the same bytes in CP932, as the program would ask for it).
std::string AsciiFamilyName(const std::uint8_t* data, std::size_t size) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  std::string name;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face) == 0) {
    if (face->family_name) name = face->family_name;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  for (char c : name) {
    if (c < 0x20 || c > 0x7E) return {};
  }
  return name;
}

void MeasureAndDraw(const std::string& family, int size, kit::FontType type, int thickness) {
  const int font = kit::CreateFontHandle(family.c_str(), size, thickness, type);
  FUZZ_CHECK(font != -1);
  const int a = kit::GetTextWidthWithFont(font, "A", -1);
  const int b = kit::GetTextWidthWithFont(font, "g", -1);
  const int kana = kit::GetTextWidthWithFont(font, "\x82\xA0", -1);  // あ
  FUZZ_CHECK(a >= 0 && b >= 0 && kana >= 0);
  FUZZ_CHECK(kit::GetTextWidthWithFont(font, "Ag\x82\xA0", -1) == a + b + kana);
  kit::SetFontSpacing(font, 3);
  FUZZ_CHECK(kit::GetTextWidthWithFont(font, "Ag\x82\xA0", -1) == a + b + kana + 9);

  const int face = kit::detail::LookUpFace(family);
  const double ratio = kit::detail::AscentRatio(face);
  FUZZ_CHECK(ratio >= 0.0 && ratio <= 1.0);

  const int surface = kit::MakeSurface(40, 20, true);
  FUZZ_CHECK(surface != -1);
  kit::SetDrawTarget(surface);
  for (int x : {-7, 0, 35}) kit::DrawTextWithFont(x, x / 3, "Ag\x82\xA0", 0xFFFFFF, font);
  kit::SetDrawTargetToBackBuffer();
  kit::DeleteImage(surface);
  kit::DeleteFontHandle(font);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A new name for every file: a registration is kept for good, keyed by path, size and
  // time, and two inputs of one size written within the file system's clock tick would
  // otherwise share one.
  static unsigned counter = 0;
  const std::string path =
      fuzz::WriteScratchFile("font" + std::to_string(counter++) + ".ttf", data, size);
  FUZZ_CHECK(!path.empty());
  const int faces = kit::RegisterPrivateFont(path.c_str());
  FUZZ_CHECK(faces >= 0);
  const std::string family = faces > 0 ? AsciiFamilyName(data, size) : std::string();
  if (!family.empty()) {
    MeasureAndDraw(family, 16, kit::FontType::kNormal, 6);
    MeasureAndDraw(family, 23, kit::FontType::kAntiAliased, 7);
  }
  // Opened faces hold their files open: close them so that a long run keeps few.
  kit::detail::ReleaseAllFonts();
  unlink(path.c_str());
  return 0;
}
