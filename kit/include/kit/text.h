// Text: the default font state, font handles and private font files.
//
// Text is CP932 bytes. The top of the line box is drawn at y. Font size is the pixel
// size. A face is looked up among registered private fonts, then system fonts by exact
// family name, then the kit's default Japanese-capable sans; characters the chosen face
// lacks fall back, glyph by glyph, to that default.
//
// Choices the kit makes:
// - Size is the em size in pixels. The line box is `size` pixels tall and is split
//   above and below the baseline in the proportion of the face's typographic ascender
//   and descender (OS/2; hhea when that is missing), so the baseline sits at
//   y + round(size * ascender / (ascender - descender)).
// - kNormal draws the anti-aliased coverage thresholded at one half (hard edges);
//   kAntiAliased draws the coverage. The edge types draw as their plain counterparts:
//   no edge colour is ever given.
// - Thickness 7 and above is drawn bold (synthetic emboldening); below that the face's
//   own weight is used.
// - Sizes below 1 mean the default size 16; sizes are capped at 1000 pixels.
// - A width stops at a terminating zero even when len asks for more bytes.
// - Handle spacing is added after every character, the last one included.
#pragma once

#include <cstdarg>

#include "kit/draw.h"

namespace kit {

enum class FontType { kNormal, kEdge, kAntiAliased, kAntiAliasedEdge };

// Registers a font file under every family name its name table holds, until Shutdown().
// Returns the number of faces added, 0 on failure (missing, a folder, not a font).
int RegisterPrivateFont(const char* path);

// Default font state, used by the plain text calls below. The default is the kit's
// default face, size 16, thickness 6, FontType::kNormal.
void SetFontFace(const char* face, int charset);
// The face last asked for (CP932), as given, whether or not a font of that name
// exists; "" for the kit's default face. Valid until the face is next set or reset.
const char* GetFontFace();
void SetFontType(FontType type);
void SetFontThickness(int thickness);
void SetFontSize(int size);
int GetFontSize();
// Puts back the default face, type, thickness and size (as a display re-creation does).
void ResetFontState();

// Pixel width of the first len bytes of text (len < 0: up to the terminator).
int GetTextWidth(const char* text, int len);
void DrawText(int x, int y, const char* text, Colour colour);
// printf rules; the formatted text is cut to 1023 bytes.
void DrawFormattedText(int x, int y, Colour colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Font handles.
int CreateFontHandle(const char* face, int size, int thickness, FontType type);
void SetFontSpacing(int handle, int pixels);
int GetTextWidthWithFont(int handle, const char* text, int len);
void DrawTextWithFont(int x, int y, const char* text, Colour colour, int handle);
void DeleteFontHandle(int handle);

}  // namespace kit
