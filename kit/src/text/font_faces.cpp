// Font files and faces: private registrations, system look-ups, the default face.
#include "text/font_faces.h"

#include <ft2build.h>

#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/c_handles.h"
#include "files/encoding.h"
#include "files/regular_file.h"
#include "text/default_face.h"
#include "text/system_fonts.h"

namespace kit::detail {
namespace {

struct FaceFile {
  std::string path;  // UTF-8
  long index = 0;
  MappedFile file;  // what FreeType reads the face from: outlives it
  FtFacePtr face;
  bool failed = false;      // FreeType could not open it: do not try on every draw
  double ascentRatio = -1;  // worked out once; the file does not change
};

struct PrivateFace {
  int faceId;
  std::vector<std::string> names;  // UTF-8 family names, every language
  bool regular;                    // neither bold nor italic: preferred within a family
};

struct FaceState {
  FtLibraryPtr library;  // before the faces: they are destroyed first
  std::vector<FaceFile> files;
  std::map<std::pair<std::string, long>, int> fileIds;  // (path and stamp, index) -> id
  std::vector<PrivateFace> privateFaces;
  std::unordered_map<std::string, int> lookups;  // CP932 name -> face
  bool defaultResolved = false;
  int defaultFace = kNoFace;
  unsigned generation = 1;
};

FaceState& Faces() {
  static FaceState state;
  return state;
}

FT_Library Library() {
  FaceState& t = Faces();
  FT_Library library = nullptr;
  if (!t.library && FT_Init_FreeType(&library) == 0) t.library.reset(library);
  return t.library.get();
}

// A face of a font file, read from a mapping of the file as FreeType's own opener would,
// but through the kit's check that it is a regular file. The face must go before the
// mapping.
FtFacePtr OpenFaceIn(const MappedFile& file, long index) {
  FT_Library lib = Library();
  FT_Face face = nullptr;
  if (!lib || !file ||
      FT_New_Memory_Face(lib, file.data(), static_cast<FT_Long>(file.size()), index, &face) != 0) {
    return nullptr;
  }
  return FtFacePtr(face);
}

// stamp tells apart successive contents of a registered file (size and time), so a
// file replaced on disk and registered again gets a face of its own.
int FaceIdFor(const std::string& path, long index, const std::string& stamp = {}) {
  FaceState& t = Faces();
  auto key = std::make_pair(stamp.empty() ? path : path + '\0' + stamp, index);
  auto it = t.fileIds.find(key);
  if (it != t.fileIds.end()) return it->second;
  int id = static_cast<int>(t.files.size());
  t.files.push_back(FaceFile{path, index});
  t.fileIds.emplace(std::move(key), id);
  return id;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf16BeToUtf8(const unsigned char* s, unsigned len) {
  std::string out;
  for (unsigned i = 0; i + 1 < len; i += 2) {
    char32_t u = static_cast<char32_t>((s[i] << 8) | s[i + 1]);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < len) {
      char32_t lo = static_cast<char32_t>((s[i + 2] << 8) | s[i + 3]);
      if (lo >= 0xDC00 && lo < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    if (u >= 0xD800 && u < 0xE000) continue;  // lone surrogate
    if (u == 0) continue;
    AppendUtf8(out, u);
  }
  return out;
}

// A name record as UTF-8. Japanese fonts often carry Shift-JIS names on the Macintosh
// platform (marked by the Japanese encoding or only by the Japanese language id).
std::string DecodeName(const FT_SfntName& n) {
  const unsigned char* s = n.string;
  unsigned len = n.string_len;
  switch (n.platform_id) {
    case TT_PLATFORM_APPLE_UNICODE:
      return Utf16BeToUtf8(s, len);
    case TT_PLATFORM_MICROSOFT:
      if (n.encoding_id == TT_MS_ID_SJIS) {
        std::string sjis;
        for (unsigned i = 0; i < len; ++i)
          if (s[i] != 0) sjis += static_cast<char>(s[i]);
        return Cp932ToUtf8(sjis);
      }
      return Utf16BeToUtf8(s, len);
    case TT_PLATFORM_MACINTOSH: {
      std::string bytes(reinterpret_cast<const char*>(s), len);
      if (n.encoding_id == TT_MAC_ID_JAPANESE || n.language_id == TT_MAC_LANGID_JAPANESE)
        return Cp932ToUtf8(bytes);
      bool ascii = true;
      for (unsigned char c : bytes) ascii = ascii && c < 0x80;
      return ascii ? bytes : MacRomanToUtf8(bytes);
    }
    default:
      return {};
  }
}

std::vector<std::string> FamilyNames(FT_Face face) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    if (name.empty()) return;
    for (const std::string& n : names)
      if (n == name) return;
    names.push_back(std::move(name));
  };
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0) continue;
    if (n.name_id == TT_NAME_ID_FONT_FAMILY || n.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY)
      add(DecodeName(n));
  }
  // Fonts without a name table (Type 1, bitmap formats) still have a family.
  if (face->family_name) add(face->family_name);
  return names;
}

int PrivateLookUp(const std::string& utf8) {
  // The latest registration of a family wins, so a newer file can stand in for an older.
  int found = kNoFace;
  const auto& faces = Faces().privateFaces;
  for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
    const PrivateFace& p = *it;
    for (const std::string& n : p.names) {
      if (!SameFaceName(n, utf8)) continue;
      if (p.regular) return p.faceId;
      if (found == kNoFace) found = p.faceId;
    }
  }
  return found;
}

int FaceAt(const std::optional<FaceLocation>& location) {
  return location ? FaceIdFor(location->path, location->index) : kNoFace;
}

}  // namespace

bool SameFaceName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::vector<FontFileFace> ReadFontFileFaces(const MappedFile& file) {
  std::vector<FontFileFace> faces;
  const FtFacePtr probe = OpenFaceIn(file, -1);
  if (!probe) return faces;
  const long faceCount = probe->num_faces;
  for (long i = 0; i < faceCount; ++i) {
    const FtFacePtr face = OpenFaceIn(file, i);
    if (!face) continue;
    std::vector<std::string> names = FamilyNames(face.get());
    if (names.empty()) continue;
    const bool regular = (face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC)) == 0;
    const bool hasKana = FT_Get_Char_Index(face.get(), U'\u3042') != 0;  // HIRAGANA A
    const bool hasLatin =
        FT_Get_Char_Index(face.get(), U'A') != 0 && FT_Get_Char_Index(face.get(), U'z') != 0;
    faces.push_back(FontFileFace{i, std::move(names), regular, hasKana, hasLatin});
  }
  return faces;
}

int RegisterFontFile(const std::string& utf8Path) {
  if (utf8Path.empty()) return 0;
  FileFacts facts;
  const MappedFile file = MappedFile::Open(utf8Path, &facts);
  std::vector<FontFileFace> faces = ReadFontFileFaces(file);

  FaceState& t = Faces();
  const std::string stamp = std::to_string(facts.size) + ':' + std::to_string(facts.modifiedNs);
  for (FontFileFace& face : faces) {
    int id = FaceIdFor(utf8Path, face.index, stamp);
    bool known = false;
    for (const PrivateFace& p : t.privateFaces) known = known || p.faceId == id;
    if (!known) t.privateFaces.push_back(PrivateFace{id, std::move(face.families), face.regular});
  }
  if (!faces.empty()) {
    t.lookups.clear();
    ++t.generation;
  }
  return static_cast<int>(faces.size());
}

int LookUpFace(std::string_view cp932Name) {
  if (cp932Name.empty()) return DefaultFace();
  FaceState& t = Faces();
  std::string key(cp932Name);
  auto it = t.lookups.find(key);
  if (it != t.lookups.end()) return it->second;
  std::string utf8 = Cp932ToUtf8(cp932Name);
  int id = PrivateLookUp(utf8);
  if (id == kNoFace) id = FaceAt(FindSystemFace(utf8));
  if (id == kNoFace) id = DefaultFace();
  t.lookups.emplace(std::move(key), id);
  return id;
}

int DefaultFace() {
  FaceState& t = Faces();
  if (t.defaultResolved) return t.defaultFace;
  t.defaultResolved = true;
  t.defaultFace = FaceAt(FindDefaultFace());
  return t.defaultFace;
}

FT_FaceRec_* OpenFace(int faceId) {
  FaceState& t = Faces();
  if (faceId < 0 || faceId >= static_cast<int>(t.files.size())) return nullptr;
  FaceFile& f = t.files[static_cast<size_t>(faceId)];
  if (f.face || f.failed) return f.face.get();
  FileFacts facts;
  f.file = MappedFile::Open(f.path, &facts);
  f.face = OpenFaceIn(f.file, f.index);
  if (!f.face) {
    f.file = MappedFile();
    f.failed = true;
  }
  return f.face.get();
}

double AscentRatio(int faceId) {
  FaceState& t = Faces();
  if (faceId < 0 || faceId >= static_cast<int>(t.files.size())) return 0.8;
  FaceFile& f = t.files[static_cast<size_t>(faceId)];
  if (f.ascentRatio >= 0) return f.ascentRatio;
  FT_Face face = OpenFace(faceId);
  double ratio = 0.8;
  if (face) {
    // The typographic ascender and descender usually frame the em box exactly (also in
    // CJK fonts, whose hhea values add generous line spacing); hhea is the fallback.
    // A descender above the baseline (positive) would put the baseline outside the box.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 && os2->sTypoDescender <= 0) {
      ratio = static_cast<double>(os2->sTypoAscender) / (os2->sTypoAscender - os2->sTypoDescender);
    } else if (face->ascender > 0 && face->descender <= 0) {
      ratio = static_cast<double>(face->ascender) / (face->ascender - face->descender);
    }
  }
  f.ascentRatio = ratio;
  return ratio;
}

unsigned FaceGeneration() { return Faces().generation; }

void CloseAllFaces() {
  FaceState& t = Faces();
  for (FaceFile& f : t.files) {
    f.face.reset();
    f.file = MappedFile();
    f.failed = false;
  }
  t.library.reset();
  t.lookups.clear();
  ++t.generation;
}

void ForgetPrivateFonts() {
  FaceState& t = Faces();
  t.privateFaces.clear();
  t.lookups.clear();
  ++t.generation;
}

}  // namespace kit::detail
