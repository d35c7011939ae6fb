// The timer screen's input: the mouse and the Space and R keys turned into actions on
// the clock, the scores, the names, the banners, the reset time and the countdown switch.
#include <cstdio>
#include <initializer_list>

#include "app/key_hold_frames.h"
#include "kit/kit.h"
#include "scenes/game.h"
#include "scenes/screen_buttons.h"
#include "settings/shift_jis_text.h"
#include "widgets/drawing_helpers.h"
#include "widgets/drop_down_list.h"
#include "widgets/message_dialog.h"
#include "widgets/toggle_switch.h"

namespace {

// The cap keeps a long hold from counting without end; only the value 1 has a meaning for clicks.
constexpr int kMaxHoldFrames = 100;
// One byte less than the name array, which leaves room for the terminating zero.
constexpr int kNameBytes = 30;

bool InName1Area(int x, int y) { return x >= 11 && x <= 308 && y >= 290 && y <= 318; }
bool InName2Area(int x, int y) { return x >= 331 && x <= 628 && y >= 290 && y <= 318; }

void SetName(char (&name)[31], const char* text) { std::snprintf(name, sizeof name, "%s", text); }

}  // namespace

// Chooses by the clock's state. A running clock pauses; a stopped one at full time begins a new
// match; one stopped part-way resumes. At 0 nothing happens until a reset, unless the reset time
// is itself 0, which counts as full time.
void Game::StartOrPause(StartSource source) {
  if (running) {
    PauseClock();
    kit::PlaySound(clickSound, kit::PlayMode::kBackground, true);
    kit::StopSound(musicSound);
  } else if (remainingMs == resetMs) {
    // A start from full time is a new match: the one before it ends here, and the new
    // one opens once its clock runs.
    CloseMatch(kClosedByNextMatch);
    // RunStartCountdown returns with the clock already running, so only the other branch calls
    // ResumeClock.
    if (countdownEnabled == 1) {
      RunStartCountdown(*this);
    } else {
      // The click belongs to the on-screen button alone. PressStartOrPause passes kSpaceKey, so
      // callers of it start without the click too.
      if (source == StartSource::kStartButton) {
        kit::PlaySound(clickSound, kit::PlayMode::kBackground, true);
      }
      ResumeClock();
    }
    OpenMatch(RecordBoard());
  } else if (remainingMs != 0) {
    kit::PlaySound(clickSound, kit::PlayMode::kBackground, true);
    ResumeClock();
    kit::PlaySound(musicSound, kit::PlayMode::kLoop, false);
  }
}

// Ends the typing of a name once its field reports Enter, Esc or a bad handle. The
// field holds 31 bytes and the name 30: the text is cut at a character boundary.
void Game::UpdateNameTyping(int field, std::int32_t& editing, char (&name)[31],
                            const char* fallback) {
  // Enter and Esc both pass this test, so either one stores whatever text the field then returns.
  if (editing != 1 || kit::GetTextFieldState(field) == kit::kFieldTyping) return;
  // Room for the field's 31 bytes and a terminating zero.
  char typed[32] = {};
  kit::GetTextFieldText(field, typed, sizeof typed);
  CopyShiftJisBounded(name, typed, kNameBytes);
  if (name[0] == '\0') SetName(name, fallback);
  editing = 0;
}

// Raising one banner lowers the other, so both are never up through this method. The sound is
// stopped before it is played, so moving the banner straight to the other team starts it afresh.
void Game::ToggleVictory(std::int32_t& mine, std::int32_t& other) {
  if (mine == 1) {
    mine = 0;
    kit::StopSound(victorySound);
  } else {
    mine = 1;
    other = 0;
    kit::StopSound(victorySound);
    kit::PlaySound(victorySound, kit::PlayMode::kBackground, true);
  }
}

// Leaves the scores, the banners and the match record alone. The clock is now at full time, so the
// next StartOrPause closes the old match and opens a new one.
void Game::PressReset() {
  ResetClock();
  kit::StopSound(musicSound);
}

// Any team number other than 1 counts as team 2. A negative amount works through the wrap: 3 plus
// -5 is 3 + 4294967291, which comes back as -2.
void Game::AddScore(int team, int amount) {
  std::int32_t& score = team == 1 ? score1 : score2;
  // Scores have no bounds; they wrap like the 32-bit counters they are.
  score = static_cast<std::int32_t>(static_cast<std::uint32_t>(score) +
                                    static_cast<std::uint32_t>(amount));
}

void Game::PressVictory(int team) {
  if (team == 1) {
    ToggleVictory(victory1, victory2);
  } else {
    ToggleVictory(victory2, victory1);
  }
}

// Runs once per frame in a fixed order: mouse state, the all-reset and top buttons, the clock
// step, the keys, then the remaining controls, and last the note to the match record. A later step
// sees what the earlier ones changed.
void Game::Update() {
  const int wheel = kit::TakeWheelNotches();
  const bool leftDown = (kit::GetMouseButtons() & kit::kMouseLeft) != 0;
  int mx = 0, my = 0;
  kit::GetMousePosition(&mx, &my);
  hover = kHoverNothing;
  if (!leftDown) {
    matchMouseHoldFrames = 0;
  } else if (matchMouseHoldFrames < kMaxHoldFrames) {
    ++matchMouseHoldFrames;
  }
  // True for one frame per press: the count is 1 on the first frame the button is down and 2 on
  // the next.
  const bool clickEdge = leftDown && matchMouseHoldFrames == 1;

  if (IsInsideButton(allResetButton, mx, my) != 0) {
    hover = kHoverAllReset;
    // Acts on every frame of a hold, unlike the clickEdge controls; repeating it leaves the same
    // cleared board.
    if (leftDown) {
      // The board goes on record as it stands before it is cleared.
      CloseMatch(kClosedByAllReset);
      ResetClock();
      score1 = score2 = 0;
      kit::StopSound(musicSound);
      SetName(teamNames[0], "Team1");
      SetName(teamNames[1], "Team2");
      victory1 = victory2 = 0;
      kit::StopSound(victorySound);
    }
  }

  if (IsInsideButton(topButton, mx, my) != 0 && leftDown) {
    if (ShowMessageDialog("Top画面に戻りますか？", "確認", kDialogYesNo) == kDialogAnswerYes) {
      changer->ChangeScene(SceneId::Menu);
    }
  }

  // Stepped before the keys are looked at, so a clock that has just run out is already stopped
  // when Space is handled. A reset further down reaches timeText in the next frame's step.
  AdvanceClock();

  // Keeps a space or an R typed into a name from working the clock.
  const bool typingName = editingName1 == 1 || editingName2 == 1;
  if (KeyHoldFrames[kit::key::kSpace] == 1 && !typingName) StartOrPause(StartSource::kSpaceKey);
  if (KeyHoldFrames[kit::key::kR] == 1 && !typingName) PressReset();

  // Images are reloaded only when the state changes, whether by a key, the clock running out or
  // another caller. The old handles are deleted before they are overwritten, or they would be
  // lost. A press of the start button comes after this block, so its picture changes one frame
  // later.
  if ((running ? 1 : 0) != shownRunning) {
    kit::DeleteImage(startButton.image);
    kit::DeleteImage(startButton.hoverImage);
    if (running) {
      startButton.image = kit::LoadImage("image/pause.png");
      startButton.hoverImage = kit::LoadImage("image/pause_hover.png");
    } else {
      startButton.image = kit::LoadImage("image/start.png");
      startButton.hoverImage = kit::LoadImage("image/start_hover.png");
    }
    shownRunning = running ? 1 : 0;
  }

  if (IsInsideButton(startButton, mx, my) != 0) {
    hover = kHoverStart;
    if (clickEdge) StartOrPause(StartSource::kStartButton);
  }
  if (IsInsideButton(resetButton, mx, my) != 0) {
    hover = kHoverReset;
    if (clickEdge) PressReset();
  }

  if (clickEdge) {
    struct ScoreButton {
      const ButtonRect& button;
      int team;
      int amount;
    };
    for (const ScoreButton& s :
         {ScoreButton{minus5Button1, 1, -5}, ScoreButton{minus1Button1, 1, -1},
          ScoreButton{plus1Button1, 1, 1}, ScoreButton{plus5Button1, 1, 5},
          ScoreButton{minus5Button2, 2, -5}, ScoreButton{minus1Button2, 2, -1},
          ScoreButton{plus1Button2, 2, 1}, ScoreButton{plus5Button2, 2, 5}}) {
      if (IsInsideButton(s.button, mx, my) == 0) continue;
      AddScore(s.team, s.amount);
      // One click scores at most once.
      break;
    }
  }

  if (InName1Area(mx, my)) {
    hover = kHoverName1;
    // While the button is held the field is refilled with the current name, so typing counts from
    // the release. Clearing the other flag drops that name's unfinished text, since
    // UpdateNameTyping ignores a field whose flag is 0.
    if (leftDown) {
      kit::SetActiveTextField(nameField1);
      kit::SetTextFieldText(nameField1, teamNames[0]);
      editingName1 = 1;
      editingName2 = 0;
    }
  }
  UpdateNameTyping(nameField1, editingName1, teamNames[0], "Team1");
  if (InName2Area(mx, my)) {
    hover = kHoverName2;
    if (leftDown) {
      kit::SetActiveTextField(nameField2);
      kit::SetTextFieldText(nameField2, teamNames[1]);
      editingName2 = 1;
      editingName1 = 0;
    }
  }
  UpdateNameTyping(nameField2, editingName2, teamNames[1], "Team2");

  if (IsInsideButton(victoryButton1, mx, my) != 0) {
    hover = kHoverVictory1;
    if (clickEdge) PressVictory(1);
  }
  if (IsInsideButton(victoryButton2, mx, my) != 0) {
    hover = kHoverVictory2;
    if (clickEdge) PressVictory(2);
  }

  const int click = clickEdge ? 1 : 0;
  for (DropDownList* list :
       {&minuteTensList, &minuteUnitsList, &secondTensList, &secondUnitsList}) {
    if (UpdateDropDownList(*list, mx, my, click, wheel) == 0) continue;
    // Digits 1, 2, 3 and 0 give (12 * 60 + 30) * 1000 = 750000; the largest choice, 59:59, gives
    // 3599000. Only resetMs changes here: the clock takes the new time at the next ResetClock.
    resetMs = ((10 * minuteTensList.selected + minuteUnitsList.selected) * 60 +
               10 * secondTensList.selected + secondUnitsList.selected) *
              1000;
  }

  if (UpdateToggleSwitch(countdownSwitch, mx, my, click) != 0) {
    countdownEnabled = countdownSwitch.value;
  }

  // Comes last so that the board includes this frame's scores, names, banners and clock.
  if (MatchIsOpen()) NoteMatchBoard(RecordBoard());
}
