/*
 * Prepares the match timer screen on entry and takes it down on exit. Initialize reads the
 * settings, loads the sounds, name fields, font and button images, and puts the clock, names,
 * scores, digit lists and countdown switch in their starting state. Finalize closes the match
 * first and then frees what Initialize loaded. The buttons, lists and switch live outside Game, so
 * the helpers here leave their image handles at 0 and the lists empty for the next visit. Order
 * matters on entry: the settings come before the paths and reset time taken from them, and the
 * digit strings before the lists built on them.
 */
#include "scenes/game.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "kit/kit.h"
#include "scenes/screen_buttons.h"
#include "settings/settings.h"
#include "widgets/drop_down_list.h"
#include "widgets/message_dialog.h"
#include "widgets/toggle_switch.h"

std::int32_t matchMouseHoldFrames = 0;
char digitStrings[10][2] = {};

namespace {

constexpr int kSoundVoices = 3;
constexpr int kNameFieldBytes = 31;

const kit::Colour kRed = kit::MakeColour(255, 51, 0);
const kit::Colour kBlue = kit::MakeColour(0, 127, 255);

// The reset time in ms with the wrap-around of 32-bit arithmetic, whatever the minutes
// and seconds of Settings.dat hold.
std::int32_t ResetTimeMs(std::int32_t minutes, std::int32_t seconds) {
  // Unsigned arithmetic keeps an overflow defined, which signed multiplication would not. With 2
  // minutes 30 seconds the sum is (120 + 30) * 1000 = 150000.
  const std::uint32_t total =
      (static_cast<std::uint32_t>(minutes) * 60u + static_cast<std::uint32_t>(seconds)) * 1000u;
  return static_cast<std::int32_t>(total);
}

void FillDigitList(DropDownList& list, int count, std::int32_t choice) {
  list.items.clear();
  for (int i = 0; i < count; ++i) list.items.push_back(digitStrings[i]);
  // A digit the list does not have leaves the selection as it was: 75 stored minutes ask the tens
  // list for 7, but it ends at 5.
  if (choice >= 0 && choice < count) list.selected = choice;
}

void EmptyDigitList(DropDownList& list) {
  list.items.clear();
  list.selected = 0;
  list.hoverItem = 0;
  list.open = 0;
  list.scroll = 0;
}

void LoadButtonImages(ButtonRect& button, const char* image, const char* hoverImage) {
  button.image = kit::LoadImage(image);
  button.hoverImage = kit::LoadImage(hoverImage);
}

void ReleaseButtonImages(ButtonRect& button) {
  kit::DeleteImage(button.image);
  kit::DeleteImage(button.hoverImage);
  // 0 is the "not loaded" value of the records; a stale number must not linger.
  button.image = 0;
  button.hoverImage = 0;
}

void StopAndRelease(int& sound) {
  kit::StopSound(sound);
  kit::DeleteSound(sound);
  sound = -1;
}

}  // namespace

void Game::Initialize() {
  kit::ClearDrawTarget();
  kit::SetFontSize(30);
  kit::DrawText(630 - kit::GetTextWidth("Loading...", 10), 440, "Loading...",
                kit::MakeColour(255, 255, 255));
  // Presented before the loading starts, so the message is on the screen while the sounds, font
  // and images are read.
  kit::Present();

  if (!LoadSettings()) {
    ShowMessageDialog("デフォルトの設定を使用します。", "設定ファイルの読み込みに失敗しました。",
                      kDialogOk);
  }

  // A path field with no terminator in its 255 bytes is used as at most 254 bytes.
  char musicPath[255];
  char victoryPath[255];
  SettingsPathText(settings.musicPath, musicPath);
  SettingsPathText(settings.victorySoundPath, victoryPath);
  countSound = kit::LoadSound("sound/system/start_count.mp3", kSoundVoices);
  startWhistleSound = kit::LoadSound("sound/system/whistle.mp3", kSoundVoices);
  clickSound = kit::LoadSound("sound/system/enter.mp3", kSoundVoices);
  warnSound = kit::LoadSound("sound/system/menu_3.mp3", kSoundVoices);
  // A second handle on the start whistle's file, so that each whistle is stopped and freed on its
  // own.
  endWhistleSound = kit::LoadSound("sound/system/whistle.mp3", kSoundVoices);
  musicSound = kit::LoadSound(musicPath, kSoundVoices);
  victorySound = kit::LoadSound(victoryPath, kSoundVoices);

  kit::TextFieldOptions nameOptions;
  nameOptions.escCancels = true;
  nameField1 = kit::MakeTextField(kNameFieldBytes, nameOptions);
  nameField2 = kit::MakeTextField(kNameFieldBytes, nameOptions);

  editingName1 = editingName2 = 0;
  victory1 = victory2 = 0;
  warned3 = warned2 = warned1 = endWhistled = false;

  kit::BeginTimerPeriod(1);

  resetMs = ResetTimeMs(settings.resetMinutes, settings.resetSeconds);
  // Copies resetMs into the remaining time and clears the cue flags, so resetMs has to be set
  // before this call.
  ResetClock();

  timerFont = kit::CreateFontHandle("7barP", 200, 1, kit::FontType::kAntiAliased);
  kit::SetFontSpacing(timerFont, 20);

  LoadButtonImages(startButton, "image/start.png", "image/start_hover.png");
  LoadButtonImages(resetButton, "image/reset.png", "image/reset_hover.png");

  // Agrees with the start images just loaded; Update swaps the pair when running no longer matches
  // this value.
  shownRunning = 0;
  hover = kHoverNothing;
  std::snprintf(teamNames[0], sizeof teamNames[0], "%s", "Team1");
  std::snprintf(teamNames[1], sizeof teamNames[1], "%s", "Team2");
  score1 = score2 = 0;

  for (int i = 0; i < 10; ++i) std::snprintf(digitStrings[i], sizeof digitStrings[i], "%d", i);
  // A reset time of 3 minutes 25 seconds selects 0, 3, 2 and 5 in the four lists.
  FillDigitList(minuteTensList, 6, settings.resetMinutes / 10);
  FillDigitList(minuteUnitsList, 10, settings.resetMinutes % 10);
  FillDigitList(secondTensList, 6, settings.resetSeconds / 10);
  FillDigitList(secondUnitsList, 10, settings.resetSeconds % 10);

  for (DropDownList* list :
       {&minuteTensList, &minuteUnitsList, &secondTensList, &secondUnitsList}) {
    list->visibleRows = 4;
  }
  for (ButtonRect* b : {&minus5Button1, &minus1Button1, &plus1Button1, &plus5Button1,
                        &minus5Button2, &minus1Button2, &plus1Button2, &plus5Button2}) {
    b->fontSize = 20;
  }

  // Flag and switch are set together, because Update copies the switch to the flag only when the
  // switch reports a change.
  countdownEnabled = 1;
  countdownSwitch.value = 1;

  // Exactly 1 puts red on the left; any other stored value puts blue there.
  const bool redLeft = settings.redOnLeft == 1;
  leftColour = redLeft ? kRed : kBlue;
  rightColour = redLeft ? kBlue : kRed;
}

// The match closes first and the trouble notice is fetched after it, while the scene's resources
// still exist. An empty notice shows no box.
void Game::Finalize() {
  CloseMatch(kClosedByLeavingTimer);
  // Told now, not while a clock runs: nothing that failed to be written stopped a match.
  const std::string trouble = TakeRecordTroubleNotice();
  if (!trouble.empty()) {
    kit::ShowMessageBox(trouble.c_str(), "試合の記録", kit::MessageBoxButtons::kOk,
                        kit::MessageBoxIcon::kWarning);
  }

  StopAndRelease(countSound);
  StopAndRelease(startWhistleSound);
  StopAndRelease(clickSound);
  StopAndRelease(warnSound);
  StopAndRelease(endWhistleSound);
  StopAndRelease(musicSound);
  StopAndRelease(victorySound);

  kit::DeleteTextField(nameField1);
  kit::DeleteTextField(nameField2);
  nameField1 = nameField2 = -1;

  kit::EndTimerPeriod(1);

  kit::DeleteFontHandle(timerFont);
  timerFont = -1;

  ReleaseButtonImages(startButton);
  ReleaseButtonImages(resetButton);

  // The selection returns to 0 here, and that is what a list shows on the next visit if
  // FillDigitList refuses its digit.
  for (DropDownList* list :
       {&minuteTensList, &minuteUnitsList, &secondTensList, &secondUnitsList}) {
    EmptyDigitList(*list);
  }
}
