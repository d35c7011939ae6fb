// The kit's sound: decoding at load time, one audio callback's worth of mixing, and
// the silent mixer's catch-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/sound.h"
#include "sound_system.h"

namespace {

const std::string kFixtures =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "data").string();

void BM_DecodeMp3HalfSecond(benchmark::State& state) {
  const std::string path = kFixtures + "/tone440.mp3";
  for (auto _ : state) {
    kit::detail::DecodedSound d = kit::detail::DecodeSoundFile(path);
    if (!d.ok) state.SkipWithError("fixture missing");
    benchmark::DoNotOptimize(d.samples.data());
  }
}
BENCHMARK(BM_DecodeMp3HalfSecond)->Unit(benchmark::kMicrosecond);

void BM_DecodeMp3Resampled(benchmark::State& state) {
  const std::string path = kFixtures + "/tone880_mono22k.mp3";
  for (auto _ : state) {
    kit::detail::DecodedSound d = kit::detail::DecodeSoundFile(path);
    if (!d.ok) state.SkipWithError("fixture missing");
    benchmark::DoNotOptimize(d.samples.data());
  }
}
BENCHMARK(BM_DecodeMp3Resampled)->Unit(benchmark::kMicrosecond);

// One 1024-frame audio callback with `range(0)` looping voices (the match scene can
// have music, a warning, a whistle and a few more at once).
void BM_MixAudio1024Frames(benchmark::State& state) {
  kit::headless::Harness harness;  // a virtual clock for the sound calls
  kit::detail::StartSoundSystem(true, harness.Clock());
  const int handles = static_cast<int>(state.range(0));
  std::vector<int> loaded;
  for (int i = 0; i < handles; ++i) {
    int h = kit::LoadSound((kFixtures + "/tone440_stereo.wav").c_str(), 3);
    kit::PlaySound(h, kit::PlayMode::kLoop);
    loaded.push_back(h);
  }
  std::vector<std::int16_t> out(2048);
  for (auto _ : state) {
    kit::detail::MixAudio(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  kit::detail::ShutdownSoundSystem();
}
BENCHMARK(BM_MixAudio1024Frames)->Arg(1)->Arg(8);

// The clock code calls this on every sleep, present and message pump.
void BM_AdvanceSilentMixer(benchmark::State& state) {
  kit::headless::Harness harness;
  kit::detail::StartSoundSystem(false, harness.Clock());
  for (int i = 0; i < 8; ++i) {
    kit::PlaySound(kit::LoadSound((kFixtures + "/tone440_stereo.wav").c_str(), 3),
                   kit::PlayMode::kLoop);
  }
  std::uint32_t now = harness.Clock();
  for (auto _ : state) {
    now += 16;
    kit::detail::AdvanceSilentMixer(now);
  }
  kit::detail::ShutdownSoundSystem();
}
BENCHMARK(BM_AdvanceSilentMixer);

}  // namespace
