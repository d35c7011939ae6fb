// The kit's sound: decoding at load time, loading a long track, one audio callback's
// worth of mixing, and the silent mixer's catch-up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/sound.h"
#include "sound/sound_system.h"

namespace {

// Named by the build: __FILE__ is relative where the release builds map the source
// folder away.
const std::string kFixtures = QUILLMOOR_TEST_DATA;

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

// An ordinary 10-minute MP3 (128 kbit/s, with the encoder's length tag), made once per
// run with lame from a slowly sweeping tone and removed at exit. Empty when lame failed.
struct TemporaryFile {
  std::string path;
  ~TemporaryFile() {
    if (!path.empty()) std::filesystem::remove(path);
  }
};

std::string EncodeTenMinuteMp3(const std::string& out) {
  const std::string command =
      "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m j -b 128 - '" + out +
      "' 2>/dev/null";
  std::FILE* lame = ::popen(command.c_str(), "w");
  if (lame == nullptr) return std::string();
  std::vector<std::int16_t> block(2 * 4410);
  double phase = 0;
  for (int b = 0; b < 10 * 60 * 10; ++b) {
    for (std::size_t i = 0; i < block.size() / 2; ++i) {
      phase += 2 * 3.14159265358979 * (220.0 + (b % 600)) / 44100.0;
      block[2 * i] = block[2 * i + 1] = static_cast<std::int16_t>(8000 * std::sin(phase));
    }
    std::fwrite(block.data(), sizeof block[0], block.size(), lame);
  }
  return ::pclose(lame) == 0 ? out : std::string();
}

const std::string& TenMinuteMp3() {
  static const TemporaryFile file{
      EncodeTenMinuteMp3((std::filesystem::temp_directory_path() /
                          ("kit_sound_bench_" + std::to_string(::getpid()) + ".mp3"))
                             .string())};
  return file.path;
}

// What the match screen pays for the operator's music: LoadSound on a long track.
void BM_LoadTenMinuteMp3AsMusic(benchmark::State& state) {
  const std::string& path = TenMinuteMp3();
  if (path.empty()) {
    state.SkipWithError("lame could not make the 10-minute MP3");
    return;
  }
  kit::headless::Harness harness;
  kit::detail::StartSoundSystem(true, harness.Clock());
  std::int64_t decodedBytes = 0;
  for (auto _ : state) {
    const int handle = kit::LoadSound(path.c_str(), 3);
    if (handle < 0) state.SkipWithError("the MP3 did not load");
    decodedBytes = kit::detail::DecodedSoundBytes();
    kit::DeleteSound(handle);
  }
  state.counters["decoded_KiB"] = static_cast<double>(decodedBytes) / 1024;
  kit::detail::ShutdownSoundSystem();
}
BENCHMARK(BM_LoadTenMinuteMp3AsMusic)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
