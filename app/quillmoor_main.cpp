#include "app/quillmoor_main.h"

#include "app/data_folders.h"
#include "app/key_hold_frames.h"
#include "app/scene_mgr.h"
#include "app/web_bridge.h"
#include "kit/kit.h"
#include "record/match_record.h"

namespace {

constexpr int kIconResource = 103;
constexpr int kFramesPerGroup = 30;
// One frame in whole milliseconds, rounded down: a lateness in whole milliseconds is
// more than a frame (33.3 ms) exactly when it is more than this.
constexpr int kFrameMs = 1000 / kFramesPerGroup;
// A frame's wait never exceeds one frame, whatever the clock did.
constexpr int kMaxWaitMs = (1000 + kFramesPerGroup - 1) / kFramesPerGroup;

void RegisterFonts() {
  if (kit::RegisterPrivateFont("font/bokutachi.otf") > 0) {
    kit::SetFontFace("ぼくたちのゴシック", 0);
    kit::SetFontType(kit::FontType::kAntiAliased);
    kit::SetFontThickness(4);
  } else {
    kit::ShowMessageBox("フォント読込失敗", "", kit::MessageBoxButtons::kOk,
                        kit::MessageBoxIcon::kNone);
  }
  if (kit::RegisterPrivateFont("font/7barP.ttf") <= 0) {
    kit::ShowMessageBox("タイマーフォント読込失敗", "", kit::MessageBoxButtons::kOk,
                        kit::MessageBoxIcon::kNone);
  }
}

// When frame n of a group (1-30) is due to be presented: the end of the frame before it.
int PresentTargetMs(int frameInGroup) { return (frameInGroup - 1) * 1000 / kFramesPerGroup; }

// Runs frames at 30 per second until the window closes, the kit fails, or a scene asks
// the program to end.
void RunFrameLoop(SceneMgr& manager) {
  int frameInGroup = 0;
  int groupStartMs = 0;
  for (;;) {
    if (frameInGroup == 0 || frameInGroup == kFramesPerGroup) {
      frameInGroup = 0;
      groupStartMs = kit::NowMs();
    }
    ++frameInGroup;
    RefreshKeyHoldFrames();
    ApplyWebCommands(manager);
    manager.Update();
    if (kit::ClearDrawTarget() != 0) return;
    manager.Draw();
    PublishWebState(manager);

    // After a stall (a sound played to its end, a fade, a dialog, the start countdown)
    // the frame is shown more than a frame late. Racing through the rest of the group
    // to catch up would show the next pictures too briefly, so the group starts afresh
    // with this frame instead, and it is shown for a whole frame like any other.
    const int presentMs = kit::NowMs();
    if (kit::DiffMs(presentMs, groupStartMs) - PresentTargetMs(frameInGroup) > kFrameMs) {
      frameInGroup = 1;
      groupStartMs = presentMs;
    }
    if (kit::Present() != 0) return;

    // The target is measured from the group's start, so rounding and oversleeping do
    // not add up; the difference is taken wrap-safely on the 31-bit clock.
    const int elapsedTarget = frameInGroup * 1000 / kFramesPerGroup;
    const int wait = elapsedTarget - kit::DiffMs(kit::NowMs(), groupStartMs);
    if (wait > 0) kit::SleepMs(wait < kMaxWaitMs ? wait : kMaxWaitMs);

    if (manager.quitRequested != 0) {
      manager.Finalize();
      delete manager.currentScene;
      manager.currentScene = nullptr;
      return;
    }
    if (kit::ProcessMessages() != 0) return;
  }
}

}  // namespace

int QuillmoorMain() {
  ReportMissingDataFolders();
  // A match the last run could not close (a crash, a power cut) goes on record first.
  RecoverInterruptedMatches();
  kit::SetWindowIconResource(kIconResource);
  kit::SetWindowTitle("Quillmoor");
  kit::SetKeepRunningWhileInactive(true);
  kit::SetScreenMode(640, 480, 32, 60);
  const bool fullScreen = kit::ShowMessageBox("フルスクリーンモードで起動しますか？", "Quillmoor",
                                              kit::MessageBoxButtons::kYesNo,
                                              kit::MessageBoxIcon::kQuestion) == kit::kAnswerYes;
  kit::SetWindowed(!fullScreen);
  if (kit::Start() == -1) return -1;
  // Full screen hides the cursor by default, and the program is worked with the mouse.
  if (fullScreen) kit::SetMouseCursorVisible(true);
  kit::SetDrawTargetToBackBuffer();
  kit::SetImageColourDepth(kit::GetDisplayColourFormat().bitsPerPixel);
  RegisterFonts();
  StartWebInterface();

  {
    SceneMgr manager;
    manager.Initialize();
    kit::PlaySoundFile("sound/system/start.mp3", kit::PlayMode::kBackground);
    kit::SleepMs(100);
    RefreshKeyHoldFrames();
    if (kit::ProcessMessages() == 0) RunFrameLoop(manager);
    // Closing the window or a signal ends the program without the timer screen's
    // Finalize: a match still open is closed here. What could not be written has
    // already been said on standard error.
    CloseMatch(kClosedByProgramEnd);
    (void)TakeRecordTroubleNotice();
  }
  StopWebInterface();
  kit::Shutdown();
  return 0;
}
