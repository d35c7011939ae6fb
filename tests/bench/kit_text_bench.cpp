// Text as the program draws it every frame: labels at size 20, the size-200 clock, and
// the widths the layout code measures.
#include <benchmark/benchmark.h>

#include "draw/canvas.h"
#include "kit/text.h"
#include "text/font_faces.h"

namespace {

constexpr const char* kLine = "ResetTime: 12:34 ABC";  // 20 characters
constexpr kit::Colour kWhite = 0xFFFFFF;

// The clock face of the data pack when it has been built, else its source font.
int MakeClockFont() {
  const char* face = kit::RegisterPrivateFont(QUILLMOOR_PACK_DIR "/font/7barP.ttf") > 0
                         ? "7barP"
                         : "DSEG7 Classic";
  int handle = kit::CreateFontHandle(face, 200, 1, kit::FontType::kAntiAliased);
  kit::SetFontSpacing(handle, 20);
  return handle;
}

void BM_DrawTextLine20(benchmark::State& state) {
  kit::detail::ResetDrawState();
  kit::ResetFontState();
  kit::SetFontType(kit::FontType::kAntiAliased);
  kit::SetFontSize(20);
  kit::DrawText(10, 10, kLine, kWhite);  // glyphs rasterised once, as after the first frame
  for (auto _ : state) {
    kit::DrawText(10, 10, kLine, kWhite);
    // Looking at the pixels has the recorded text drawn, inside the timing.
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
  kit::detail::ReleaseAllFonts();
}
BENCHMARK(BM_DrawTextLine20);

void BM_DrawClock200(benchmark::State& state) {
  kit::detail::ResetDrawState();
  int clock = MakeClockFont();
  kit::DrawTextWithFont(0, 70, "12:34", kWhite, clock);
  for (auto _ : state) {
    int width = kit::GetTextWidthWithFont(clock, "12:34", -1);
    kit::DrawTextWithFont(330 - width / 2, 70, "12:34", kWhite, clock);
    // Looking at the pixels has the recorded text drawn, inside the timing.
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
  kit::detail::ReleaseAllFonts();
}
BENCHMARK(BM_DrawClock200);

// The same clock when nothing is cached yet: what the first frame of a match pays.
void BM_DrawClock200Uncached(benchmark::State& state) {
  kit::detail::ResetDrawState();
  for (auto _ : state) {
    state.PauseTiming();
    kit::detail::ReleaseAllFonts();
    int clock = MakeClockFont();
    state.ResumeTiming();
    kit::DrawTextWithFont(0, 70, "12:34", kWhite, clock);
    // Looking at the pixels has the recorded text drawn, inside the timing.
    benchmark::DoNotOptimize(kit::detail::BackBuffer().pixels.data());
  }
  kit::detail::ReleaseAllFonts();
}
BENCHMARK(BM_DrawClock200Uncached)->Unit(benchmark::kMicrosecond);

void BM_TextWidth20(benchmark::State& state) {
  kit::ResetFontState();
  kit::SetFontSize(20);
  kit::GetTextWidth(kLine, -1);
  for (auto _ : state) benchmark::DoNotOptimize(kit::GetTextWidth(kLine, -1));
  kit::detail::ReleaseAllFonts();
}
BENCHMARK(BM_TextWidth20);

}  // namespace
