// The fonts the system has installed, as fontconfig finds them.
#include <fontconfig/fontconfig.h>

#include "text/font_faces.h"
#include "text/system_fonts.h"

namespace kit::detail {
namespace {

bool FontconfigReady() {
  static const bool ready = FcInit() == FcTrue;
  return ready;
}

std::optional<FaceLocation> LocationOf(FcPattern* match) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  return FaceLocation{reinterpret_cast<const char*>(file), index};
}

bool Writes(FcPattern* font, FcChar32 character) {
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && charset &&
         FcCharSetHasChar(charset, character);
}

// fontconfig's best match for the pattern (after its substitutions), which it always
// finds when any font is installed; `accept` says whether it counts.
template <typename Accept>
std::optional<FaceLocation> BestMatch(FcPattern* pattern, Accept accept) {
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<FaceLocation> found;
  if (match) {
    if (accept(match)) found = LocationOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::optional<FaceLocation> FindSystemFace(const std::string& utf8Family) {
  if (!FontconfigReady()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (pattern) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
  }
  // Only a font whose family is the asked name counts.
  return BestMatch(pattern, [&utf8Family](FcPattern* match) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
      if (family && SameFaceName(reinterpret_cast<const char*>(family), utf8Family)) return true;
    }
    return false;
  });
}

std::optional<FaceLocation> FindSystemGothic() {
  if (!FontconfigReady()) return std::nullopt;
  // fontconfig's own choice, as the desktop's settings make it; it falls back to a face
  // without Japanese (DejaVu Sans) when none is installed, which does not count.
  return BestMatch(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja")),
                   [](FcPattern* match) { return Writes(match, 0x3042); });  // HIRAGANA A
}

std::vector<FaceCandidate> ListSystemFaces() {
  std::vector<FaceCandidate> faces;
  if (!FontconfigReady()) return faces;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_CHARSET, nullptr);
  FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    std::optional<FaceLocation> location = LocationOf(font);
    if (!location) continue;
    FontFileFace face{
        location->index, {}, false, Writes(font, 0x3042), Writes(font, 'A') && Writes(font, 'z')};
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      if (family) face.families.emplace_back(reinterpret_cast<const char*>(family));
    }
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    face.regular = weight < FC_WEIGHT_DEMIBOLD && slant == FC_SLANT_ROMAN;
    faces.push_back(FaceCandidate{std::move(*location), std::move(face)});
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return faces;
}

}  // namespace kit::detail

#if defined(__SANITIZE_ADDRESS__)
// System libraries leave memory behind, once per process and beyond our reach, which
// would make every normal end of a sanitizer build fail:
// - fontconfig 2.14 loses a few hundred bytes while parsing its configuration files
//   (FcFini does not free them either);
// - libdbus, which SDL opens for its desktop services, keeps a kilobyte of its own
//   state that it never frees.
// They live here, in a file every program with text links: a file of suppressions
// alone would be left out of the program, as nothing calls into it and the linker
// takes from the kit's library only the files something calls into.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}

// Mesa's software GL driver, which X loads for SDL's windows, keeps small objects
// reachable only from its own memory, and is unloaded before the leak check. The check
// then takes them for leaks and cannot even name the driver for a suppression. So in
// this build no library is unloaded: they all go when the process ends.
extern "C" int dlclose(void*) { return 0; }
#endif
