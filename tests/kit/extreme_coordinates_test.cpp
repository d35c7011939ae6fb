// Every public drawing call at the far ends of the int range: no crash, no undefined
// behaviour (the sanitizer build checks), no seconds spent on invisible rows, and the
// pixels inside the screen are those the same shape gives with near coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/text.h"
#include "kit/text_field.h"
#include "support/pixel_compare.h"

namespace {

using kit::detail::BackBuffer;
using testing_support::Picture;

constexpr kit::Colour kRed = 0xE02010;
constexpr kit::Colour kWhite = 0xFFFFFF;
// Differs from kRed, from kWhite and from black, so a pixel that should have stayed untouched
// shows up in the comparison.
constexpr std::uint32_t kBackground = 0xFF405060u;
constexpr int kFar = 65536;

// Takes a copy, so the result survives the next Clear and drawing. The top byte is masked off: two
// pictures are compared by colour alone, and 0xFF405060 becomes 0x405060.
Picture PictureOfBackBuffer() {
  const kit::detail::Surface& s = BackBuffer();
  Picture p(s.width, s.height, 0);
  for (std::size_t i = 0; i < s.pixels.size(); ++i) p.pixels[i] = s.pixels[i] & 0xFFFFFFu;
  return p;
}

// Rebuilds the images, the font handle and the text field for each test, because the cases draw
// with them by id and change shared drawing state.
class ExtremeCoordinatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Leftovers of earlier tests go first; done later, this would also release the images made
    // below.
    kit::detail::ReleaseAllImages();
    kit::ResetFontState();
    // A plain 16x16 image, and one whose top half is opaque and bottom half clear.
    plain_ = kit::MakeBlankImage(16, 16);
    kit::SetDrawTarget(plain_);
    kit::DrawBox(0, 0, 16, 16, kRed, true);
    // Only rows 0 to 7 get painted, since the bottom edge of a box is exclusive. Rows 8 to 15 stay
    // as MakeSurface left them.
    halfClear_ = kit::MakeSurface(16, 16, true);
    kit::SetDrawTarget(halfClear_);
    kit::DrawBox(0, 0, 16, 8, kRed, true);
    // The boxes above went into the images; from here on drawing must land on the screen, which is
    // what the cases compare.
    kit::SetDrawTargetToBackBuffer();
    font_ = kit::CreateFontHandle(nullptr, 20, 3, kit::FontType::kAntiAliased);
    field_ = kit::MakeTextField(32, kit::TextFieldOptions{});
    kit::SetTextFieldText(field_, "Quillmoor");
    Clear();
  }

  // The two images are not deleted here; the next SetUp releases them.
  void TearDown() override {
    kit::DeleteTextField(field_);
    kit::DeleteFontHandle(font_);
  }

  // Background and draw state as at the start of a case.
  static void Clear() {
    // A case may leave a blend mode set, so the state is reset along with the pixels; otherwise it
    // would leak into the next drawing.
    kit::detail::ResetDrawState();
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), kBackground);
  }

  int plain_ = -1;
  int halfClear_ = -1;
  int font_ = -1;
  int field_ = -1;
};

// Each extreme drawing next to a near one that shows the same on the screen; no near
// drawing means nothing may show.
struct Case {
  std::string name;
  std::function<void()> extreme;
  // May be empty; the expected picture is then the bare background.
  std::function<void()> near;
};

TEST_F(ExtremeCoordinatesTest, DrawingsAtTheEndsOfTheIntRangeShowTheirClippedPart) {
  // Local copies, so that the [=] lambdas below hold the ids themselves instead of reaching the
  // members through `this`.
  const int plain = plain_, halfClear = halfClear_, font = font_, field = field_;
  // Draws nothing yet: it returns a function that the loop runs later, after a Clear. The other
  // helpers work the same way.
  auto box = [](int x1, int y1, int x2, int y2, bool filled = true) {
    return [=] { kit::DrawBox(x1, y1, x2, y2, kRed, filled); };
  };
  auto line = [](int x1, int y1, int x2, int y2, int thickness) {
    return [=] { kit::DrawLine(x1, y1, x2, y2, kRed, thickness); };
  };
  // The blend mode is set inside the returned function because Clear runs right before each
  // drawing; set while the table is built, it would be gone by then.
  auto blended = [](std::function<void()> draw) {
    return [draw] {
      kit::SetBlendMode(kit::BlendMode::kAlpha, 127);
      draw();
    };
  };
  // The spacing stays on the font handle, so each drawing sets its own. With INT_MAX or INT_MIN
  // between letters, only the first W at `x` is on the screen, hence the near drawing of a single
  // W with spacing 0.
  auto widelySpaced = [font](int spacing, int x, const char* text) {
    return [=] {
      kit::SetFontSpacing(font, spacing);
      kit::DrawTextWithFont(x, 100, text, kWhite, font);
    };
  };
  // Right and bottom edges are exclusive, so box(0, 0, 640, 480) covers the whole screen. A line
  // of thickness 5 at y = 200 covers rows 198 to 202, two on either side, which is box(0, 198,
  // 640, 203).
  const std::vector<Case> cases = {
      {"box over the whole range", box(INT_MIN, INT_MIN, INT_MAX, INT_MAX), box(0, 0, 640, 480)},
      {"box four billion rows tall", box(0, -2000000000, 10, 2000000000), box(0, 0, 10, 480)},
      {"blended box over the whole range", blended(box(INT_MIN, INT_MIN, INT_MAX, INT_MAX)),
       blended(box(-1, -1, 641, 481))},
      {"outline over the whole range", box(INT_MIN, INT_MIN, INT_MAX, INT_MAX, false), nullptr},
      {"outline with one side on screen", box(5, INT_MIN, INT_MAX, INT_MAX, false),
       box(5, -1, 700, 500, false)},
      {"box at the top end", box(INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX), nullptr},
      {"box past +-65536", box(-kFar, -kFar, kFar, kFar), box(0, 0, 640, 480)},
      {"thin line across the range", line(INT_MIN, 100, INT_MAX, 100, 1),
       line(-5, 100, 700, 100, 1)},
      {"thin line backwards across the range", line(INT_MAX, 100, INT_MIN, 100, 1),
       line(700, 100, -5, 100, 1)},
      {"thin diagonal corner to corner", line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1),
       line(-10, -10, 490, 490, 1)},
      {"thin line between far points", line(-kFar, INT_MAX, INT_MAX, -kFar, 1), nullptr},
      {"thick line across the range", line(INT_MIN, 200, INT_MAX, 200, 5), box(0, 198, 640, 203)},
      {"thick line backwards across the range", line(INT_MAX, 10, INT_MIN, 10, 5),
       box(0, 8, 640, 13)},
      {"thick vertical line across the range", line(300, INT_MIN, 300, INT_MAX, 5),
       box(298, 0, 303, 480)},
      {"thick line on the last row", line(0, INT_MAX, 100, INT_MAX, 5), nullptr},
      {"thick line on the first row", line(0, INT_MIN, 100, INT_MIN, 5), nullptr},
      {"thick line in the last column", line(INT_MAX, 0, INT_MAX, 100, 5), nullptr},
      {"thick diagonal corner to corner", line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 5),
       line(-1000, -1000, 1500, 1500, 5)},
      {"thick line between far points", line(INT_MIN, INT_MAX, INT_MAX, INT_MAX - 1000, 5),
       nullptr},
      {"circle at the top end", [] { kit::DrawCircle(INT_MAX, INT_MAX, 100, kRed, true); },
       nullptr},
      {"circle at the bottom end", [] { kit::DrawCircle(INT_MIN, INT_MIN, 100, kRed, false); },
       nullptr},
      {"filled circle larger than the screen", [] { kit::DrawCircle(320, 240, kFar, kRed, true); },
       box(0, 0, 640, 480)},
      {"outlined circle larger than the screen",
       [] { kit::DrawCircle(320, 240, kFar, kRed, false); }, nullptr},
      {"circle of radius INT_MAX", [] { kit::DrawCircle(320, 240, INT_MAX, kRed, true); }, nullptr},
      {"filled quadrangle over the range",
       [] {
         // The corners go round the shape: top left, top right, bottom right, bottom left.
         kit::DrawQuadrangle(INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX,
                             kRed, true);
       },
       box(0, 0, 640, 480)},
      {"filled band between far points",
       [] {
         kit::DrawQuadrangle(INT_MIN, 100, INT_MAX, 100, INT_MAX, 200, INT_MIN, 200, kRed, true);
       },
       box(0, 100, 640, 200)},
      {"outlined quadrangle over the range",
       [] {
         // All four sides lie on the ends of the range, so no part of the outline crosses the
         // screen.
         kit::DrawQuadrangle(INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX,
                             kRed, false);
       },
       nullptr},
      {"pixels at the corners of the range",
       [] {
         // The third and fourth pixels have one coordinate on the screen, so each axis has to be
         // checked by itself.
         kit::DrawPixel(INT_MIN, INT_MIN, kRed);
         kit::DrawPixel(INT_MAX, INT_MAX, kRed);
         kit::DrawPixel(INT_MIN, 0, kRed);
         kit::DrawPixel(0, INT_MAX, kRed);
         kit::DrawPixel(-kFar, kFar, kRed);
       },
       nullptr},
      {"image at the top end",
       [=] {
         // The image is 16 wide, so its right edge would be INT_MAX + 12, which no int can hold.
         // The next call keeps y on the screen, leaving only x to rule it out.
         kit::DrawImage(INT_MAX - 4, INT_MAX - 4, plain, false);
         kit::DrawImage(INT_MAX - 4, 0, halfClear, true);
       },
       nullptr},
      {"image at the bottom end", [=] { kit::DrawImage(INT_MIN, INT_MIN, plain, false); }, nullptr},
      {"image stretched over the range",
       [=] { kit::DrawImageStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, plain, false); },
       box(0, 0, 640, 480)},
      {"image stretched over all rows",
       [=] { kit::DrawImageStretched(0, INT_MIN, 160, INT_MAX, plain, false); },
       box(0, 0, 160, 480)},
      {"transparent image stretched over all columns",
       [=] { kit::DrawImageStretched(INT_MIN, 0, INT_MAX, 16, halfClear, true); },
       box(0, 0, 640, 8)},
      {"text at the top end", [] { kit::DrawText(INT_MAX - 3, INT_MAX - 3, "WWWW", kWhite); },
       nullptr},
      {"text on the last rows", [] { kit::DrawText(100, INT_MAX, "WWWW", kWhite); }, nullptr},
      {"text at the bottom end", [] { kit::DrawText(INT_MIN, INT_MIN, "WWWW", kWhite); }, nullptr},
      {"text with a font handle at the top end",
       [=] { kit::DrawTextWithFont(INT_MAX - 3, INT_MAX - 3, "WWWW", kWhite, font); }, nullptr},
      {"text whose pen runs past INT_MAX", widelySpaced(INT_MAX, 10, "WWWW"),
       widelySpaced(0, 10, "W")},
      {"text whose pen runs past INT_MIN", widelySpaced(INT_MIN, 600, "WWWW"),
       widelySpaced(0, 600, "W")},
      {"text field at the top end", [=] { kit::DrawTextField(INT_MAX - 3, INT_MAX - 3, field); },
       nullptr},
      {"text field at the bottom end", [=] { kit::DrawTextField(INT_MIN, INT_MIN, field); },
       nullptr},
      {"text field far left", [=] { kit::DrawTextField(-kFar, 100, field); }, nullptr},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // The near drawing runs first and its picture is saved before the screen is cleared for the
    // extreme one.
    if (c.near) c.near();
    const Picture expected = PictureOfBackBuffer();
    Clear();
    // Started after Clear, so filling the background does not count towards the limit.
    const std::clock_t start = std::clock();
    c.extreme();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // Processor time, so a loaded machine does not count; generous for the sanitizer
    // build. Walking every invisible row takes many seconds.
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(testing_support::PicturesMatch(PictureOfBackBuffer(), expected, c.name));
  }
}

// Checks captures pixel by pixel against the screen, with corners that lie partly or wholly
// outside it.
TEST_F(ExtremeCoordinatesTest, CapturesAtTheEndsOfTheIntRangeComeOutBlackOrAreRefused) {
  kit::DrawBox(0, 0, 8, 8, kWhite, true);
  const int img = kit::MakeBlankImage(16, 16);
  struct Capture {
    int x1, y1, x2, y2;
    // What CaptureDrawTarget must return; with anything but 0 the pixels are not looked at and
    // `whitePixels` is unused.
    int result;
    int whitePixels;  // the part of the white 8x8 corner box that falls inside
  };
  // For {-4, 4, 12, 20} the capture shows columns -4 to 11 and rows 4 to 19. The white box fills
  // columns 0 to 7 and rows 0 to 7, so 8 columns by 4 rows overlap: 32 pixels.
  const Capture captures[] = {
      {INT_MIN, 0, INT_MIN + 16, 16, 0, 0},
      {INT_MAX - 16, INT_MAX - 16, INT_MAX, INT_MAX, 0, 0},
      {INT_MIN, INT_MIN, INT_MIN + 16, INT_MIN + 16, 0, 0},
      {-8, -8, 8, 8, 0, 64},
      {-4, 4, 12, 20, 0, 32},
      {INT_MIN, 0, INT_MAX, 16, -1, -1},  // the width does not fit an int
      {0, INT_MIN, 16, INT_MAX, -1, -1},
  };
  for (const Capture& c : captures) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    // A colour that no capture should produce, so a pixel the capture failed to write, or one left
    // from the previous round, is caught.
    std::fill(kit::detail::FindImage(img)->pixels.begin(),
              kit::detail::FindImage(img)->pixels.end(), 0xFF123456u);
    EXPECT_EQ(kit::CaptureDrawTarget(c.x1, c.y1, c.x2, c.y2, img), c.result);
    if (c.result != 0) continue;
    // Looked up again: the capture may have been recorded, and is done at this look.
    const kit::detail::Surface* surface = kit::detail::FindImage(img);
    const auto white = std::count(surface->pixels.begin(), surface->pixels.end(), 0xFFFFFFFFu);
    // Outside the screen comes out black, the rest is the screen's background or box.
    EXPECT_EQ(white, c.whitePixels);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Image pixel (x, y) shows screen pixel (x1 + x, y1 + y). The sum is made in long long so
        // that the check cannot overflow itself, whatever corner is added to the table.
        const long long sx = static_cast<long long>(c.x1) + x,
                        sy = static_cast<long long>(c.y1) + y;
        const bool onScreen = sx >= 0 && sy >= 0 && sx < 640 && sy < 480;
        // The back buffer is read only for positions on the screen, where the casts lose nothing.
        // The top byte is set because captured pixels must come out opaque.
        const std::uint32_t want =
            onScreen ? (BackBuffer().At(static_cast<int>(sx), static_cast<int>(sy)) | 0xFF000000u)
                     : 0xFF000000u;
        // Stops at the first wrong pixel, as one bad capture could otherwise report 256 failures.
        ASSERT_EQ(surface->At(x, y), want) << "at " << x << "," << y;
      }
    }
  }
}

}  // namespace
