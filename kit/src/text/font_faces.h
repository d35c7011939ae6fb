// Inside the kit: font files and faces. FreeType opens them, the platform finds system
// fonts (system_fonts.h), and private font files registered by the program come first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/regular_file.h"

struct FT_FaceRec_;  // FreeType's face; only kit sources include FreeType itself

namespace kit::detail {

// A face is a small index into the kit's table of (file, face index) pairs. Ids stay
// valid for the whole process; the FreeType objects behind them are opened on demand.
inline constexpr int kNoFace = -1;

// Registers every face of the file (UTF-8 path) under all its family names. Returns the
// number of faces, 0 when the file is missing, a folder, empty or not a font.
int RegisterFontFile(const std::string& utf8Path);

// The faces of a font file that have a family name: for registering it, and for
// platforms that read the names of their installed fonts themselves.
struct FontFileFace {
  long index;
  std::vector<std::string> families;  // UTF-8 family names, every language
  bool regular;                       // neither bold nor italic: preferred within a family
  bool hasKana;                       // can write Japanese
  bool hasLatin;                      // can write ASCII letters
};
std::vector<FontFileFace> ReadFontFileFaces(const MappedFile& file);

// Face names are compared as Windows does: ASCII letters without regard to case.
bool SameFaceName(const std::string& a, const std::string& b);

// Resolves a face name (CP932): private fonts first, then system fonts whose family is
// exactly that name, else the default face. Results are cached: system look-ups are slow.
int LookUpFace(std::string_view cp932Name);

// The kit's default face, resolved once (default_face.h says how it is chosen).
// kNoFace when neither the system nor the data pack has a font.
int DefaultFace();

// The opened FreeType face, or nullptr when the file cannot be opened.
FT_FaceRec_* OpenFace(int faceId);

// Line box split: the fraction (0..1) of the line height above the baseline.
double AscentRatio(int faceId);

// Counts registrations and releases: anything cached from face look-ups is stale once
// this changes.
unsigned FaceGeneration();

// Closes every opened FreeType face and forgets cached look-ups. Registrations stay.
void CloseAllFaces();
// Forgets the faces registered at run time (private font files).
void ForgetPrivateFonts();

// Every font handle, cached glyph and opened face goes, and the default font state is
// reset; private registrations stay (text.cpp).
void ReleaseAllFonts();

}  // namespace kit::detail
