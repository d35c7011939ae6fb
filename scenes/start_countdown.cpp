// The five-second start countdown: "5" to "1" over a cross-hair and four rings, with a
// ring sector sweeping once a second, the count sound at 3, 2 and 1, then the whistle,
// the clock started and the music looped from the top.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "kit/kit.h"
#include "scenes/game.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCountdownMs = 4999;

struct Point {
  int x, y;
};

// A point on the circle of radius r round the screen's centre, each offset rounded by
// adding 0.5 and truncating.
Point OnRing(double r, double theta) {
  return {320 + static_cast<int>(r * std::cos(theta) + 0.5),
          240 + static_cast<int>(r * std::sin(theta) + 0.5)};
}

}  // namespace

void (*startCountdownFrameHook)(Game& game) = nullptr;

void DrawCountdownWedge(int direction, kit::Colour colour, double startDegrees, double progress) {
  const double theta0 = startDegrees / -360.0 * 2.0 * kPi;
  const double p = (progress >= 0.0 && progress <= 100.0) ? progress : 0.0;
  const int steps = static_cast<int>(p * 10.0);
  Point inner = OnRing(186, theta0);
  Point outer = OnRing(204, theta0);
  for (int i = 0; i <= steps; ++i) {
    const double turn = i / 1000.0 * 2.0 * kPi;
    const double theta = direction == 1 ? theta0 - turn : theta0 + turn;
    const Point nextOuter = OnRing(204, theta);
    const Point nextInner = OnRing(186, theta);
    kit::DrawQuadrangle(inner.x, inner.y, outer.x, outer.y, nextOuter.x, nextOuter.y, nextInner.x,
                        nextInner.y, colour, true);
    inner = nextInner;
    outer = nextOuter;
  }
}

void DrawCountdownDigit(const char* text, kit::Colour colour) {
  const int size = kit::GetFontSize();
  const int width = kit::GetTextWidth(text, static_cast<int>(std::strlen(text)));
  kit::DrawText(static_cast<int>(320 - width * 0.5 + 0.5), static_cast<int>(245 - size * 0.5 + 0.5),
                text, colour);
}

void RunStartCountdown(Game& game) {
  const kit::Colour black = kit::MakeColour(0, 0, 0);
  const kit::Colour crossHair = kit::MakeColour(225, 225, 255);
  const kit::Colour ring = kit::MakeColour(0, 51, 127);
  const kit::Colour sector = kit::MakeColour(220, 220, 0);
  const kit::Colour white = kit::MakeColour(255, 255, 255);
  // Indexed by the whole seconds left: "1" in the last second, "5" in the first.
  static const char* const kDigits[5] = {"1", "2", "3", "4", "5"};

  kit::SetFontSize(300);
  const std::uint32_t startTick = kit::TimerMs();
  int remaining = kCountdownMs;
  bool counting = true;
  bool counted[3] = {false, false, false};

  while (kit::ProcessMessages() == 0) {
    kit::ClearDrawTarget();
    kit::DrawBox(0, 0, 640, 480, black, true);
    if (counting) {
      // Wrap-safe: the difference of two 32-bit readings.
      remaining = static_cast<int>(startTick + kCountdownMs - kit::TimerMs());
      if (remaining <= 0) {
        remaining = 0;
        counting = false;
      }
    }
    const int s = (remaining / 1000) % 60;
    const int ms = remaining - (remaining / 1000) * 1000;

    kit::DrawLine(320, 0, 320, 480, crossHair, 1);
    kit::DrawLine(0, 240, 640, 240, crossHair, 1);
    for (int radius : {180, 182, 208, 210}) kit::DrawCircle(320, 240, radius, ring, false);

    if (s == 0 || s == 2 || s == 4) {
      DrawCountdownWedge(1, sector, 90, ms * 100 / 1000.0);
    } else {
      DrawCountdownWedge(0, sector, 90, 100 - ms * 100 / 1000.0);
    }

    game.countdownDigit = (s >= 0 && s < 5) ? s + 1 : 0;
    if (s >= 0 && s < 5) {
      DrawCountdownDigit(kDigits[s], white);
      if (s < 3 && !counted[s]) {
        counted[s] = true;
        kit::PlaySound(game.countSound, kit::PlayMode::kBackground, true);
      }
    }
    if (startCountdownFrameHook != nullptr) startCountdownFrameHook(game);
    kit::Present();
    if (remaining == 0) break;
  }
  game.countdownDigit = 0;

  kit::ClearDrawTarget();
  kit::PlaySound(game.startWhistleSound, kit::PlayMode::kBackground, true);
  game.ResumeClock();
  kit::PlaySound(game.musicSound, kit::PlayMode::kLoop, true);
}
