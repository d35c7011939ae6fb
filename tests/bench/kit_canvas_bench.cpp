// The canvas's heavy operations as the program uses them every frame: the clock glow,
// the menu glow, the per-button alpha surface, a blended full-screen box and an outlined
// button as the widgets draw it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "draw/canvas.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "scenes/draw_glow.h"
#include "widgets/button_rect.h"
#include "widgets/drawing_helpers.h"

namespace {

// Something to glow: a grey frame with white bars, like digits on the match screen.
void PrepareBackBuffer() {
  kit::detail::ResetDrawState();
  kit::SetDrawTargetToBackBuffer();
  kit::DrawBox(0, 0, 640, 480, kit::MakeColour(39, 39, 39), true);
  for (int x = 60; x < 600; x += 70) kit::DrawBox(x, 170, x + 40, 360, 0xFFFFFF, true);
}

// The clock's glow as the Match screen draws it: the band as it was in the frame before
// (the usual case: the digits change once a second), and a band that differs in every
// frame (the worst case, the blur computed afresh).
void BM_ClockGlow560x230(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareBackBuffer();
    if (changing) kit::DrawPixel(100 + frame++ % 400, 200, kit::MakeColour(200, 0, 0));
    state.ResumeTiming();
    DrawGlow(40, 150, 600, 380, 200);
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
}
BENCHMARK(BM_ClockGlow560x230)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuGlow90x30(benchmark::State& state) {
  PrepareBackBuffer();
  for (auto _ : state) {
    DrawGlow(275, 235, 365, 265, 300);
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
}
BENCHMARK(BM_MenuGlow90x30)->Unit(benchmark::kMicrosecond);

void BM_Blur560x230(benchmark::State& state) {
  const int img = kit::MakeSurface(560, 230, true);
  std::uint32_t frame = 0;
  for (auto _ : state) {
    // A picture the blur has not seen, so it is computed afresh every time. The pixels
    // are asked for anew each time: that is how the kit learns they were written, and
    // without it the blur of an unchanged picture would be skipped.
    state.PauseTiming();
    auto& pixels = kit::detail::FindImage(img)->pixels;
    std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
    std::fill_n(pixels.begin() + (frame++ % 100) * 560, 560 * 100, 0xFFFFFFFFu);
    state.ResumeTiming();
    kit::GaussianBlur(img, 8, static_cast<int>(state.range(0)));
    // Looking at the pixels has the recorded blur done, inside the timing.
    benchmark::DoNotOptimize(kit::detail::FindImage(img)->pixels.data());
  }
  kit::DeleteImage(img);
}
BENCHMARK(BM_Blur560x230)->Arg(200)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_ButtonSurface80x30(benchmark::State& state) {
  PrepareBackBuffer();
  for (auto _ : state) {
    const int s = kit::MakeSurface(80, 30, true);
    kit::SetDrawTarget(s);
    kit::DrawBox(0, 0, 80, 30, kit::MakeColour(64, 44, 24), true);
    kit::SetDrawTargetToBackBuffer();
    kit::DrawImage(280, 440, s, true);
    kit::DeleteImage(s);
    // Looking at the pixels has the recorded drawing done, inside the timing.
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
}
BENCHMARK(BM_ButtonSurface80x30)->Unit(benchmark::kMicrosecond);

// The dimmed backdrop behind a dialog: every pixel blended, none copied.
void BM_BlendedBoxFullScreen(benchmark::State& state) {
  PrepareBackBuffer();
  for (auto _ : state) {
    kit::SetBlendMode(kit::BlendMode::kAlpha, 127);
    kit::DrawBox(0, 0, 640, 480, kit::MakeColour(0, 0, 0), true);
    kit::SetBlendMode(kit::BlendMode::kNone, 0);
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
}
BENCHMARK(BM_BlendedBoxFullScreen)->Unit(benchmark::kMicrosecond);

// An outlined 80x30 button through its off-screen surface, as the menus draw it.
void BM_OutlinedButton80x30(benchmark::State& state) {
  PrepareBackBuffer();
  const ButtonRect button{20, 0, 0, 280, 440, 360, 470, 80, 30};
  for (auto _ : state) {
    FillButton(button, kit::MakeColour(255, 255, 255), 0);
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
}
BENCHMARK(BM_OutlinedButton80x30)->Unit(benchmark::kMicrosecond);

void BM_BackgroundImage640x480(benchmark::State& state) {
  PrepareBackBuffer();
  const int img = kit::MakeBlankImage(640, 480);
  for (auto _ : state) {
    kit::DrawImage(0, 0, img, false);
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
  kit::DeleteImage(img);
}
BENCHMARK(BM_BackgroundImage640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
