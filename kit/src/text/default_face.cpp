// The default face: the system's Japanese gothic, else the data pack's font, else the
// best installed face by a rule that ignores the order of the system's font list.
#include "text/default_face.h"

#include <filesystem>
#include <system_error>
#include <tuple>

#include "files/regular_file.h"

namespace kit::detail {
namespace {

// A face can carry its family name in several languages; one match is enough.
bool HasFamily(const FontFileFace& face, const char* family) {
  for (const std::string& name : face.families) {
    if (SameFaceName(name, family)) return true;
  }
  return false;
}

// The key that orders faces the same on every machine: the lowest of its family names,
// then where it lives.
std::tuple<std::string, std::string, long> StableKey(const FaceCandidate& c) {
  std::string lowest;
  for (const std::string& name : c.face.families) {
    // Taking the lowest name makes the key independent of the order of names in the font: {"Beta",
    // "Alpha"} and {"Alpha", "Beta"} both give "Alpha".
    if (lowest.empty() || name < lowest) lowest = name;
  }
  return {lowest, c.location.path, c.location.index};
}

// The result points into `faces` and lives only as long as that vector, so callers copy the
// location out at once. Null when no face is accepted.
template <typename Accept>
const FaceCandidate* LowestAccepted(const std::vector<FaceCandidate>& faces, Accept accept) {
  const FaceCandidate* best = nullptr;
  for (const FaceCandidate& c : faces) {
    if (!accept(c.face)) continue;
    if (best == nullptr || StableKey(c) < StableKey(*best)) best = &c;
  }
  return best;
}

std::string Utf8Of(const std::filesystem::path& path) {
  // u8string() yields char8_t text, which has to be copied to become the std::string the kit uses
  // for UTF-8.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::optional<FaceLocation> FindFirstFamily(const std::vector<FaceCandidate>& faces,
                                            std::span<const char* const> families) {
  // Families form the outer loop, so their order outranks style: a bold face of the first family
  // beats a regular face of the second.
  for (const char* family : families) {
    const FaceCandidate* found = LowestAccepted(
        faces, [family](const FontFileFace& f) { return f.regular && HasFamily(f, family); });
    if (found == nullptr) {
      found =
          LowestAccepted(faces, [family](const FontFileFace& f) { return HasFamily(f, family); });
    }
    if (found != nullptr) return found->location;
  }
  return std::nullopt;
}

std::optional<FaceLocation> PickFallbackFace(const std::vector<FaceCandidate>& faces,
                                             bool japaneseOnly) {
  // From the most fitting to the least: a face that writes the program's Japanese and
  // its Latin letters, upright and regular, comes first.
  const auto tiers = {
      +[](const FontFileFace& f) { return f.hasKana && f.hasLatin && f.regular; },
      +[](const FontFileFace& f) { return f.hasKana && f.hasLatin; },
      +[](const FontFileFace& f) { return f.hasKana; },
      +[](const FontFileFace& f) { return f.hasLatin && f.regular; },
      +[](const FontFileFace& f) { return f.hasLatin; },
  };
  int tier = 0;
  for (auto accept : tiers) {
    // The counter takes the values 0, 1 and 2 for the three kana tiers and stops at 3, before the
    // Latin-only ones. Adding or moving a tier means changing this number.
    if (japaneseOnly && tier++ == 3) break;
    if (const FaceCandidate* found = LowestAccepted(faces, accept)) return found->location;
  }
  return std::nullopt;
}

std::optional<FaceLocation> ChooseDefaultFace(const std::optional<FaceLocation>& systemGothic,
                                              const std::vector<FaceCandidate>& packFaces,
                                              const std::vector<FaceCandidate>& systemFaces) {
  if (systemGothic) return systemGothic;
  // A pack font without kana is passed over here, even if the system faces turn out no better.
  if (auto pack = PickFallbackFace(packFaces, true)) return pack;
  return PickFallbackFace(systemFaces, false);
}

void AddFileFaces(const std::string& utf8Path, std::vector<FaceCandidate>& faces) {
  FileFacts facts;
  const MappedFile file = MappedFile::Open(utf8Path, &facts);
  for (FontFileFace& face : ReadFontFileFaces(file)) {
    // Read before `face` is moved into the candidate.
    const long index = face.index;
    faces.push_back(FaceCandidate{FaceLocation{utf8Path, index}, std::move(face)});
  }
}

std::vector<FaceCandidate> ReadFolderFaces(const std::string& utf8Folder) {
  std::vector<FaceCandidate> faces;
  std::error_code error;
  // Going through u8string makes the path read the bytes as UTF-8 rather than in the system's
  // narrow encoding, which matters on Windows.
  const std::filesystem::path folder(std::u8string(utf8Folder.begin(), utf8Folder.end()));
  // The error_code forms do not throw for a missing folder or a failed step; the loop ends and the
  // faces found so far are kept. Subfolders are not entered.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    AddFileFaces(Utf8Of(it->path()), faces);
  }
  return faces;
}

// Follows the same order as ChooseDefaultFace, but gathers each list only when the step before
// found nothing, so the font folder and the system's fonts are not read without need. A change to
// the rule belongs in both.
std::optional<FaceLocation> FindDefaultFace() {
  if (auto gothic = FindSystemGothic()) return gothic;
  if (auto pack = PickFallbackFace(ReadFolderFaces("font"), true)) return pack;
  return PickFallbackFace(ListSystemFaces(), false);
}

}  // namespace kit::detail
