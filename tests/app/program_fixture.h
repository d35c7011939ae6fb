// Runs the whole program on the headless kit, in a scratch working folder that sees
// the data pack of the build (image/, sound/, font/) and keeps its own Settings.dat.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/key_hold_frames.h"
#include "app/quillmoor_main.h"
#include "kit/headless.h"
#include "kit/window.h"
#include "record/match_record.h"
#include "scenes/game.h"
#include "scenes/menu.h"
#include "scenes/screen_buttons.h"
#include "settings/settings.h"
#include "support/temp_folder.h"
#include "widgets/drop_down_list.h"
#include "widgets/toggle_switch.h"

namespace testing_support {

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    work_ = MakeTempFolder("quillmoor-test");
    ASSERT_FALSE(work_.empty());
    for (const char* dir : {"image", "sound", "font"}) LinkData(dir);
    fs::current_path(work_);
    // A run that never ends is cut short (and its kept frames stay bounded).
    harness_.SetPresentLimit(1000);
    ResetProgramWideState();
  }

  // Program-wide records start from their initial values in every test, also when
  // several tests share one process.
  static void ResetProgramWideState() {
    std::fill(std::begin(KeyHoldFrames), std::end(KeyHoldFrames), 0);
    menuMouseHoldFrames = 0;
    menuLastSelection = 0;
    matchMouseHoldFrames = 0;
    settings = DefaultSettings();
    ResetToggleSwitches();
    ResetDropDownLists();
    ResetScreenButtons();
    ResetMatchRecord();
  }

  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(work_, ec);
  }

  // Makes one data folder of the pack visible (a link, or a copy where links are not
  // allowed), or leaves it out.
  void LinkData(const char* dir) {
    fs::path source = fs::path(QUILLMOOR_PACK_DIR) / dir;
    if (fs::exists(source)) ShowFolderAs(source, work_ / dir);
  }
  void RemoveData(const char* dir) { fs::remove_all(work_ / dir); }

  // Answers the start-up question (No: a window) and runs the program to its end.
  int Run(int answer = kit::kAnswerNo) {
    std::vector<int> answers{answer};
    answers.insert(answers.end(), extraAnswers_.begin(), extraAnswers_.end());
    harness_.AnswerMessageBoxes(answers);
    return QuillmoorMain();
  }

  // Script helpers: input delivered after `frame` presents.
  void Move(int frame, int x, int y) {
    harness_.AtFrame(frame, [x, y](kit::headless::Input& in) { in.MouseMove(x, y); });
  }
  void Press(int frame, int mask = 1) {
    harness_.AtFrame(frame, [mask](kit::headless::Input& in) { in.MouseDown(mask); });
  }
  void Release(int frame, int mask = 1) {
    harness_.AtFrame(frame, [mask](kit::headless::Input& in) { in.MouseUp(mask); });
  }
  void KeyDown(int frame, int code) {
    harness_.AtFrame(frame, [code](kit::headless::Input& in) { in.KeyDown(code); });
  }
  void KeyUp(int frame, int code) {
    harness_.AtFrame(frame, [code](kit::headless::Input& in) { in.KeyUp(code); });
  }
  void Tap(int frame, int code) {
    KeyDown(frame, code);
    KeyUp(frame + 1, code);
  }
  void Close(int frame) {
    harness_.AtFrame(frame, [](kit::headless::Input& in) { in.CloseWindow(); });
  }

  int CountPlays(const std::string& suffix) const {
    return static_cast<int>(harness_.SoundEvents(kit::headless::SoundAction::kPlay, suffix).size());
  }

  kit::headless::Harness harness_;
  std::vector<int> extraAnswers_;
  fs::path work_;
  fs::path previous_;
};

}  // namespace testing_support
