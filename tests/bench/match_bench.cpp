// Cost of the timer screen's frames on the headless kit with the default data pack:
// one frame (update, clear, draw, present) with the clock running, in the frames whose
// shown time is the previous frame's and in the frame where a new second shows, and one
// frame of the start countdown with a full sector. Compare with BM_ClearAndPresent, the
// bare frame, in the same run (scripts/measure/match_frame_ratios.sh does).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "bench/match_run.h"
#include "kit/kit.h"
#include "scenes/game.h"

namespace {

using bench_support::MatchRun;
using bench_support::UseRecording;

// The typical frame: 29 of 30 frames show the time the previous frame showed.
void BM_MatchFrameSameSecond(benchmark::State& state) {
  UseRecording(state);
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  constexpr std::int32_t kLeftMs = 150'500;  // shows 02:31
  run.SetRemaining(kLeftMs);
  run.Frame();
  for (auto _ : state) {
    run.SetRemaining(kLeftMs);
    run.Frame();
  }
  if (!run.game().running || std::strcmp(run.game().timeText, "02:31") != 0) {
    state.SkipWithError("the clock did not stay at 02:31");
  }
}
BENCHMARK(BM_MatchFrameSameSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The frame in which a new second shows: every frame here shows a time that none of the
// last hundred frames showed.
void BM_MatchFrameNewSecond(benchmark::State& state) {
  UseRecording(state);
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  constexpr std::int32_t kFirstLeftMs = 170'500;
  constexpr int kDistinctSeconds = 120;
  int k = 0;
  char previous[30] = {};
  std::int64_t repeats = 0;
  for (auto _ : state) {
    run.SetRemaining(kFirstLeftMs - 1000 * k);
    k = (k + 1) % kDistinctSeconds;
    run.Frame();
    if (std::strcmp(previous, run.game().timeText) == 0) ++repeats;
    std::memcpy(previous, run.game().timeText, sizeof previous);
  }
  if (!run.game().running || repeats != 0) {
    state.SkipWithError("a frame showed the previous frame's time");
  }
}
BENCHMARK(BM_MatchFrameNewSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame of the start countdown as its loop draws it, with the sector at 99.9 %
// (999 quadrangles), as in the first frame of "5".
void BM_CountdownFrameFullSector(benchmark::State& state) {
  UseRecording(state);
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  const kit::Colour black = kit::MakeColour(0, 0, 0);
  const kit::Colour crossHair = kit::MakeColour(225, 225, 255);
  const kit::Colour ring = kit::MakeColour(0, 51, 127);
  const kit::Colour sector = kit::MakeColour(220, 220, 0);
  const kit::Colour white = kit::MakeColour(255, 255, 255);
  kit::SetFontSize(300);
  for (auto _ : state) {
    kit::ClearDrawTarget();
    kit::DrawBox(0, 0, 640, 480, black, true);
    kit::DrawLine(320, 0, 320, 480, crossHair, 1);
    kit::DrawLine(0, 240, 640, 240, crossHair, 1);
    for (int radius : {180, 182, 208, 210}) kit::DrawCircle(320, 240, radius, ring, false);
    DrawCountdownWedge(1, sector, 90, 99.9);
    DrawCountdownDigit("5", white);
    kit::Present();
  }
}
BENCHMARK(BM_CountdownFrameFullSector)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
