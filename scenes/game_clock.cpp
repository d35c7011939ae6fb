// The match clock. Every sum is taken in unsigned 32-bit arithmetic and brought back to
// signed, so the results are those of two's-complement wrap-around for any clock
// reading and any reset time, and a match running across the clock's wrap counts on.
#include <cstdio>
#include <initializer_list>

#include "kit/clock.h"
#include "kit/sound.h"
#include "scenes/game.h"

namespace {

std::int32_t RemainingAt(std::int32_t pausedRemaining, std::uint32_t startTick, std::uint32_t now) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(pausedRemaining) + startTick - now);
}

}  // namespace

void Game::PauseClock() {
  pausedRemainingMs = RemainingAt(pausedRemainingMs, startTick, kit::TimerMs());
  remainingMs = pausedRemainingMs;
  running = false;
}

void Game::ResumeClock() {
  remainingMs = pausedRemainingMs;
  startTick = kit::TimerMs();
  running = true;
}

void Game::ResetClock() {
  warned3 = warned2 = warned1 = endWhistled = false;
  running = false;
  pausedRemainingMs = remainingMs = resetMs;
  startTick = kit::TimerMs();
}

void Game::AdvanceClock() {
  if (running) {
    remainingMs = RemainingAt(pausedRemainingMs, startTick, kit::TimerMs());
    if (remainingMs <= 0) {
      running = false;
      remainingMs = 0;
      pausedRemainingMs = 0;
    }
  }

  // Whole seconds, rounded up: 2,001 to 3,000 ms show 00:03 and only 0 shows 00:00.
  millis = remainingMs % 1000;
  seconds = (remainingMs / 1000) % 60;
  minutes = (remainingMs / 60000) % 60;
  hours = (remainingMs / 3600000) % 12;
  if (millis != 0) {
    if (++seconds == 60) {
      seconds = 0;
      if (++minutes == 60) {
        minutes = 0;
        ++hours;
      }
    }
  }
  std::snprintf(timeText, sizeof timeText, "%02d:%02d", minutes, seconds);

  if (hours != 0 || minutes != 0) return;
  struct Cue {
    std::int32_t second;
    bool& done;
    int sound;
  };
  for (const Cue& cue : {Cue{3, warned3, warnSound}, Cue{2, warned2, warnSound},
                         Cue{1, warned1, warnSound}, Cue{0, endWhistled, endWhistleSound}}) {
    if (seconds != cue.second || cue.done) continue;
    kit::StopSound(musicSound);
    cue.done = true;
    kit::PlaySound(cue.sound, kit::PlayMode::kBackground, true);
  }
}
