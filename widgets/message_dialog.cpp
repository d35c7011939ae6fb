#include "widgets/message_dialog.h"

#include "kit/draw.h"
#include "kit/image.h"
#include "kit/input.h"
#include "kit/text.h"
#include "kit/window.h"

namespace {

constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 200;
// Where the panel's top-left corner sits on the screen.
constexpr int kPanelLeft = 80;
constexpr int kPanelTop = 120;
// Below every button, so that a button still held from the click that opened the
// dialog does not answer it.
constexpr int kParkedCursorX = 320;
constexpr int kParkedCursorY = 312;
constexpr int kCaptionFontSize = 24;
constexpr int kBodyFontSize = 20;

struct DialogButton {
  int x1, y1, x2, y2;  // in panel coordinates
  int labelCentreX;
  const char* label;
  int answer;
};

constexpr DialogButton kOkButton{190, 110, 290, 180, 240, "了解", kDialogAnswerOk};
constexpr DialogButton kYesButton{30, 110, 220, 180, 125, "はい", kDialogAnswerYes};
constexpr DialogButton kNoButton{260, 110, 450, 180, 355, "いいえ", kDialogAnswerNo};
constexpr int kLabelTop = 135;

int TextWidth(const char* text) { return kit::GetTextWidth(text, -1); }

// The button's screen box, with the strict inside test of every on-screen area.
bool CursorOver(const DialogButton& button, int mouseX, int mouseY) {
  return mouseX > kPanelLeft + button.x1 && mouseX < kPanelLeft + button.x2 &&
         mouseY > kPanelTop + button.y1 && mouseY < kPanelTop + button.y2;
}

// Draws the panel with its top-left corner at (left, top) of the current draw target.
void DrawPanel(int left, int top, const char* message, const char* caption,
               const DialogButton* buttons, int buttonCount, const DialogButton* hovered) {
  kit::SetBlendMode(kit::BlendMode::kAlpha, 255);
  kit::DrawBox(left + 5, top + 5, left + 475, top + 195, kit::MakeColour(39, 39, 39), true);
  kit::DrawBox(left + 5, top + 5, left + 475, top + 40, kit::MakeColour(0, 44, 120), true);
  kit::DrawLine(left + 5, top + 40, left + 475, top + 40, kit::MakeColour(0, 0, 0), 1);
  // The 4-pixel band between the two frames stays clear: the darkened picture shows.
  kit::DrawBox(left, top, left + kPanelWidth, top + kPanelHeight, kit::MakeColour(225, 225, 255),
               false);
  kit::DrawBox(left + 5, top + 5, left + 475, top + 195, kit::MakeColour(127, 127, 255), false);

  kit::SetBlendMode(kit::BlendMode::kNone, 255);
  const kit::Colour white = kit::MakeColour(255, 255, 255);
  kit::SetFontSize(kCaptionFontSize);
  kit::DrawText(left + 240 - TextWidth(caption) / 2, top + 10, caption, white);
  kit::SetFontSize(kBodyFontSize);
  kit::DrawText(left + 240 - TextWidth(message) / 2, top + 70, message, white);

  for (int i = 0; i < buttonCount; ++i) {
    const DialogButton& b = buttons[i];
    const kit::Colour fill =
        &b == hovered ? kit::MakeColour(0, 52, 127) : kit::MakeColour(42, 42, 42);
    kit::DrawBox(left + b.x1, top + b.y1, left + b.x2, top + b.y2, fill, true);
    kit::DrawBox(left + b.x1, top + b.y1, left + b.x2, top + b.y2, kit::MakeColour(0, 0, 0), false);
    kit::DrawText(left + b.labelCentreX - TextWidth(b.label) / 2, top + kLabelTop, b.label, white);
  }
}

}  // namespace

int ShowMessageDialog(const char* message, const char* caption, int kind) {
  static constexpr DialogButton kOkButtons[] = {kOkButton};
  static constexpr DialogButton kYesNoButtons[] = {kYesButton, kNoButton};
  const DialogButton* buttons = nullptr;
  int buttonCount = 0;
  if (kind == kDialogOk) {
    buttons = kOkButtons;
    buttonCount = 1;
  } else if (kind == kDialogYesNo) {
    buttons = kYesNoButtons;
    buttonCount = 2;
  } else {
    return -1;
  }

  kit::BlendMode previousMode;
  int previousParam = 0;
  kit::GetBlendMode(&previousMode, &previousParam);

  // Darken the caller's last picture once; the panel is drawn over it in every pass.
  kit::SetDrawTargetToBackBuffer();
  kit::SetBlendMode(kit::BlendMode::kAlpha, 127);
  kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::MakeColour(0, 0, 0), true);
  kit::SetBlendMode(kit::BlendMode::kNone, 255);

  kit::SetMousePosition(kParkedCursorX, kParkedCursorY);
  const int panel = kit::MakeSurface(kPanelWidth, kPanelHeight, true);

  int answer = kDialogClosed;
  for (;;) {
    if (kit::ProcessMessages() != 0) break;

    const DialogButton* hovered = nullptr;
    const int mouseButtons = kit::GetMouseButtons();
    int mouseX = 0;
    int mouseY = 0;
    kit::GetMousePosition(&mouseX, &mouseY);
    int given = 0;
    for (int i = 0; i < buttonCount; ++i) {
      if (!CursorOver(buttons[i], mouseX, mouseY)) continue;
      hovered = &buttons[i];
      // Any button that is down answers, not only a fresh press.
      if (mouseButtons != 0) given = buttons[i].answer;
    }

    if (panel >= 0) {
      kit::SetDrawTarget(panel);
      kit::ClearDrawTarget();
      DrawPanel(0, 0, message, caption, buttons, buttonCount, hovered);
      kit::SetDrawTargetToBackBuffer();
      kit::SetClipArea(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight);
      kit::SetBlendMode(kit::BlendMode::kNone, 255);
      kit::DrawImage(kPanelLeft, kPanelTop, panel, true);
    } else {
      // No surface: the same panel straight onto the back buffer. The band between the
      // frames is never drawn, so the darkened picture shows there just the same.
      kit::SetDrawTargetToBackBuffer();
      kit::SetClipArea(kPanelLeft, kPanelTop, kPanelLeft + kPanelWidth, kPanelTop + kPanelHeight);
      DrawPanel(kPanelLeft, kPanelTop, message, caption, buttons, buttonCount, hovered);
      kit::SetBlendMode(kit::BlendMode::kNone, 255);
    }
    kit::Present();

    // The frame of the click has been shown with its button highlighted.
    if (given != 0) {
      answer = given;
      break;
    }
  }

  kit::SetDrawTargetToBackBuffer();
  kit::SetClipArea(0, 0, kit::kScreenWidth, kit::kScreenHeight);
  kit::ClearDrawTarget();
  kit::Present();
  kit::DeleteImage(panel);
  kit::SetBlendMode(previousMode, previousParam);
  // Also when the window was closed before the first pass set it.
  kit::SetFontSize(kBodyFontSize);
  return answer;
}
