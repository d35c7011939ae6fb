// The message box the kit draws itself: its text is drawn with real Japanese glyphs
// whatever the locale, its layout holds any text, and keys and clicks answer as a
// message box does.
#include "message_box/message_box_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/font_faces.h"

namespace {

using kit::MessageBoxButtons;
using kit::MessageBoxIcon;
using kit::detail::ClipRect;
using kit::detail::MessageBoxPanel;

// Builds message box panels from a text, a caption and a set of buttons, without opening a window.
// Some tests read the finished picture and the areas the panel reports; others feed it key and
// pointer events and check what it answers. An answer comes from a release and depends on the
// press before it, so a panel carries state between calls and each input case starts with a new
// one. Areas leave out their right and bottom edges, and the pixel helpers count the same way.
constexpr int kEsc = 1;
constexpr int kEnter = 28;
constexpr int kSpace = 57;
// The keypad's Enter has a scan code of its own, so the panel has to accept both.
constexpr int kKeypadEnter = 156;
constexpr const char* kQuestion = "フルスクリーンモードで起動しますか？";

int DefaultFace() { return kit::detail::LookUpFace(""); }

MessageBoxPanel MakePanel(const std::string& text, MessageBoxButtons buttons,
                          const std::string& caption = "Quillmoor") {
  // Icon and face are the same for every panel, so differences between two pictures come from the
  // text, caption or buttons.
  return MessageBoxPanel(text, caption, buttons, MessageBoxIcon::kQuestion, DefaultFace());
}

// Pixels of an area that are dark: text on the box's light ground.
int DarkPixels(const kit::detail::Surface& s, const ClipRect& r) {
  int count = 0;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x) {
      const std::uint32_t p = s.At(x, y);
      // All three colour channels must be dark, so a strongly coloured pixel does not count as
      // text. Blended glyph edges may be missed, which is why the tests ask for minimum counts.
      if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++count;
    }
  return count;
}

int LightPixels(const kit::detail::Surface& s, const ClipRect& r) {
  int count = 0;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x)
      if ((s.At(x, y) & 0xFF) > 0xC0 && ((s.At(x, y) >> 16) & 0xFF) > 0xC0) ++count;
  return count;
}

std::vector<std::uint32_t> AreaPixels(const kit::detail::Surface& s, const ClipRect& r) {
  // Pixels are collected row by row as a copy, so a result stays as it was when the panel is drawn
  // again.
  std::vector<std::uint32_t> out;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x) out.push_back(s.At(x, y));
  return out;
}

TEST(MessageBoxPanelTest, QuestionIsDrawnWithJapaneseGlyphs) {
  MessageBoxPanel panel = MakePanel(kQuestion, MessageBoxButtons::kYesNo);
  const auto& picture = panel.Picture();
  const ClipRect text = panel.TextArea();
  // One line of 18 full-width characters at 16 pixels.
  EXPECT_GE(text.x2 - text.x1, 18 * 12);
  // Spread over 18 characters this asks for about 17 dark pixels each.
  EXPECT_GE(DarkPixels(picture, text), 300);

  // A face without Japanese draws every character as the same missing-glyph box: the
  // same characters in another order would then look alike.
  MessageBoxPanel reversed =
      MakePanel("？かすまし動起でドーモンーリクスルフ", MessageBoxButtons::kYesNo);
  // Areas of different width would give different pixel lists whatever the glyphs, so equal widths
  // are required before comparing.
  ASSERT_EQ(reversed.TextArea().x2 - reversed.TextArea().x1, text.x2 - text.x1);
  EXPECT_NE(AreaPixels(reversed.Picture(), reversed.TextArea()), AreaPixels(picture, text));
}

TEST(MessageBoxPanelTest, CaptionIsDrawnInTheCaptionStrip) {
  MessageBoxPanel named = MakePanel(kQuestion, MessageBoxButtons::kYesNo, "Quillmoor");
  MessageBoxPanel unnamed = MakePanel(kQuestion, MessageBoxButtons::kYesNo, "");
  EXPECT_GE(LightPixels(named.Picture(), named.CaptionArea()), 40);
  // With no caption the strip must count zero, which shows that its own ground is not taken for
  // light text.
  EXPECT_EQ(LightPixels(unnamed.Picture(), unnamed.CaptionArea()), 0);
}

TEST(MessageBoxPanelTest, AnyTextFitsAboveTheButtonsInsideTheBox) {
  std::string japanese;
  // Eight copies make 144 full-width characters with no spaces between them, so wrapping cannot
  // depend on spaces. The 300 W's below ask the same of a single long word.
  for (int i = 0; i < 8; ++i) japanese += kQuestion;
  std::string english;
  for (int i = 0; i < 30; ++i) english += "The quick brown fox jumps. ";
  const struct {
    const char* name;
    std::string text;
    MessageBoxButtons buttons;
  } cases[] = {
      {"empty", "", MessageBoxButtons::kOk},
      {"notice", "フォント読込失敗", MessageBoxButtons::kOk},
      {"question", kQuestion, MessageBoxButtons::kYesNo},
      {"two lines", std::string(kQuestion) + "\n" + kQuestion, MessageBoxButtons::kYesNo},
      {"long Japanese", japanese, MessageBoxButtons::kYesNo},
      {"long English", english, MessageBoxButtons::kOk},
      {"no break at all", std::string(300, 'W'), MessageBoxButtons::kOk},
  };
  // Height of a one-line question, the base that the two-line and wrapped texts must exceed at the
  // end.
  const int oneLine = MakePanel(kQuestion, MessageBoxButtons::kYesNo).Height();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxPanel panel = MakePanel(c.text, c.buttons);
    const ClipRect text = panel.TextArea();
    EXPECT_LE(panel.Width(), 600);
    EXPECT_GE(text.x1, 0);
    EXPECT_LE(text.x2, panel.Width());
    EXPECT_GE(text.y1, panel.CaptionArea().y2);
    const auto& buttons = panel.Buttons();
    ASSERT_EQ(buttons.size(), c.buttons == MessageBoxButtons::kYesNo ? 2u : 1u);
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_GE(buttons[i].x1, 0);
      EXPECT_LE(buttons[i].x2, panel.Width());
      EXPECT_LE(buttons[i].y2, panel.Height());
      // Strictly greater: at least one row must separate the text from the buttons.
      EXPECT_GT(buttons[i].y1, text.y2);
      if (i > 0) {
        // Buttons are listed from left to right with a gap between neighbours.
        EXPECT_GT(buttons[i].x1, buttons[i - 1].x2);
      }
    }
    const auto& picture = panel.Picture();
    ASSERT_EQ(picture.width, panel.Width());
    ASSERT_EQ(picture.height, panel.Height());
    // An assertion that stops at the first bad pixel, rather than reporting a failure for each one
    // in the picture.
    for (std::uint32_t p : picture.pixels) ASSERT_EQ(p >> 24, 0xFFu);  // opaque
    if (!c.text.empty()) {
      EXPECT_GT(DarkPixels(picture, text), 0);
    }
  }
  // Height must grow both for a line break in the text and, in the next check, for lines made by
  // wrapping.
  EXPECT_GT(
      MakePanel(std::string(kQuestion) + "\n" + kQuestion, MessageBoxButtons::kYesNo).Height(),
      oneLine);
  EXPECT_GT(MakePanel(japanese, MessageBoxButtons::kYesNo).Height(), oneLine);
}

struct KeyStep {
  bool press;
  int scanCode;
};

TEST(MessageBoxPanelTest, KeysAnswerWhenLetGo) {
  // A release answers only if the panel saw that key go down, so an Enter still held when the box
  // appears cannot answer it. With two keys down, the one released first decides: Enter then Esc
  // pressed, Esc let go, gives No.
  const struct {
    const char* name;
    MessageBoxButtons buttons;
    std::vector<KeyStep> steps;
    int answer;  // after the last step; every earlier step answers nothing
  } cases[] = {
      {"Enter is Yes",
       MessageBoxButtons::kYesNo,
       {{true, kEnter}, {false, kEnter}},
       kit::kAnswerYes},
      {"keypad Enter is Yes",
       MessageBoxButtons::kYesNo,
       {{true, kKeypadEnter}, {false, kKeypadEnter}},
       kit::kAnswerYes},
      {"Esc is No", MessageBoxButtons::kYesNo, {{true, kEsc}, {false, kEsc}}, kit::kAnswerNo},
      {"Enter is OK", MessageBoxButtons::kOk, {{true, kEnter}, {false, kEnter}}, kit::kAnswerOk},
      {"Esc is OK", MessageBoxButtons::kOk, {{true, kEsc}, {false, kEsc}}, kit::kAnswerOk},
      {"a key held from before answers nothing",
       MessageBoxButtons::kYesNo,
       {{false, kEnter}},
       kit::detail::kNoAnswerYet},
      {"other keys answer nothing",
       MessageBoxButtons::kYesNo,
       {{true, kSpace}, {false, kSpace}},
       kit::detail::kNoAnswerYet},
      {"a repeated press answers on its release",
       MessageBoxButtons::kYesNo,
       {{true, kEsc}, {true, kEsc}, {false, kEsc}},
       kit::kAnswerNo},
      {"the key let go first answers",
       MessageBoxButtons::kYesNo,
       {{true, kEnter}, {true, kEsc}, {false, kEsc}},
       kit::kAnswerNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxPanel panel = MakePanel(kQuestion, c.buttons);
    int answer = kit::detail::kNoAnswerYet;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const KeyStep& s = c.steps[i];
      if (s.press) {
        panel.KeyPressed(s.scanCode);
        // A press returns no answer, so the value is reset to keep an earlier one from being
        // carried over.
        answer = kit::detail::kNoAnswerYet;
      } else {
        answer = panel.KeyReleased(s.scanCode);
      }
      if (i + 1 < c.steps.size()) {
        EXPECT_EQ(answer, kit::detail::kNoAnswerYet);
      }
    }
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(MessageBoxPanelTest, AButtonAnswersAClickBegunAndEndedOnIt) {
  // Used only for its layout. The panels in the loop are built from the same text and buttons, so
  // its coordinates hold for them too.
  MessageBoxPanel probe = MakePanel(kQuestion, MessageBoxButtons::kYesNo);
  const auto& b = probe.Buttons();
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(b[0].answer, kit::kAnswerYes);
  ASSERT_EQ(b[1].answer, kit::kAnswerNo);
  struct Point {
    int x, y;
  };
  const Point yes{(b[0].x1 + b[0].x2) / 2, (b[0].y1 + b[0].y2) / 2};
  const Point no{(b[1].x1 + b[1].x2) / 2, (b[1].y1 + b[1].y2) / 2};
  // The right and bottom edges are exclusive, so the last pixel belonging to the button is one
  // less in both directions.
  const Point yesEdge{b[0].x2 - 1, b[0].y2 - 1};
  // This point needs a gap of at least two pixels; with the buttons closer together it would fall
  // on No.
  const Point gap{b[0].x2 + 1, yes.y};
  const Point text{probe.TextArea().x1 + 5, probe.TextArea().y1 + 5};
  const struct {
    const char* name;
    Point press, release;
    int answer;
  } cases[] = {
      {"Yes", yes, yes, kit::kAnswerYes},
      {"No", no, no, kit::kAnswerNo},
      {"the last pixel of Yes", yesEdge, yesEdge, kit::kAnswerYes},
      {"dragged from Yes to No", yes, no, kit::detail::kNoAnswerYet},
      {"dragged onto Yes", text, yes, kit::detail::kNoAnswerYet},
      {"between the buttons", gap, gap, kit::detail::kNoAnswerYet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxPanel panel = MakePanel(kQuestion, MessageBoxButtons::kYesNo);
    panel.PointerMoved(c.press.x, c.press.y);
    // The press decides which button may answer, and the release must land on that same one.
    // Dragging from Yes to No therefore answers neither.
    panel.PointerPressed(c.press.x, c.press.y);
    panel.PointerMoved(c.release.x, c.release.y);
    EXPECT_EQ(panel.PointerReleased(c.release.x, c.release.y), c.answer);
  }
}

TEST(MessageBoxPanelTest, PressedButtonLooksPressed) {
  MessageBoxPanel panel = MakePanel(kQuestion, MessageBoxButtons::kYesNo);
  const auto no = panel.Buttons()[1];
  // A patch of 5 x 5 pixels, 3 in from the button's top left corner.
  const ClipRect face{no.x1 + 3, no.y1 + 3, no.x1 + 8, no.y1 + 8};
  const auto before = AreaPixels(panel.Picture(), face);
  // Esc stands for No in a Yes/No box, so holding it must change the look of that button, and
  // letting it go must restore it exactly.
  panel.KeyPressed(kEsc);
  EXPECT_NE(AreaPixels(panel.Picture(), face), before);
  panel.KeyReleased(kEsc);
  EXPECT_EQ(AreaPixels(panel.Picture(), face), before);
}

}  // namespace
