#include "scenes/config.h"

#include "app/key_hold_frames.h"
#include "kit/kit.h"
#include "scenes/screen_buttons.h"
#include "settings/settings.h"
#include "settings/shift_jis_text.h"
#include "widgets/drawing_helpers.h"
#include "widgets/message_dialog.h"
#include "widgets/toggle_switch.h"

namespace {

constexpr int kNumberFieldBytes = 2;
constexpr int kPathFieldBytes = 255;
// A path field of the record keeps one byte for its terminating zero.
constexpr int kStoredPathBytes = 254;

// Rows of the screen, all at font size 20.
constexpr int kLeft = 100;
constexpr int kMusicY = 170;
constexpr int kVictoryY = 200;
constexpr int kResetTimeY = 250;
constexpr int kRowHeight = 20;
constexpr int kPathRight = 585;
// Lengths in characters of "BGM FilePath: " and "WinSound FilePath: ".
constexpr int kMusicLabelDigits = 14;
constexpr int kVictoryLabelDigits = 19;

const kit::Colour kWhite = kit::MakeColour(255, 255, 255);
const kit::Colour kYellow = kit::MakeColour(255, 255, 0);

bool IsStrictlyInside(int x, int y, int x1, int y1, int x2, int y2) {
  return x1 < x && x < x2 && y1 < y && y < y2;
}

bool InputHasEnded(int field) {
  const int state = kit::GetTextFieldState(field);
  return state == kit::kFieldEntered || state == kit::kFieldCancelled;
}

// The reset time's pieces: the label, two digits and the colon, at the size in force.
struct ResetTimeWidths {
  int label, digits, colon;
};

ResetTimeWidths MeasureResetTime() {
  return {kit::GetTextWidth("ResetTime: ", -1), kit::GetTextWidth("00", -1),
          kit::GetTextWidth(":", -1)};
}

int MinutesX(const ResetTimeWidths& w) { return kLeft + w.label; }
int SecondsX(const ResetTimeWidths& w) { return kLeft + w.label + w.digits + w.colon; }

// A live switch re-creates the display, which drops the font and the draw target; the
// screen's own choices go back on whether or not the switch happened.
void SwitchScreenMode(bool windowed) {
  kit::ChangeWindowMode(windowed);
  kit::SetMouseCursorVisible(true);
  kit::SetDrawTargetToBackBuffer();
  kit::SetFontFace("MSゴシック", 0);
  kit::SetFontType(kit::FontType::kAntiAliased);
  kit::SetFontThickness(4);
  kit::SetImageColourDepth(kit::GetDisplayColourFormat().bitsPerPixel);
}

void DrawCentred(const char* text, int y) {
  kit::DrawText(320 - kit::GetTextWidth(text, -1) / 2, y, text, kWhite);
}

}  // namespace

void Config::Initialize() {
  const kit::TextFieldOptions number{
      .escCancels = true, .singleByteOnly = true, .digitsOnly = true};
  const kit::TextFieldOptions path{
      .escCancels = true, .singleByteOnly = false, .digitsOnly = false};
  minutesField = kit::MakeTextField(kNumberFieldBytes, number);
  secondsField = kit::MakeTextField(kNumberFieldBytes, number);
  musicField = kit::MakeTextField(kPathFieldBytes, path);
  victoryField = kit::MakeTextField(kPathFieldBytes, path);
  leftWasDown = 0;
  editRow = EditRow::None;
  // Without a file the screen shows what is in memory, silently.
  LoadSettings();
  fieldSideSwitch.value = settings.redOnLeft == 1 ? 1 : 0;
  hover = ConfigHoverId::Nothing;
}

void Config::Finalize() {
  kit::DeleteTextField(minutesField);
  kit::DeleteTextField(secondsField);
  kit::DeleteTextField(musicField);
  kit::DeleteTextField(victoryField);
}

void Config::StartPathEdit(EditRow row, int field, const char (&path)[255]) {
  editRow = row;
  kit::SetActiveTextField(field);
  // A loaded field may hold no terminating zero.
  char text[255];
  SettingsPathText(path, text);
  kit::SetTextFieldText(field, text);
}

void Config::StartNumberEdit(EditRow row, int field, std::int32_t value) {
  editRow = row;
  kit::SetActiveTextField(field);
  kit::SetTextFieldNumber(field, value);
}

void Config::Update() {
  const bool leftDown = (kit::GetMouseButtons() & kit::kMouseLeft) != 0;
  int x = 0, y = 0;
  kit::GetMousePosition(&x, &y);
  const int w0 = kit::GetTextWidth("0", -1);
  hover = ConfigHoverId::Nothing;

  if (IsInsideButton(topButton, x, y) != 0) {
    hover = ConfigHoverId::Top;
    if (leftDown && ShowMessageDialog("Saveしていない設定は失われます。", "Topに戻りますか?",
                                      kDialogYesNo) == kDialogAnswerYes) {
      changer->ChangeScene(SceneId::Menu);
    }
  }

  // Acting on every frame the key is down is harmless: asking for the mode in force
  // does nothing.
  if (KeyHoldFrames[kit::key::kF] != 0) SwitchScreenMode(false);
  if (KeyHoldFrames[kit::key::kW] != 0) SwitchScreenMode(true);

  // A held button keeps resetting the row's field, so typing counts once it is released.
  if (IsStrictlyInside(x, y, kLeft + kMusicLabelDigits * w0, kMusicY, kPathRight,
                       kMusicY + kRowHeight)) {
    hover = ConfigHoverId::Music;
    if (leftDown) StartPathEdit(EditRow::Music, musicField, settings.musicPath);
  }
  if (IsStrictlyInside(x, y, kLeft + kVictoryLabelDigits * w0, kVictoryY, kPathRight,
                       kVictoryY + kRowHeight)) {
    hover = ConfigHoverId::Victory;
    if (leftDown) StartPathEdit(EditRow::Victory, victoryField, settings.victorySoundPath);
  }

  const ResetTimeWidths w = MeasureResetTime();
  if (IsStrictlyInside(x, y, MinutesX(w), kResetTimeY, MinutesX(w) + w.digits,
                       kResetTimeY + kRowHeight)) {
    hover = ConfigHoverId::Minutes;
    if (leftDown) StartNumberEdit(EditRow::Minutes, minutesField, settings.resetMinutes);
  } else if (IsStrictlyInside(x, y, SecondsX(w), kResetTimeY, SecondsX(w) + w.digits,
                              kResetTimeY + kRowHeight)) {
    hover = ConfigHoverId::Seconds;
    if (leftDown) StartNumberEdit(EditRow::Seconds, secondsField, settings.resetSeconds);
  }

  // One frame behind the button, so the half under the cursor is taken on the frame of
  // the release too.
  if (UpdateToggleSwitch(fieldSideSwitch, x, y, leftWasDown == 1 ? 1 : 0) != 0) {
    settings.redOnLeft = fieldSideSwitch.value == 1 ? 1 : 0;
  }

  if (IsInsideButton(saveButton, x, y) != 0) {
    hover = ConfigHoverId::Save;
    if (leftDown && leftWasDown == 0) {
      if (SaveSettings() == -1) {
        ShowMessageDialog("設定ファイルのセーブに失敗しました。", "セーブ失敗", kDialogOk);
      } else {
        ShowMessageDialog("設定ファイルをセーブしました。", "セーブ完了", kDialogOk);
      }
    }
  }

  leftWasDown = leftDown ? 1 : 0;
}

void Config::DrawPathValue(EditRow row, int field, char (&path)[255], int x, int y, bool hovered) {
  if (editRow != row) {
    char shown[255];
    SettingsPathText(path, shown);
    kit::DrawFormattedText(x, y, hovered ? kYellow : kWhite, "%s", shown);
    return;
  }
  kit::DrawTextField(x, y, field);
  if (!InputHasEnded(field)) return;
  editRow = EditRow::None;
  // The field holds up to 255 bytes; the record keeps 254 and its zero, cut between
  // characters.
  char typed[kPathFieldBytes + 1];
  kit::GetTextFieldText(field, typed, sizeof typed);
  CopyShiftJisBounded(path, typed, kStoredPathBytes);
}

void Config::DrawNumberValue(EditRow row, int field, std::int32_t& value, int x, int y,
                             bool hovered) {
  if (editRow != row) {
    kit::DrawFormattedText(x, y, hovered ? kYellow : kWhite, "%02d", value);
    return;
  }
  kit::DrawTextField(x, y, field);
  if (!InputHasEnded(field)) return;
  editRow = EditRow::None;
  // An empty field reads -1 and is refused like any value out of range.
  const int typed = kit::GetTextFieldNumber(field);
  if (typed >= 0 && typed <= 59) value = typed;
}

void Config::Draw() {
  const int w0 = kit::GetTextWidth("0", -1);
  kit::SetFontSize(20);
  kit::DrawText(10, 0, "top", kWhite);
  DrawCentred("設定画面", 30);

  kit::DrawBox(50, 90, 590, 150, kit::MakeColour(0, 200, 0), true);
  kit::DrawText(100, 100, "Press F:フルスクリーンモード", kWhite);
  kit::DrawText(100, 120, "Press W:ウィンドウモード", kWhite);

  kit::DrawBox(50, 160, 590, 230, kit::MakeColour(200, 0, 0), true);
  kit::DrawText(kLeft, kMusicY, "BGM FilePath: ", kWhite);
  DrawPathValue(EditRow::Music, musicField, settings.musicPath, kLeft + kMusicLabelDigits * w0,
                kMusicY, hover == ConfigHoverId::Music);
  kit::DrawText(kLeft, kVictoryY, "WinSound FilePath: ", kWhite);
  DrawPathValue(EditRow::Victory, victoryField, settings.victorySoundPath,
                kLeft + kVictoryLabelDigits * w0, kVictoryY, hover == ConfigHoverId::Victory);

  kit::DrawBox(50, 240, 590, 280, kit::MakeColour(0, 0, 255), true);
  const ResetTimeWidths w = MeasureResetTime();
  kit::DrawText(kLeft, kResetTimeY, "ResetTime: ", kWhite);
  DrawNumberValue(EditRow::Minutes, minutesField, settings.resetMinutes, MinutesX(w), kResetTimeY,
                  hover == ConfigHoverId::Minutes);
  kit::DrawText(kLeft + w.label + w.digits, kResetTimeY, ":", kWhite);
  DrawNumberValue(EditRow::Seconds, secondsField, settings.resetSeconds, SecondsX(w), kResetTimeY,
                  hover == ConfigHoverId::Seconds);

  kit::SetFontSize(24);
  DrawCentred("フィールドセット", 310);
  DrawToggleSwitch(fieldSideSwitch, kit::MakeColour(255, 51, 0), kWhite,
                   kit::MakeColour(32, 32, 32));

  kit::SetFontSize(20);
  FillButton(
      saveButton,
      hover == ConfigHoverId::Save ? kit::MakeColour(0, 52, 127) : kit::MakeColour(39, 39, 39), 1);
  FillButton(saveButton, kWhite, 0);
  const int saveX = saveButton.x1 + static_cast<int>(saveButton.width / 2u);
  const int saveY = saveButton.y1 + static_cast<int>(saveButton.height / 2u) - 10;
  kit::DrawText(saveX - kit::GetTextWidth("SAVE", -1) / 2, saveY, "SAVE", kWhite);
}
