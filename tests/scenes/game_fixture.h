// Runs the timer screen on the headless kit, frame by frame, as the main loop does:
// messages, key hold counters, Update, clear, Draw, present, and the rest of a 30 fps
// frame slept. The scene is the real one, with the real data pack and Settings.dat in
// a scratch working folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/key_hold_frames.h"
#include "app/program_fixture.h"
#include "kit/kit.h"
#include "scenes/game.h"
#include "settings/settings.h"

namespace testing_support {

class RecordingChanger : public ISceneChanger {
 public:
  void ChangeScene(SceneId next) override { asked.push_back(next); }
  std::vector<SceneId> asked;
};

class GameTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (game_ != nullptr && entered_) game_->Finalize();
    game_.reset();
    kit::Shutdown();
    ProgramTest::TearDown();
  }

  // Starts the kit with the program's fonts, as the entry does.
  void StartKit() {
    kit::SetWindowed(true);
    ASSERT_EQ(kit::Start(), 0);
    kit::SetDrawTargetToBackBuffer();
    if (kit::RegisterPrivateFont("font/bokutachi.otf") > 0) {
      kit::SetFontFace("ぼくたちのゴシック", 0);
      kit::SetFontType(kit::FontType::kAntiAliased);
      kit::SetFontThickness(4);
    }
    kit::RegisterPrivateFont("font/7barP.ttf");
  }

  // Writes Settings.dat with the given reset time and the pack's music and victory sound.
  static void WriteSettings(int minutes, int seconds, bool redOnLeft = true) {
    settings = DefaultSettings();
    settings.resetMinutes = minutes;
    settings.resetSeconds = seconds;
    std::snprintf(settings.musicPath, sizeof settings.musicPath, "%s", "sound/bgm.mp3");
    std::snprintf(settings.victorySoundPath, sizeof settings.victorySoundPath, "%s",
                  "sound/victory.mp3");
    settings.redOnLeft = redOnLeft ? 1 : 0;
    ASSERT_EQ(SaveSettings(), 0);
    settings = DefaultSettings();
  }

  // Starts the kit and enters the timer screen (Initialize runs, as on a scene change).
  void Enter() {
    StartKit();
    game_ = std::make_unique<Game>(&changer_);
    game_->Initialize();
    entered_ = true;
  }

  // One frame of the main loop; false once the window was closed.
  bool RunFrame() {
    if (kit::ProcessMessages() != 0) return false;
    const std::uint32_t start = kit::TimerMs();
    RefreshKeyHoldFrames();
    game_->Update();
    kit::ClearDrawTarget();
    game_->Draw();
    kit::Present();
    const int spent = static_cast<int>(kit::TimerMs() - start);
    if (spent < 33) kit::SleepMs(33 - spent);
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) RunFrame();
  }

  // Input applied before the next frame reads it.
  void Do(kit::headless::Step step) { harness_.Now(std::move(step)); }
  void MoveTo(int x, int y) {
    Do([x, y](kit::headless::Input& in) { in.MouseMove(x, y); });
  }
  // A left click at (x, y): down for one frame, then up for one frame.
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Do([](kit::headless::Input& in) { in.MouseDown(kit::kMouseLeft); });
    RunFrame();
    Do([](kit::headless::Input& in) { in.MouseUp(kit::kMouseLeft); });
    RunFrame();
  }
  // A key pressed for one frame and released in the next.
  void TapKey(int code) {
    Do([code](kit::headless::Input& in) { in.KeyDown(code); });
    RunFrame();
    Do([code](kit::headless::Input& in) { in.KeyUp(code); });
    RunFrame();
  }
  // Answers the in-game dialog that the next frame opens, by a click on (x, y) once the
  // dialog has presented a frame.
  void AnswerDialogAt(int x, int y) {
    const int at = harness_.PresentCount() + 1;
    harness_.AtFrame(at, [x, y](kit::headless::Input& in) {
      in.MouseMove(x, y);
      in.MouseDown(kit::kMouseLeft);
    });
    harness_.AtFrame(at + 1, [](kit::headless::Input& in) { in.MouseUp(kit::kMouseLeft); });
  }

  int Plays(const std::string& suffix) const { return CountPlays(suffix); }

  RecordingChanger changer_;
  std::unique_ptr<Game> game_;
  bool entered_ = false;
};

}  // namespace testing_support
