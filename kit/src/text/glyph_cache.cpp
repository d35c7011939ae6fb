// Glyph rasterising (FreeType) and caching, and drawing glyph runs onto the draw target.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "draw/canvas.h"
#include "files/encoding.h"
#include "text/font_faces.h"
#include "text/font_glyphs.h"

namespace kit::detail {

class FontInstance {
 public:
  explicit FontInstance(const FontKey& key)
      : key_(key), ascent_(static_cast<int>(std::lround(key.size * AscentRatio(key.face)))) {}

  const Glyph& Get(char32_t c);
  int ascent() const { return ascent_; }
  void Clear() {
    ascii_.fill(nullptr);
    glyphs_.clear();
  }

 private:
  Glyph Render(char32_t c) const;

  FontKey key_;
  int ascent_;
  std::array<const Glyph*, 128> ascii_{};  // the common case without hashing
  std::unordered_map<char32_t, Glyph> glyphs_;
};

namespace {

// Cached coverage beyond this is dropped wholesale; the program uses a handful of sizes,
// so only unusual use (many sizes, much Japanese at size 200) ever reaches it.
constexpr size_t kGlyphBudgetBytes = 64u << 20;

struct GlyphState {
  std::unordered_map<std::uint64_t, std::unique_ptr<FontInstance>> instances;
  size_t bytes = 0;
  std::vector<char32_t> cp932;  // two-byte code -> codepoint; kUnknown until first asked
};

constexpr char32_t kUnknown = 0xFFFFFFFFu;

GlyphState& Glyphs() {
  static GlyphState state;
  return state;
}

std::uint64_t Pack(const FontKey& k) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.face)) << 32) |
         (static_cast<std::uint64_t>(k.size & 0xFFFF) << 2) | (k.antiAliased ? 2u : 0u) |
         (k.bold ? 1u : 0u);
}

// Copies a rendered FreeType bitmap into 8-bit coverage, whatever its pixel format.
bool CopyBitmap(FT_Library lib, const FT_Bitmap& src, Glyph& g) {
  g.width = static_cast<int>(src.width);
  g.height = static_cast<int>(src.rows);
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  if (g.width == 0 || g.height == 0) return true;
  if (src.pixel_mode == FT_PIXEL_MODE_GRAY && src.pitch > 0 && src.num_grays == 256) {
    for (int r = 0; r < g.height; ++r)
      std::copy_n(src.buffer + static_cast<ptrdiff_t>(r) * src.pitch, g.width,
                  g.coverage.begin() + static_cast<ptrdiff_t>(r) * g.width);
    return true;
  }
  FT_Bitmap conv;
  FT_Bitmap_Init(&conv);
  const bool converted = FT_Bitmap_Convert(lib, &src, &conv, 1) == 0;
  const int grays = conv.num_grays > 1 ? conv.num_grays - 1 : 1;
  for (int r = 0; converted && r < g.height && r < static_cast<int>(conv.rows); ++r) {
    const unsigned char* row = conv.buffer + static_cast<ptrdiff_t>(r) * std::abs(conv.pitch);
    for (int c = 0; c < g.width; ++c)
      g.coverage[static_cast<size_t>(r) * g.width + c] =
          static_cast<std::uint8_t>(std::min(255, row[c] * 255 / grays));
  }
  FT_Bitmap_Done(lib, &conv);  // also after a failed conversion, which may have allocated
  return converted;
}

// gx, gy are 64-bit: a pen far along a run, or a line box near INT_MAX, goes past the
// int range.
void Blit(const SpanWriter& out, const Glyph& g, long long gx, long long gy, std::uint32_t rgb) {
  if (g.width == 0 || g.height == 0) return;
  const ClipRect& clip = out.Clip();
  // The visible rows and columns of the bitmap, worked out in 64 bits and only then
  // narrowed: each lies within 0 .. the bitmap's size.
  auto within = [](long long v, int size) {
    return static_cast<int>(std::clamp<long long>(v, 0, size));
  };
  const int r0 = within(clip.y1 - gy, g.height), r1 = within(clip.y2 - gy, g.height);
  const int c0 = within(clip.x1 - gx, g.width), c1 = within(clip.x2 - gx, g.width);
  for (int r = r0; r < r1; ++r) {
    const std::uint8_t* row = g.coverage.data() + static_cast<size_t>(r) * g.width;
    int c = c0;
    while (c < c1) {
      if (row[c] == 255) {  // solid runs go out as spans: large glyphs are mostly solid
        int end = c + 1;
        while (end < c1 && row[end] == 255) ++end;
        out.Span(gx + c, gx + end, gy + r, rgb);
        c = end;
      } else {
        if (row[c] != 0) out.Pixel(gx + c, gy + r, rgb, row[c]);
        ++c;
      }
    }
  }
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

Glyph FontInstance::Render(char32_t c) const {
  Glyph g;
  if (IsControl(c)) return g;
  FT_Face face = OpenFace(key_.face);
  FT_UInt index = face ? FT_Get_Char_Index(face, c) : 0;
  if (index == 0) {
    // The chosen face lacks the character: borrow it from the default face.
    int fallback = DefaultFace();
    if (fallback != key_.face) {
      FT_Face f = OpenFace(fallback);
      FT_UInt i = f ? FT_Get_Char_Index(f, c) : 0;
      if (i != 0 || !face) face = f, index = i;
    }
  }
  if (!face) return g;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(key_.size)) != 0) return g;
  FT_Int32 flags = FT_LOAD_DEFAULT;
  if (FT_IS_SCALABLE(face)) flags |= FT_LOAD_NO_BITMAP;
  if (FT_Load_Glyph(face, index, flags) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  if (key_.bold) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return g;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  if (!CopyBitmap(face->glyph->library, slot->bitmap, g)) {
    g.width = g.height = 0;
    g.coverage.clear();
  }
  if (!key_.antiAliased)
    for (std::uint8_t& v : g.coverage) v = v >= 128 ? 255 : 0;
  return g;
}

const Glyph& FontInstance::Get(char32_t c) {
  if (c < 128 && ascii_[c]) return *ascii_[c];
  auto it = glyphs_.find(c);
  if (it == glyphs_.end()) {
    it = glyphs_.emplace(c, Render(c)).first;
    Glyphs().bytes += it->second.coverage.size() + sizeof(Glyph);
  }
  if (c < 128) ascii_[c] = &it->second;
  return it->second;
}

FontInstance* GetFontInstance(const FontKey& key) {
  GlyphState& s = Glyphs();
  std::uint64_t packed = Pack(key);
  auto it = s.instances.find(packed);
  if (it != s.instances.end()) return it->second.get();
  return s.instances.emplace(packed, std::make_unique<FontInstance>(key)).first->second.get();
}

const Glyph& GetGlyph(FontInstance* font, char32_t codepoint) { return font->Get(codepoint); }

int Ascent(const FontInstance* font) { return font->ascent(); }

void TrimGlyphCache() {
  GlyphState& s = Glyphs();
  if (s.bytes <= kGlyphBudgetBytes) return;
  for (auto& [key, font] : s.instances) font->Clear();
  s.bytes = 0;
}

void ReleaseFontInstances() {
  GlyphState& s = Glyphs();
  s.instances.clear();
  s.bytes = 0;
}

char32_t DecodeCp932Pair(unsigned code) {
  std::vector<char32_t>& table = Glyphs().cp932;
  if (table.empty()) table.assign(0x10000, kUnknown);
  code &= 0xFFFF;
  if (table[code] == kUnknown) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::u32string u = Cp932ToUnicode(std::string_view(bytes, 2));
    table[code] = u.size() == 1 ? u[0] : 0;
  }
  return table[code];
}

int MeasureText(FontInstance* font, std::string_view text, int spacing) {
  long long width = 0;  // a large spacing would overflow an int
  ForEachCp932Char(text, [&](char32_t c) {
    if (IsControl(c)) return;
    width += static_cast<long long>(font->Get(c).advance) + spacing;
  });
  return static_cast<int>(std::clamp<long long>(width, INT_MIN, INT_MAX));
}

void DrawGlyphRun(FontInstance* font, int x, int y, std::string_view text, std::uint32_t rgb,
                  int spacing) {
  const SpanWriter out;
  const long long baseline = static_cast<long long>(y) + font->ascent();
  long long pen = x;
  ForEachCp932Char(text, [&](char32_t c) {
    if (IsControl(c)) return;
    const Glyph& g = font->Get(c);
    Blit(out, g, pen + g.left, baseline - g.top, rgb);
    pen += static_cast<long long>(g.advance) + spacing;
  });
}

}  // namespace kit::detail
