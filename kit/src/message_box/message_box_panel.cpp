// The message box's layout, picture and answers (see message_box_panel.h).
#include "message_box/message_box_panel.h"

#include <algorithm>

#include "text/font_glyphs.h"

namespace kit::detail {
namespace {

// The constructor wraps the text and fixes all rectangles and the picture's size once; later
// changes affect only how the buttons look. The pointer and key methods update hovered_, pressed_
// and keysDown_ and set dirty_, but draw nothing: Picture redraws when dirty_ is set, so a caller
// fetches it again after feeding events. Answers come only from the two release methods. Layout
// and drawing share the same sizes and the same glyph advances, so a change to one side must be
// matched in the other.
constexpr int kTextSize = 16;
constexpr int kLineStep = 22;  // line box plus the gap to the next line
constexpr int kCaptionSize = 15;
constexpr int kButtonTextSize = 15;
constexpr int kIconGlyphSize = 22;
constexpr int kIconSize = 32;
constexpr int kPadding = 24;
constexpr int kIconGap = 16;
constexpr int kMaxTextWidth = 460;
constexpr int kMaxLines = 24;
constexpr int kMaxCaptionWidth = 560;
constexpr int kMinWidth = 300;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kStripPadding = 12;
constexpr int kStripHeight = kButtonHeight + 2 * kStripPadding;

// Compared with the codes passed to KeyPressed and KeyReleased. The keypad's Enter has a code of
// its own, so AnswerForKey tests for both.
constexpr int kScanEsc = 1;
constexpr int kScanEnter = 28;
constexpr int kScanKeypadEnter = 156;

constexpr std::uint32_t kBorder = 0x6E6E78;
constexpr std::uint32_t kCaptionBack = 0x33343C;
constexpr std::uint32_t kCaptionText = 0xFFFFFF;
constexpr std::uint32_t kBodyBack = 0xFFFFFF;
constexpr std::uint32_t kBodyText = 0x1A1A1A;
constexpr std::uint32_t kStripBack = 0xF0F0F0;
constexpr std::uint32_t kStripLine = 0xDFDFDF;
constexpr std::uint32_t kButtonFace = 0xE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xADADAD;
constexpr std::uint32_t kHoverFace = 0xE5F1FB;
constexpr std::uint32_t kPressedFace = 0xCCE4F7;
constexpr std::uint32_t kAccent = 0x0078D7;

FontInstance* Font(int faceId, int size, bool bold = false) {
  return GetFontInstance({faceId, size, true, bold});
}

bool IsInside(const ClipRect& r, int x, int y) {
  return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}

// One element per character, so that wrapping can cut the text at any index without splitting a
// multi-byte character.
std::u32string Decode(std::string_view cp932) {
  std::u32string out;
  ForEachCp932Char(cp932, [&](char32_t c) { out.push_back(c); });
  return out;
}

// Adds up the same advances that DrawRun steps by, so a measured width matches the drawn one.
int Measure(FontInstance* font, std::u32string_view text) {
  int width = 0;
  for (char32_t c : text) width += GetGlyph(font, c).advance;
  return width;
}

// Splits at line breaks and wraps lines wider than maxWidth, after a space where the
// line has one (English) and between characters otherwise (Japanese).
std::vector<std::u32string> WrapLines(const std::u32string& text, FontInstance* font,
                                      int maxWidth) {
  std::vector<std::u32string> lines;
  std::u32string line;
  int width = 0;
  // Index in line of its latest space, or npos. It holds for the current line only, so emit resets
  // it together with the width.
  size_t lastSpace = std::u32string::npos;
  auto emit = [&] {
    lines.push_back(line);
    line.clear();
    width = 0;
    lastSpace = std::u32string::npos;
  };
  for (char32_t c : text) {
    // Dropping the carriage return makes "\r\n" a single line break.
    if (c == U'\r') continue;
    if (c == U'\n') {
      emit();
      continue;
    }
    // A tab becomes an ordinary space and so also a place to wrap. Other control characters are
    // dropped before they are measured.
    if (c == U'\t') c = U' ';
    if (c < 0x20 || c == 0x7F) continue;
    const int advance = GetGlyph(font, c).advance;
    // The check for an empty line lets a character wider than maxWidth stand alone instead of
    // emitting a blank line before it.
    if (!line.empty() && width + advance > maxWidth) {
      // With advances of 10 and a limit of 60, "ab cdefg" overflows at "f" (60 + 10). The last
      // space is at 2, so "ab" is emitted, the space is dropped and "cde" starts the next line
      // with width 30. A space at index 0 is not used, since breaking there would emit an empty
      // line.
      if (lastSpace != std::u32string::npos && lastSpace > 0) {
        std::u32string rest = line.substr(lastSpace + 1);
        line.resize(lastSpace);
        emit();
        line = std::move(rest);
        width = Measure(font, line);
      } else {
        emit();
      }
    }
    if (c == U' ') lastSpace = line.size();
    line.push_back(c);
    width += advance;
  }
  // A final line break adds no blank line, while blank lines between text are kept. Empty text
  // gives one empty line here, which the next step removes, so Layout sees no lines and gives the
  // text no height.
  if (!line.empty() || lines.empty()) emit();
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  // The ellipsis is added after wrapping, so the last line may exceed maxWidth. Layout measures
  // the finished lines, so the box widens to hold it.
  if (lines.size() > kMaxLines) {
    lines.resize(kMaxLines);
    lines.back() += U"\u2026";
  }
  return lines;
}

// Drawing on the box's own picture: the program's draw target and blend state are
// left alone.
void Fill(Surface& s, ClipRect r, std::uint32_t rgb) {
  r.x1 = std::max(r.x1, 0), r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, s.width), r.y2 = std::min(r.y2, s.height);
  for (int y = r.y1; y < r.y2; ++y)
    std::fill_n(&s.At(r.x1, y), std::max(0, r.x2 - r.x1), 0xFF000000u | rgb);
}

// Each pass draws a ring one pixel further in, so a thicker outline grows inwards and stays within
// r.
void Outline(Surface& s, ClipRect r, std::uint32_t rgb, int thickness) {
  for (int t = 0; t < thickness; ++t) {
    Fill(s, {r.x1 + t, r.y1 + t, r.x2 - t, r.y1 + t + 1}, rgb);
    Fill(s, {r.x1 + t, r.y2 - t - 1, r.x2 - t, r.y2 - t}, rgb);
    Fill(s, {r.x1 + t, r.y1 + t, r.x1 + t + 1, r.y2 - t}, rgb);
    Fill(s, {r.x2 - t - 1, r.y1 + t, r.x2 - t, r.y2 - t}, rgb);
  }
}

// Blends one pixel by weight, from 0 (unchanged) to 255 (exactly rgb). A channel of 255 blended
// towards 26 at weight 128 gets 255 + (-229 * 128 / 255) = 141. The result stays between the two
// values, so no channel spills into its neighbour, and alpha is set to opaque.
void Ink(Surface& s, const ClipRect& clip, int x, int y, std::uint32_t rgb, int weight) {
  if (weight <= 0 || !IsInside(clip, x, y) || x < 0 || y < 0 || x >= s.width || y >= s.height)
    return;
  std::uint32_t& d = s.At(x, y);
  auto mix = [&](int shift) {
    const int dc = (d >> shift) & 0xFF, sc = (rgb >> shift) & 0xFF;
    return static_cast<std::uint32_t>(dc + (sc - dc) * weight / 255) << shift;
  };
  d = 0xFF000000u | mix(16) | mix(8) | mix(0);
}

void DrawGlyph(Surface& s, const ClipRect& clip, const Glyph& g, int left, int top,
               std::uint32_t rgb) {
  for (int r = 0; r < g.height; ++r)
    for (int c = 0; c < g.width; ++c)
      Ink(s, clip, left + c, top + r, rgb, g.coverage[static_cast<size_t>(r) * g.width + c]);
}

// Text with the top of its line box at y.
void DrawRun(Surface& s, const ClipRect& clip, FontInstance* font, int x, int y,
             std::u32string_view text, std::uint32_t rgb) {
  // Glyph bitmaps are placed relative to the baseline: g.top is how far the bitmap's top row lies
  // above it, g.left its offset from the pen position.
  const int baseline = y + Ascent(font);
  for (char32_t c : text) {
    const Glyph& g = GetGlyph(font, c);
    DrawGlyph(s, clip, g, x + g.left, baseline - g.top, rgb);
    x += g.advance;
  }
}

// A round badge with one character: "?" asks, "i" informs, "!" warns, "x" reports an error.
void DrawIcon(Surface& s, int x, int y, MessageBoxIcon icon, int faceId) {
  std::uint32_t colour = kAccent;
  char32_t mark = U'i';
  switch (icon) {
    case MessageBoxIcon::kQuestion:
      mark = U'?';
      break;
    case MessageBoxIcon::kWarning:
      colour = 0xE8A400, mark = U'!';
      break;
    case MessageBoxIcon::kError:
      colour = 0xD13438, mark = U'x';
      break;
    default:
      break;
  }
  const ClipRect all{0, 0, s.width, s.height};
  const double r = kIconSize / 2.0;
  for (int py = 0; py < kIconSize; ++py)
    for (int px = 0; px < kIconSize; ++px) {
      int inside = 0;  // 4x4 samples per pixel for a smooth rim
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const double dx = px + (sx + 0.5) / 4 - r, dy = py + (sy + 0.5) / 4 - r;
          if (dx * dx + dy * dy <= r * r) ++inside;
        }
      // Turns the sample count into a weight: all 16 samples inside give 255, 8 give 127.
      Ink(s, all, x + px, y + py, colour, inside * 255 / 16);
    }
  const Glyph& g = GetGlyph(Font(faceId, kIconGlyphSize, true), mark);
  // Centres the mark by its bitmap size rather than its advance and baseline, so it sits in the
  // middle of the badge.
  DrawGlyph(s, all, g, x + (kIconSize - g.width) / 2, y + (kIconSize - g.height) / 2, 0xFFFFFF);
}

}  // namespace

MessageBoxPanel::MessageBoxPanel(std::string_view textCp932, std::string_view captionCp932,
                                 MessageBoxButtons buttons, MessageBoxIcon icon, int faceId)
    : caption_(Decode(captionCp932)), icon_(icon), faceId_(faceId) {
  // Here and in Draw this runs before the method fetches any font, so no font pointer or glyph
  // reference is held across the call.
  TrimGlyphCache();
  lines_ = WrapLines(Decode(textCp932), Font(faceId, kTextSize), kMaxTextWidth);
  // Order matters: AnswerForKey takes the first button for Enter and the last for Esc. The
  // isDefault flag only changes the drawing, so it must stay on the first button.
  if (buttons == MessageBoxButtons::kYesNo) {
    buttons_.push_back({kAnswerYes, U"Yes", 0, 0, 0, 0, true});
    buttons_.push_back({kAnswerNo, U"No", 0, 0, 0, 0, false});
  } else {
    buttons_.push_back({kAnswerOk, U"OK", 0, 0, 0, 0, true});
  }
  // Must come before Layout, which measures the caption. A caption has one line, so line breaks
  // are removed too.
  std::erase_if(caption_, [](char32_t c) { return c < 0x20 || c == 0x7F; });
  Layout(faceId);
}

void MessageBoxPanel::Layout(int faceId) {
  FontInstance* text = Font(faceId, kTextSize);
  int textWidth = 0;
  for (const auto& line : lines_) textWidth = std::max(textWidth, Measure(text, line));
  const int lineCount = static_cast<int>(lines_.size());
  // The last line needs no gap below it: two lines take 2 * 22 - 6 = 38 pixels.
  const int textHeight = lineCount == 0 ? 0 : lineCount * kLineStep - (kLineStep - kTextSize);
  const bool hasIcon = icon_ != MessageBoxIcon::kNone;
  const int contentX = 1 + kPadding + (hasIcon ? kIconSize + kIconGap : 0);
  const int contentHeight = std::max(textHeight, hasIcon ? kIconSize : 0);

  FontInstance* buttonFont = Font(faceId, kButtonTextSize);
  std::vector<int> buttonWidths;
  int buttonsWidth = 0;
  for (const Button& b : buttons_) {
    buttonWidths.push_back(std::max(kButtonWidth, Measure(buttonFont, b.label) + 28));
    buttonsWidth += buttonWidths.back() + (buttonsWidth > 0 ? kButtonGap : 0);
  }
  // A longer caption stops widening the box at this limit, and Draw clips it to the strip's inner
  // margins.
  const int captionWidth =
      std::min(kMaxCaptionWidth, Measure(Font(faceId, kCaptionSize), caption_)) + 2 * 12;

  // The widest of four needs wins; each includes the one-pixel border on both sides.
  width_ = std::max({kMinWidth, contentX + textWidth + kPadding + 1,
                     buttonsWidth + 2 * (kStripPadding + 4) + 2, captionWidth + 2});
  const int bodyTop = 1 + kCaptionHeight;
  const int bodyHeight = kPadding + contentHeight + kPadding;
  height_ = bodyTop + bodyHeight + kStripHeight + 1;

  const int contentTop = bodyTop + kPadding;
  textArea_ = {contentX, contentTop + (contentHeight - textHeight) / 2, contentX + textWidth,
               contentTop + (contentHeight - textHeight) / 2 + textHeight};
  iconX_ = 1 + kPadding;
  iconY_ = contentTop + (contentHeight - kIconSize) / 2;

  // Buttons are aligned right. In a box 300 wide with two 88-pixel buttons, buttonsWidth is 186
  // and x starts at 300 - 1 - 16 - 186 = 97. The buttons span 97 to 185 and 195 to 283, leaving 16
  // pixels and the border.
  int x = width_ - 1 - (kStripPadding + 4) - buttonsWidth;
  const int y = height_ - 1 - kStripHeight + kStripPadding;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    Button& b = buttons_[i];
    b.x1 = x, b.y1 = y, b.x2 = x + buttonWidths[i], b.y2 = y + kButtonHeight;
    x = b.x2 + kButtonGap;
  }
  picture_ = Surface(width_, height_, false, 0xFF000000u | kBodyBack);
  dirty_ = true;
}

// The reference is to the panel's own picture, so its pixels change with the next redraw.
const Surface& MessageBoxPanel::Picture() {
  if (dirty_) Draw();
  dirty_ = false;
  return picture_;
}

void MessageBoxPanel::Draw() {
  TrimGlyphCache();
  Surface& s = picture_;
  Fill(s, {0, 0, width_, height_}, kBodyBack);
  Outline(s, {0, 0, width_, height_}, kBorder, 1);

  const ClipRect caption = CaptionArea();
  Fill(s, caption, kCaptionBack);
  DrawRun(s, {caption.x1 + 12, caption.y1, caption.x2 - 12, caption.y2},
          Font(faceId_, kCaptionSize), caption.x1 + 12,
          caption.y1 + (kCaptionHeight - kCaptionSize) / 2, caption_, kCaptionText);

  if (icon_ != MessageBoxIcon::kNone) DrawIcon(s, iconX_, iconY_, icon_, faceId_);
  FontInstance* text = Font(faceId_, kTextSize);
  const ClipRect all{0, 0, width_, height_};
  int y = textArea_.y1;
  for (const auto& line : lines_) {
    DrawRun(s, all, text, textArea_.x1, y, line, kBodyText);
    y += kLineStep;
  }

  const int stripTop = height_ - 1 - kStripHeight;
  Fill(s, {1, stripTop, width_ - 1, height_ - 1}, kStripBack);
  Fill(s, {1, stripTop, width_ - 1, stripTop + 1}, kStripLine);
  FontInstance* label = Font(faceId_, kButtonTextSize);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Button& b = buttons_[i];
    // Looks at all held keys, so with both Enter keys down the button stays pressed until the
    // second is let go.
    const bool byKey = std::any_of(keysDown_.begin(), keysDown_.end(),
                                   [&](int key) { return AnswerForKey(key) == b.answer; });
    // Dragging off a held button shows it released, and dragging back shows it pressed again.
    // While one is held, no other button shows hover.
    const bool pressed = byKey || (pressed_ == static_cast<int>(i) && hovered_ == pressed_);
    const bool hovered = hovered_ == static_cast<int>(i) && pressed_ < 0;
    const ClipRect r{b.x1, b.y1, b.x2, b.y2};
    Fill(s, r, pressed ? kPressedFace : hovered ? kHoverFace : kButtonFace);
    const bool accent = b.isDefault || pressed || hovered;
    Outline(s, r, accent ? kAccent : kButtonEdge, b.isDefault ? 2 : 1);
    const int w = Measure(label, b.label);
    DrawRun(s, r, label, (b.x1 + b.x2 - w) / 2, (b.y1 + b.y2 - kButtonTextSize) / 2, b.label,
            kBodyText);
  }
}

int MessageBoxPanel::ButtonAt(int x, int y) const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Button& b = buttons_[i];
    if (IsInside({b.x1, b.y1, b.x2, b.y2}, x, y)) return static_cast<int>(i);
  }
  return -1;
}

// Relies on buttons_ not being empty, which the constructor ensures. In an OK box the first and
// last button are the same, so Enter and Esc give the same answer.
int MessageBoxPanel::AnswerForKey(int scanCode) const {
  if (scanCode == kScanEnter || scanCode == kScanKeypadEnter) return buttons_.front().answer;
  if (scanCode == kScanEsc) return buttons_.back().answer;
  return kNoAnswerYet;
}

void MessageBoxPanel::PointerMoved(int x, int y) {
  const int over = ButtonAt(x, y);
  if (over != hovered_) dirty_ = true;
  hovered_ = over;
}

void MessageBoxPanel::PointerPressed(int x, int y) {
  // A press outside the buttons stores -1, so letting go over a button afterwards gives no answer.
  hovered_ = pressed_ = ButtonAt(x, y);
  dirty_ = true;
}

int MessageBoxPanel::PointerReleased(int x, int y) {
  const int over = ButtonAt(x, y);
  // Worked out before pressed_ is reset below, since it needs the button where the press began.
  const int answer = over >= 0 && over == pressed_ ? buttons_[over].answer : kNoAnswerYet;
  pressed_ = -1;
  hovered_ = over;
  dirty_ = true;
  return answer;
}

void MessageBoxPanel::KeyPressed(int scanCode) {
  // Only keys that have an answer are stored, which lets Draw and KeyReleased map stored codes
  // straight to answers. A repeated press is stored once, so one release clears it.
  if (AnswerForKey(scanCode) == kNoAnswerYet) return;
  if (std::find(keysDown_.begin(), keysDown_.end(), scanCode) != keysDown_.end()) return;
  keysDown_.push_back(scanCode);
  dirty_ = true;
}

int MessageBoxPanel::KeyReleased(int scanCode) {
  auto it = std::find(keysDown_.begin(), keysDown_.end(), scanCode);
  // A release without a recorded press is ignored.
  if (it == keysDown_.end()) return kNoAnswerYet;
  keysDown_.erase(it);
  dirty_ = true;
  return AnswerForKey(scanCode);
}

}  // namespace kit::detail
