// Inside the kit: which face draws text that names no face of its own (the start-up
// question, an unknown face name, characters the named face lacks). The choice never
// depends on the order in which a system lists its fonts:
// 1. the system's own Japanese gothic (one of the named families on Windows,
//    fontconfig's Japanese sans on Linux);
// 2. else the data pack's own font (font/ in the working folder, where the program
//    starts from its folder);
// 3. else any installed face that writes kana and Latin letters, regular before bold
//    or italic, the lowest family name (then path) first;
// 4. else any face with Latin letters by the same rule, so that at least those show.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/system_fonts.h"

namespace kit::detail {

// The Japanese gothics that Windows ships, in the order they are preferred.
inline constexpr std::array<const char*, 6> kJapaneseGothicFamilies = {
    "MS Gothic", "Meiryo", "Yu Gothic", "MS UI Gothic", "MS PGothic", "Meiryo UI"};

// The face of the first family in `families` that the list holds (its regular face
// before its bold or italic ones), else none.
std::optional<FaceLocation> FindFirstFamily(const std::vector<FaceCandidate>& faces,
                                            std::span<const char* const> families);

// Steps 3 and 4 over `faces`; with `japaneseOnly` only faces with kana count.
std::optional<FaceLocation> PickFallbackFace(const std::vector<FaceCandidate>& faces,
                                             bool japaneseOnly);

// The whole rule, given what each step found.
std::optional<FaceLocation> ChooseDefaultFace(const std::optional<FaceLocation>& systemGothic,
                                              const std::vector<FaceCandidate>& packFaces,
                                              const std::vector<FaceCandidate>& systemFaces);

// Adds the faces of one font file (UTF-8 path) to `faces`; nothing when it is no font.
void AddFileFaces(const std::string& utf8Path, std::vector<FaceCandidate>& faces);

// The faces of the font files in a folder (UTF-8), in no particular order; none when
// the folder is missing.
std::vector<FaceCandidate> ReadFolderFaces(const std::string& utf8Folder);

// The rule applied to this machine and working folder: what DefaultFace() resolves.
std::optional<FaceLocation> FindDefaultFace();

}  // namespace kit::detail
