// Text: the default font state, font handles, private font files, widths and drawing.
//
// The choices this file makes are listed in kit/text.h.
#include "kit/text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/handle_table.h"
#include "core/live_handles.h"
#include "draw/draw_record.h"
#include "files/encoding.h"
#include "files/file_report.h"
#include "files/path_lookup.h"
#include "text/font_faces.h"
#include "text/font_glyphs.h"

namespace kit {
namespace {

constexpr int kDefaultSize = 16;
constexpr int kDefaultThickness = 6;
constexpr int kMaxSize = 1000;
// Thickness only switches bold on or off: the default 6 gives the regular weight, and 7 or more
// gives bold.
constexpr int kBoldThickness = 7;

// The face is looked up once, when the handle is made, and kept as an id; only spacing changes
// afterwards.
struct FontHandle {
  int face;
  int size;
  bool antiAliased;
  bool bold;
  int spacing = 0;
};

struct TextState {
  std::string face;  // CP932; empty is the kit's default face
  int size = kDefaultSize;
  int thickness = kDefaultThickness;
  FontType type = FontType::kNormal;
  unsigned faceGeneration = 0;  // when resolvedFace was looked up
  int resolvedFace = detail::kNoFace;
  detail::HandleTable<FontHandle> handles;
};

TextState& Text() {
  static TextState state;
  return state;
}

// A size below 1 becomes the default, not the minimum: 0 and -5 both give 16, 5000 gives 1000, and
// 1 stays 1.
int ClampSize(int size) { return size < 1 ? kDefaultSize : (size > kMaxSize ? kMaxSize : size); }

bool IsAntiAliased(FontType type) {
  return type == FontType::kAntiAliased || type == FontType::kAntiAliasedEdge;
}

// Only the face look-up is cached, and it is repeated when the face generation has moved on. Size,
// type and thickness are read afresh on each call, so their setters have nothing to invalidate.
detail::FontKey DefaultFontKey() {
  TextState& t = Text();
  if (t.faceGeneration != detail::FaceGeneration()) {
    t.resolvedFace = detail::LookUpFace(t.face);
    // Read again after the look-up, so that a generation changed by the look-up itself does not
    // force another one next time.
    t.faceGeneration = detail::FaceGeneration();
  }
  return {t.resolvedFace, t.size, IsAntiAliased(t.type), t.thickness >= kBoldThickness};
}

detail::FontInstance* DefaultFont() { return detail::GetFontInstance(DefaultFontKey()); }

// A glyph run in the font resolved now, drawn now or when the recorded drawing is done.
// A face id always names the same font file, so the key names the glyphs.
void DrawRun(const detail::FontKey& key, int x, int y, std::string_view s, Colour colour,
             int spacing) {
  // The recorded call keeps this pointer, so the instance must outlive it. TrimGlyphCache empties
  // instances but does not destroy them; ReleaseFontInstances does destroy them.
  detail::FontInstance* font = detail::GetFontInstance(key);
  const std::uint32_t rgb = colour & 0xFFFFFFu;
  // The key must hold every value that affects the result, so a new drawing parameter belongs here
  // as well as in the lambda. The text is copied because the view may point into a buffer that is
  // gone by the time the call runs, such as the one in DrawFormattedText.
  if (detail::RecordOnDrawTarget(
          detail::CallKey(detail::kTextCall)
              .Add(key.face)
              .Add(key.size)
              .Add(key.antiAliased)
              .Add(key.bold)
              .Add(spacing)
              .Add(x)
              .Add(y)
              .Add(rgb)
              .AddBytes(s),
          [=, text = std::string(s)] { detail::DrawGlyphRun(font, x, y, text, rgb, spacing); })) {
    return;
  }
  detail::DrawGlyphRun(font, x, y, s, rgb, spacing);
}

const FontHandle* FindHandle(int handle) { return Text().handles.Find(handle); }

detail::FontKey HandleFontKey(const FontHandle& h) {
  return {h.face, h.size, h.antiAliased, h.bold};
}

detail::FontInstance* HandleFont(const FontHandle& h) {
  return detail::GetFontInstance(HandleFontKey(h));
}

// A negative len reads up to the terminator; otherwise the view ends at len bytes or the
// terminator, whichever comes first: "abc" gives "ab" for 2 and "abc" for 10. The view borrows the
// caller's memory.
std::string_view Bytes(const char* text, int len) {
  if (!text) return {};
  if (len < 0) return std::string_view(text);
  return std::string_view(text, strnlen(text, static_cast<size_t>(len)));
}

}  // namespace

int RegisterPrivateFont(const char* path) {
  if (!path || !*path) return 0;
  const std::string utf8 = detail::LocateFile(path);
  const int added = detail::RegisterFontFile(utf8);
  if (added == 0) {
    detail::ReportUnusableFile(path,
                               detail::WhyNotOpened(utf8).value_or(detail::FileProblem::kNotFont));
  }
  return added;
}

void SetFontFace(const char* face, int /*charset*/) {
  TextState& t = Text();
  t.face = face ? face : "";
  // Marks the cached look-up as stale, so the new name is resolved when the default font is next
  // used. This relies on FaceGeneration() not being 0 by then.
  t.faceGeneration = 0;
}

// Gives the name as it was set, empty for the default face, not the face it resolved to. The
// pointer holds only until the face is next set or reset.
const char* GetFontFace() { return Text().face.c_str(); }

void SetFontType(FontType type) { Text().type = type; }
void SetFontThickness(int thickness) { Text().thickness = thickness; }
void SetFontSize(int size) { Text().size = ClampSize(size); }
int GetFontSize() { return Text().size; }

void ResetFontState() {
  TextState& t = Text();
  t.face.clear();
  t.size = kDefaultSize;
  t.thickness = kDefaultThickness;
  t.type = FontType::kNormal;
  t.faceGeneration = 0;
}

int GetTextWidth(const char* text, int len) {
  std::string_view s = Bytes(text, len);
  if (s.empty()) return 0;
  // Trimming comes before the run starts, because it frees the glyphs that references from
  // FontInstance::Get point to.
  detail::TrimGlyphCache();
  return detail::MeasureText(DefaultFont(), s, 0);
}

void DrawText(int x, int y, const char* text, Colour colour) {
  std::string_view s = Bytes(text, -1);
  if (s.empty()) return;
  detail::TrimGlyphCache();
  DrawRun(DefaultFontKey(), x, y, s, colour, 0);
}

void DrawFormattedText(int x, int y, Colour colour, const char* format, ...) {
  if (!format) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Longer output is cut to 1023 bytes and still drawn; only a formatting error draws nothing.
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  DrawText(x, y, buffer, colour);
}

int CreateFontHandle(const char* face, int size, int thickness, FontType type) {
  return Text().handles.Add(FontHandle{detail::LookUpFace(face ? face : ""), ClampSize(size),
                                       IsAntiAliased(type), thickness >= kBoldThickness});
}

void SetFontSpacing(int handle, int pixels) {
  if (FontHandle* h = Text().handles.Find(handle)) h->spacing = pixels;
}

int GetTextWidthWithFont(int handle, const char* text, int len) {
  const FontHandle* h = FindHandle(handle);
  std::string_view s = Bytes(text, len);
  if (!h || s.empty()) return 0;
  detail::TrimGlyphCache();
  // Spacing is added after each glyph, the last included: three glyphs of advance 10 with spacing
  // 2 measure 36.
  return detail::MeasureText(HandleFont(*h), s, h->spacing);
}

void DrawTextWithFont(int x, int y, const char* text, Colour colour, int handle) {
  const FontHandle* h = FindHandle(handle);
  std::string_view s = Bytes(text, -1);
  if (!h || s.empty()) return;
  detail::TrimGlyphCache();
  DrawRun(HandleFontKey(*h), x, y, s, colour, h->spacing);
}

// The font instance stays cached, and a run already recorded holds that instance rather than the
// handle.
void DeleteFontHandle(int handle) { Text().handles.Remove(handle); }

}  // namespace kit

namespace kit::detail {

int LiveFontHandleCount() { return static_cast<int>(Text().handles.size()); }
void SetNextFontHandleForTest(int handle) { Text().handles.SetNextForTest(handle); }

// Handles, glyphs and open faces go; private registrations stay (the kit's full reset
// forgets them too).
void ReleaseAllFonts() {
  TextState& t = Text();
  t.handles.Clear();
  ResetFontState();
  // Recorded runs point to these instances, so recorded drawing has to be dropped before this, as
  // ResetKitState does.
  ReleaseFontInstances();
  CloseAllFaces();
}

}  // namespace kit::detail
