// Runs the whole program on the headless kit into the settings screen (chosen on the
// menu by keyboard) and offers the screen's geometry, frame classifiers and reference
// pictures drawn in the program's own font.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/program_fixture.h"
#include "kit/kit.h"
#include "settings/settings.h"
#include "support/pixel_compare.h"

namespace testing_support {

// Where the settings screen puts things, measured like the screen does: at size 20 in
// the program's font.
struct ConfigLayout {
  int w0, wR, w00, wC;
  int MusicX() const { return 100 + 14 * w0; }
  int VictoryX() const { return 100 + 19 * w0; }
  int MinutesX() const { return 100 + wR; }
  int ColonX() const { return 100 + wR + w00; }
  int SecondsX() const { return 100 + wR + w00 + wC; }
};

class ConfigTest : public ProgramTest {
 protected:
  // The menu's fade-out takes frames 6 to 24; the settings screen draws from here on.
  static constexpr int kFirstFrame = 25;
  // A spot that is over nothing on the settings screen.
  static constexpr int kRestX = 600;
  static constexpr int kRestY = 460;

  void SetUp() override {
    ProgramTest::SetUp();
    // The settings screen's tests look back at the frames of their run.
    harness_.KeepFrames(true);
    layout_ = MeasureLayout();
  }

  // The menu's second item, "設定", chosen with Down and Enter.
  void EnterConfig() {
    Tap(2, kit::key::kDown);
    Tap(5, kit::key::kEnter);
  }

  // Sets the program's font as the entry does, at size 20.
  static void UseProgramFont() {
    kit::RegisterPrivateFont("font/bokutachi.otf");
    kit::SetFontFace("ぼくたちのゴシック", 0);
    kit::SetFontType(kit::FontType::kAntiAliased);
    kit::SetFontThickness(4);
    kit::SetFontSize(20);
  }

  static ConfigLayout MeasureLayout() {
    UseProgramFont();
    ConfigLayout l{kit::GetTextWidth("0", -1), kit::GetTextWidth("ResetTime: ", -1),
                   kit::GetTextWidth("00", -1), kit::GetTextWidth(":", -1)};
    kit::ResetFontState();
    return l;
  }

  static int TextWidthAt20(const char* text) {
    UseProgramFont();
    const int w = kit::GetTextWidth(text, -1);
    kit::ResetFontState();
    return w;
  }

  // Points well inside each row's mouse area.
  std::pair<int, int> MusicPoint() const { return {layout_.MusicX() + 10, 180}; }
  std::pair<int, int> VictoryPoint() const { return {layout_.VictoryX() + 10, 210}; }
  std::pair<int, int> MinutesPoint() const { return {layout_.MinutesX() + layout_.w00 / 2, 260}; }
  std::pair<int, int> SecondsPoint() const { return {layout_.SecondsX() + layout_.w00 / 2, 260}; }
  static std::pair<int, int> SavePoint() { return {320, 430}; }
  static std::pair<int, int> TopPoint() { return {25, 10}; }

  void MoveTo(int frame, std::pair<int, int> p) { Move(frame, p.first, p.second); }
  // Left button down at `frame` over `p`, up in the next frame.
  void ClickAt(int frame, std::pair<int, int> p) {
    MoveTo(frame, p);
    Press(frame);
    Release(frame + 1);
  }
  void Type(int frame, const std::string& utf8) {
    harness_.AtFrame(frame, [utf8](kit::headless::Input& in) { in.TypeText(utf8); });
  }
  // Answers the in-game dialog that the update of frame `openedAt` opens: its first
  // pass shows frame openedAt, the click lands in the second; one black frame follows.
  // Returns the index of the screen's next own frame.
  int AnswerDialog(int openedAt, std::pair<int, int> button) {
    harness_.AtFrame(openedAt + 1, [button](kit::headless::Input& in) {
      in.MouseMove(button.first, button.second);
      in.MouseDown(kit::kMouseLeft);
    });
    Release(openedAt + 2);
    return openedAt + 3;
  }
  static std::pair<int, int> OkButton() { return {320, 265}; }
  static std::pair<int, int> YesButton() { return {205, 265}; }
  static std::pair<int, int> NoButton() { return {435, 265}; }

  // The settings screen's green band, exact.
  static bool IsConfigFrame(const kit::headless::Frame& f) {
    return f.Pixel(55, 95) == 0x00C800u && f.Pixel(585, 145) == 0x00C800u;
  }
  // The dialog's caption bar.
  static bool IsDialogFrame(const kit::headless::Frame& f) {
    return f.Pixel(90, 130) == 0x002C78u && f.Pixel(550, 155) == 0x002C78u;
  }
  int CountDialogsOpened() const {
    int opened = 0;
    bool before = false;
    for (int i = 0; i < harness_.PresentCount(); ++i) {
      const bool now = harness_.HasFrame(i) && IsDialogFrame(harness_.GetFrame(i));
      opened += now && !before;
      before = now;
    }
    return opened;
  }

  // The left edge of the dialog's message ink: the message is centred on x = 320.
  static int DialogMessageInkLeft(const kit::headless::Frame& f) {
    for (int x = 86; x < 555; ++x) {
      for (int y = 188; y < 212; ++y) {
        if (f.Red(x, y) > 160 && f.Green(x, y) > 160 && f.Blue(x, y) > 160) return x;
      }
    }
    return -1;
  }

  // Draws with the program's font on the headless kit after the program has ended and
  // returns the picture. Only for use once the run is over: it restarts the kit.
  kit::headless::Frame Reference(const std::function<void()>& draw) {
    kit::SetWindowed(true);
    EXPECT_EQ(kit::Start(), 0);
    UseProgramFont();
    kit::SetDrawTargetToBackBuffer();
    kit::ClearDrawTarget();
    draw();
    kit::Present();
    kit::headless::Frame picture = harness_.LastFrame();
    kit::Shutdown();
    return picture;
  }
  // The reset-time row as it should look with the two values shown as given.
  kit::headless::Frame ResetTimeRowReference(const char* minutes, const char* seconds) {
    const ConfigLayout l = layout_;
    return Reference([&] {
      const kit::Colour white = kit::MakeColour(255, 255, 255);
      kit::DrawBox(50, 240, 590, 280, kit::MakeColour(0, 0, 255), true);
      kit::DrawText(100, 250, "ResetTime: ", white);
      kit::DrawText(l.MinutesX(), 250, minutes, white);
      kit::DrawText(l.ColonX(), 250, ":", white);
      kit::DrawText(l.SecondsX(), 250, seconds, white);
    });
  }
  static constexpr int kResetRowY1 = 240;
  static constexpr int kResetRowY2 = 280;
  // The reset-time row across the whole width, for PicturesMatch.
  static constexpr PixelBox ResetRow() { return {0, kResetRowY1, 640, kResetRowY2}; }

  // Writes Settings.dat holding `record`, leaving `settings` at the defaults.
  static void WriteSettingsFile(const SettingsRecord& record) {
    settings = record;
    ASSERT_EQ(SaveSettings(), 0);
    settings = DefaultSettings();
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ConfigLayout layout_{};
};

}  // namespace testing_support
