// What the operator's largest files cost: the whole program's time to its first menu
// frame, and its peak memory, with the pack's 640 x 480 background and with 8K UHD
// (7680 x 4320) JPEG and PNG backgrounds; and loading a 60-minute Ogg Vorbis music
// file against the pack's MP3 music. Each run is a fresh child process, so its peak
// resident memory (the counter PeakRSS_MiB) is its own.
//
// The pictures are written once per process by stb_image_write; the Ogg file by oggenc
// (vorbis-tools), and its benchmark is skipped without it.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/quillmoor_main.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

namespace fs = std::filesystem;

// A scratch run folder: the pack's data by links, and the files measured here.
struct Inputs {
  fs::path root;
  bool haveOgg = false;

  Inputs() {
    char pattern[] = "/tmp/quillmoor-bench-operator-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    for (const char* dir : {"font", "sound"}) {
      fs::create_directory_symlink(fs::path(QUILLMOOR_PACK_DIR) / dir, root / dir);
    }
    fs::create_directory(root / "image");
    for (const auto& e : fs::directory_iterator(fs::path(QUILLMOOR_PACK_DIR) / "image")) {
      fs::create_symlink(e.path(), root / "image" / e.path().filename());
    }
    // A smooth picture with some detail, as a photograph would compress.
    constexpr int kW = 7680, kH = 4320;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kW) * kH * 3);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kW + x) * 3];
        p[0] = static_cast<unsigned char>(x * 255 / kW);
        p[1] = static_cast<unsigned char>(y * 255 / kH);
        p[2] = static_cast<unsigned char>(128 + 100 * std::sin((x + y) / 40.0));
      }
    }
    stbi_write_jpg((root / "8k.jpg").c_str(), kW, kH, 3, rgb.data(), 90);
    stbi_write_png((root / "8k.png").c_str(), kW, kH, 3, rgb.data(), kW * 3);
    // 60 minutes of a 630 Hz tone, 22050 Hz mono, at oggenc's quality 0.
    const std::string ogg = (root / "music60.ogg").string();
    const std::string cmd = "oggenc -Q -r -R 22050 -C 1 -B 16 -q 0 -o '" + ogg + "' -";
    if (FILE* enc = ::popen(cmd.c_str(), "w")) {
      std::vector<std::int16_t> second(22050);
      for (int i = 0; i < 22050; ++i) {
        second[i] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * (i % 35) / 35.0));
      }
      bool ok = true;
      for (int s = 0; s < 3600 && ok; ++s) {
        ok = std::fwrite(second.data(), 2, second.size(), enc) == second.size();
      }
      haveOgg = ::pclose(enc) == 0 && ok;
    }
  }
  ~Inputs() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Inputs& TheInputs() {
  static Inputs inputs;
  return inputs;
}

struct ChildResult {
  double seconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// Runs `work` in a child; it returns the seconds it measured (negative on failure).
template <typename Work>
ChildResult InChild(Work work) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    double result[2] = {work(), 0};
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    result[1] = usage.ru_maxrss / 1024.0;
    if (::write(fds[1], result, sizeof result) != sizeof result) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  double result[2] = {-1, 0};
  const bool got = ::read(fds[0], result, sizeof result) == sizeof result;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {result[0], result[1], got && result[0] >= 0 && WIFEXITED(status)};
}

// Seconds on the monotonic clock (<chrono> holds characters that the benchmarks' CP932
// literals cannot).
double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Runs `work` in a fresh child process each iteration: its seconds are the iteration's
// time and the child's peak memory a counter.
template <typename Work>
void TimeInChildren(benchmark::State& state, Work work) {
  double peak = 0;
  for (auto _ : state) {
    const ChildResult r = InChild(work);
    if (!r.ok) {
      state.SkipWithError("the child run failed");
      return;
    }
    state.SetIterationTime(r.seconds);
    peak = r.peakMiB;
  }
  state.counters["PeakRSS_MiB"] = peak;
}

// From the program's start to its first menu frame, with `background` as image/back.bmp.
void BM_TimeToMenu(benchmark::State& state, const char* background) {
  Inputs& in = TheInputs();
  const fs::path back = in.root / "image" / "back.bmp";
  fs::remove(back);
  const fs::path source = std::string(background) == "pack"
                              ? fs::path(QUILLMOOR_PACK_DIR) / "image" / "back.bmp"
                              : in.root / background;
  fs::create_symlink(source, back);
  TimeInChildren(state, [&in] {
    if (::chdir(in.root.c_str()) != 0) return -1.0;
    kit::headless::Harness harness;
    harness.AnswerMessageBoxes({kit::kAnswerNo});
    harness.SetPresentLimit(1);
    const double start = Now();
    double firstFrame = start;
    harness.OnPresent([&firstFrame](const kit::headless::Frame&) { firstFrame = Now(); });
    QuillmoorMain();
    return firstFrame - start;
  });
}
BENCHMARK_CAPTURE(BM_TimeToMenu, pack_640x480_bmp, "pack")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_TimeToMenu, 7680x4320_jpeg, "8k.jpg")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_TimeToMenu, 7680x4320_png, "8k.png")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// Loading a music file as the timer screen does: headers, the first 3 s decoded.
void BM_LoadMusic(benchmark::State& state, const char* music) {
  Inputs& in = TheInputs();
  const bool pack = std::string(music) == "pack";
  if (!pack && !in.haveOgg) {
    state.SkipWithError("no oggenc to make the 60-minute Ogg file");
    return;
  }
  const std::string path = pack ? (fs::path(QUILLMOOR_PACK_DIR) / "sound" / "bgm.mp3").string()
                                : (in.root / music).string();
  TimeInChildren(state, [&path] {
    kit::headless::Harness harness;
    if (kit::Start() != 0) return -1.0;
    const double start = Now();
    const int handle = kit::LoadSound(path.c_str(), 3);
    const double seconds = Now() - start;
    kit::Shutdown();
    return handle == -1 ? -1.0 : seconds;
  });
}
BENCHMARK_CAPTURE(BM_LoadMusic, pack_mp3, "pack")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_LoadMusic, ogg_60min, "music60.ogg")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace
