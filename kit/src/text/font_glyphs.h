// Inside the kit: rasterised glyphs, cached per font instance, and CP932 text walking.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kit::detail {

struct Glyph {
  int left = 0;  // bitmap's left edge relative to the pen
  int top = 0;   // bitmap's top row above the baseline
  int width = 0;
  int height = 0;
  int advance = 0;                     // whole pixels
  std::vector<std::uint8_t> coverage;  // width * height, 0..255 (0 or 255 when not anti-aliased)
};

// One face at one size and style. The glyphs it hands out stay valid until
// TrimGlyphCache or ReleaseFontInstances.
struct FontKey {
  int face;
  int size;  // pixels
  bool antiAliased;
  bool bold;
};

class FontInstance;
FontInstance* GetFontInstance(const FontKey& key);
const Glyph& GetGlyph(FontInstance* font, char32_t codepoint);
// Pixels from the top of the line box down to the baseline.
int Ascent(const FontInstance* font);

// Drops cached glyphs when they have grown past their memory budget. Call only between
// drawing calls, never while holding a Glyph.
void TrimGlyphCache();
void ReleaseFontInstances();

// Decodes one CP932 two-byte code (lead << 8 | trail); 0 when CP932 has no such character.
char32_t DecodeCp932Pair(unsigned code);

// Calls f(codepoint) for each character of CP932 text. Bytes that start no character
// are skipped; a lead byte whose trail is missing at the end contributes nothing.
template <class F>
void ForEachCp932Char(std::string_view text, F&& f) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned b = s[i];
    if (b < 0x80) {
      f(static_cast<char32_t>(b));
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana
      f(static_cast<char32_t>(0xFF61 + (b - 0xA1)));
      ++i;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      if (i + 1 >= n) break;
      unsigned t = s[i + 1];
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
        char32_t c = DecodeCp932Pair((b << 8) | t);
        if (c != 0) f(c);
        i += 2;  // a well-formed pair that CP932 leaves unassigned is skipped whole
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
}

// Sum of advances (plus spacing after each character) of CP932 text.
int MeasureText(FontInstance* font, std::string_view text, int spacing);
// Draws CP932 text with the top of its line box at y, through the blend state and clip.
void DrawGlyphRun(FontInstance* font, int x, int y, std::string_view text, std::uint32_t rgb,
                  int spacing);

}  // namespace kit::detail
