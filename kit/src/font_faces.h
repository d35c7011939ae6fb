// Inside the kit: font files and faces. FreeType opens them, fontconfig finds system
// fonts, and private font files registered by the program come first.
#pragma once

#include <string>
#include <string_view>

struct FT_FaceRec_;  // FreeType's face; only kit sources include FreeType itself

namespace kit::detail {

// A face is a small index into the kit's table of (file, face index) pairs. Ids stay
// valid for the whole process; the FreeType objects behind them are opened on demand.
inline constexpr int kNoFace = -1;

// Registers every face of the file (UTF-8 path) under all its family names. Returns the
// number of faces, 0 when the file is missing, a folder, empty or not a font.
int RegisterFontFile(const std::string& utf8Path);

// Resolves a face name (CP932): private fonts first, then system fonts whose family is
// exactly that name, else the default face. Results are cached: fontconfig is slow.
int LookUpFace(std::string_view cp932Name);

// The kit's default face: a Japanese-capable sans, resolved once through fontconfig.
// kNoFace when the system has no font at all.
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

}  // namespace kit::detail
