// The timer screen's picture. The order matters: the clock's glow takes in only what
// is drawn before it.
#include <cstring>
#include <initializer_list>

#include "kit/kit.h"
#include "scenes/draw_glow.h"
#include "scenes/game.h"
#include "scenes/screen_buttons.h"
#include "widgets/drawing_helpers.h"
#include "widgets/drop_down_list.h"
#include "widgets/toggle_switch.h"

namespace {

const kit::Colour kWhite = kit::MakeColour(255, 255, 255);
const kit::Colour kBlack = kit::MakeColour(0, 0, 0);
const kit::Colour kYellow = kit::MakeColour(255, 255, 0);
const kit::Colour kPanelGrey = kit::MakeColour(39, 39, 39);
const kit::Colour kHighlightBlue = kit::MakeColour(0, 52, 127);

int TextWidth(const char* text) {
  return kit::GetTextWidth(text, static_cast<int>(std::strlen(text)));
}

void DrawCentredWithFont(int centreX, int y, const char* text, kit::Colour colour, int font) {
  const int width = kit::GetTextWidthWithFont(font, text, static_cast<int>(std::strlen(text)));
  kit::DrawTextWithFont(centreX - width / 2, y, text, colour, font);
}

struct ScoreButtonLabel {
  const ButtonRect& button;
  const char* label;
};

void DrawScoreButtons(const ButtonRect& minus5, const ButtonRect& minus1, const ButtonRect& plus1,
                      const ButtonRect& plus5) {
  for (const ScoreButtonLabel& b : {ScoreButtonLabel{minus5, "-5"}, ScoreButtonLabel{minus1, "-1"},
                                    ScoreButtonLabel{plus1, "+1"}, ScoreButtonLabel{plus5, "+5"}}) {
    FillButton(b.button, kBlack, 0);
    DrawButtonLabel(b.button, b.label, kYellow);
  }
}

// A team's name box, name (or the field being typed) and score, centred on centreX.
void DrawTeamPanel(int boxX1, int centreX, bool hovered, bool editing, int field, const char* name,
                   std::int32_t score) {
  kit::SetFontSize(20);
  // Filled normally; under the mouse only the outline is drawn and the team colour shows through.
  kit::DrawBox(boxX1, 289, boxX1 + 300, 319, kBlack, !hovered);
  if (editing) {
    char typed[32] = {};
    kit::GetTextFieldText(field, typed, sizeof typed);
    // Recomputed from the typed text on each draw, so the field stays centred as it grows: 60
    // pixels of text around 160 start at 130.
    kit::DrawTextField(centreX - TextWidth(typed) / 2, 294, field);
  } else {
    kit::DrawText(centreX - TextWidth(name) / 2, 294, name, kWhite);
  }
  kit::SetFontSize(100);
  DrawFormatCentred(centreX, 320, kWhite, "%d", score);
}

}  // namespace

// Paints from back to front: the top bar and the two team halves, then the middle picture, then
// the controls and team panels. It reads the match state without changing it, and the middle shows
// one of three things: a victory banner, the clock or TIME UP.
void Game::Draw() {
  kit::DrawBox(0, 0, 640, 20, kit::MakeColour(24, 34, 44), true);
  kit::SetFontSize(18);
  kit::DrawText(topButton.x1, topButton.y1, "top", kWhite);
  kit::DrawBox(0, 284, 320, 480, leftColour, true);
  kit::DrawBox(320, 284, 640, 480, rightColour, true);
  kit::DrawBox(319, 284, 321, 480, kBlack, true);

  // A victory banner replaces the clock and TIME UP alike. Both banners use the same position, so
  // they would overlap if both flags were 1.
  if (victory1 == 1 || victory2 == 1) {
    if (victory1 == 1) {
      kit::SetFontSize(50);
      DrawFormatCentred(320, 120, leftColour, "%sのV", teamNames[0]);
    }
    if (victory2 == 1) {
      kit::SetFontSize(50);
      DrawFormatCentred(320, 120, rightColour, "%sのV", teamNames[1]);
    }
  } else if (remainingMs != 0) {
    // The dim 88:88 goes down first as a backdrop; the time is centred on the same point, so
    // equally wide text lands on top of it.
    DrawCentredWithFont(330, 70, "88:88", kit::MakeColour(12, 12, 12), timerFont);
    DrawCentredWithFont(330, 70, timeText, kWhite, timerFont);
    // Called after the digits and before the buttons: the rectangle starts at y 50 and the start
    // and reset images reach down to y 54, so if drawn earlier their lower edge would be blurred
    // into the glow.
    DrawGlow(40, 50, 600, 280, 200);
  } else {
    // AdvanceClock sets remainingMs to exactly 0 when time runs out, so comparing with 0 is
    // enough; a reset time of 0 shows this at once.
    kit::SetFontSize(100);
    DrawTextCentredOnScreen("TIME UP", 100, kit::MakeColour(255, 0, 0));
  }

  // The branches above leave different font sizes, so it is set again before the label is
  // measured.
  kit::SetFontSize(18);
  kit::DrawText(510 - TextWidth("CountDown:"), 0, "CountDown:", kWhite);
  DrawToggleSwitch(countdownSwitch, kHighlightBlue, kWhite, kPanelGrey);
  kit::SetFontSize(18);
  kit::DrawText(220 - TextWidth("ResetTime:"), 0, "ResetTime:", kWhite);
  DrawDropDownList(minuteTensList, kWhite, kPanelGrey, kHighlightBlue);
  DrawDropDownList(minuteUnitsList, kWhite, kPanelGrey, kHighlightBlue);
  kit::SetFontSize(18);
  kit::DrawText(263, 0, "m", kWhite);
  DrawDropDownList(secondTensList, kWhite, kPanelGrey, kHighlightBlue);
  DrawDropDownList(secondUnitsList, kWhite, kPanelGrey, kHighlightBlue);
  kit::SetFontSize(18);
  kit::DrawText(323, 0, "s", kWhite);

  kit::DrawImageStretched(450, 30, 530, 54,
                          hover == kHoverStart ? startButton.hoverImage : startButton.image, true);
  kit::DrawImageStretched(540, 30, 620, 54,
                          hover == kHoverReset ? resetButton.hoverImage : resetButton.image, true);

  // Centres 160 and 480 are the middles of the two halves; each box is 300 wide, spanning 10 to
  // 310 and 330 to 630.
  DrawTeamPanel(10, 160, hover == kHoverName1, editingName1 == 1, nameField1, teamNames[0], score1);
  DrawScoreButtons(minus5Button1, minus1Button1, plus1Button1, plus5Button1);
  DrawFilledButton(victoryButton1, hover == kHoverVictory1 ? kYellow : kit::MakeColour(64, 44, 24),
                   "V");

  DrawTeamPanel(330, 480, hover == kHoverName2, editingName2 == 1, nameField2, teamNames[1],
                score2);
  DrawScoreButtons(minus5Button2, minus1Button2, plus1Button2, plus5Button2);
  DrawFilledButton(victoryButton2, hover == kHoverVictory2 ? kYellow : kit::MakeColour(24, 44, 64),
                   "V");

  DrawFilledButton(allResetButton, hover == kHoverAllReset ? kYellow : kPanelGrey, "AllReset");
}
