// The match timer screen: the countdown clock with its cues, the two teams' names,
// scores and victory banners, the reset-time digit lists and the countdown switch.
#pragma once

#include <cstdint>

#include "app/scene.h"
#include "kit/draw.h"
#include "record/match_record.h"

// Consecutive frames the left button has been down on the timer screen, capped at 100;
// carried from one visit to the next.
extern std::int32_t matchMouseHoldFrames;
// "0" to "9", the items of the four digit lists.
extern char digitStrings[10][2];

// What the mouse is over, as Update finds it and Draw shows it.
enum HoverId : std::int32_t {
  kHoverAllReset = 0,
  kHoverName1 = 1,
  kHoverName2 = 2,
  kHoverVictory1 = 8,
  kHoverVictory2 = 9,
  kHoverStart = 10,
  kHoverReset = 11,
  kHoverNothing = 12,
};

class Game : public BaseScene {
 public:
  explicit Game(ISceneChanger* changer) : BaseScene(changer) {}
  void Initialize() override;
  void Finalize() override;
  void Update() override;
  void Draw() override;

  // The per-frame clock step: remaining time, its split, timeText and the time cues.
  void AdvanceClock();
  void PauseClock();
  void ResumeClock();
  void ResetClock();
  // The board and the clock as the match record takes them.
  MatchBoard RecordBoard() const;

  // The operator's actions, for the keys, the buttons and the web remote alike.
  void PressStartOrPause() { StartOrPause(StartSource::kSpaceKey); }
  void PressReset();
  // team 1 is on the left, team 2 on the right.
  void AddScore(int team, int amount);
  void PressVictory(int team);

  std::int32_t pausedRemainingMs = 0;
  std::int32_t remainingMs = 0;
  std::uint32_t startTick = 0;
  bool running = false;
  char timeText[30] = {};
  std::int32_t resetMs = 0;
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  std::int32_t millis = 0;
  int timerFont = -1;
  bool warned3 = false, warned2 = false, warned1 = false, endWhistled = false;
  int warnSound = -1;
  int endWhistleSound = -1;
  int countSound = -1;
  int startWhistleSound = -1;
  int clickSound = -1;
  int musicSound = -1;
  int victorySound = -1;
  std::int32_t hover = kHoverNothing;
  char teamNames[2][31] = {};
  int nameField1 = -1;
  int nameField2 = -1;
  std::int32_t editingName1 = 0;
  std::int32_t editingName2 = 0;
  std::int32_t score1 = 0;
  std::int32_t score2 = 0;
  std::int32_t victory1 = 0;
  std::int32_t victory2 = 0;
  std::int32_t countdownEnabled = 1;
  std::int32_t shownRunning = 0;
  kit::Colour leftColour = 0;
  kit::Colour rightColour = 0;
  // The digit the start countdown shows (5 to 1), 0 when it is not running.
  int countdownDigit = 0;

 private:
  enum class StartSource { kSpaceKey, kStartButton };
  void StartOrPause(StartSource source);
  void UpdateNameTyping(int field, std::int32_t& editing, char (&name)[31], const char* fallback);
  void ToggleVictory(std::int32_t& mine, std::int32_t& other);
};

// The five-second start countdown over the whole screen; returns with the clock running,
// the start whistle sounding and the music looping from the top.
void RunStartCountdown(Game& game);
// Called with each frame of the start countdown as it is about to be shown, when set
// (the web pages follow the countdown with it).
extern void (*startCountdownFrameHook)(Game& game);
// The sweeping ring sector: direction 1 counter-clockwise, else clockwise, from the
// start angle (degrees, 90 = straight up), progress in percent (outside 0-100: none).
void DrawCountdownWedge(int direction, kit::Colour colour, double startDegrees, double progress);
// The text in the default font, centred on (320, 245).
void DrawCountdownDigit(const char* text, kit::Colour colour);
