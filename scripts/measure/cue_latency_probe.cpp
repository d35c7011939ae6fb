// The real program with timing probes, for scripts/measure/cue_latency.sh. Linked with
// --wrap for SDL_OpenAudioDevice, SDL_PauseAudioDevice, SDL_CreateRenderer,
// SDL_RenderPresent, kit::LoadSound and kit::PlaySound, it records when each sound is
// asked to play, when each picture reaches the window, when the device is paused or
// resumed and when each audio buffer is mixed (with its loudest sample), and writes them
// to the file
// named by PROBE_LOG at exit. PROBE_SAMPLES, when set, replaces the device buffer size
// the kit asks for, so that other sizes can be measured without rebuilding the kit.
#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_records.h"
#include "app/quillmoor_main.h"
#include "kit/sound.h"

namespace {

double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Main-thread events: loads, plays and presents.
struct Event {
  double t;        // when the call returned (a present: when it returned)
  double tCalled;  // when the call was made
  char kind;       // 'L' load, 'P' play, 'F' picture presented, 'D' device paused (mode 1)
                   // or resumed (mode 0)
  int handle;
  int mode;
  std::string path;
};
std::vector<Event>* events = nullptr;

// Audio-thread records, written without locks into a fixed array.
struct Mix {
  double start, end;
  int frames;
  int peak;
};
constexpr int kMaxMixes = 1 << 17;
Mix* mixes = nullptr;
std::atomic<int> mixCount{0};

SDL_AudioCallback kitCallback = nullptr;
SDL_AudioSpec obtainedAudio{};
std::string driverName = "none";
std::string rendererName = "none";

void ProbeCallback(void* userdata, Uint8* stream, int len) {
  const double start = NowSeconds();
  kitCallback(userdata, stream, len);
  const double end = NowSeconds();
  const auto* samples = reinterpret_cast<const Sint16*>(stream);
  int peak = 0;
  for (int i = 0; i < len / 2; ++i) {
    const int v = samples[i] < 0 ? -samples[i] : samples[i];
    if (v > peak) peak = v;
  }
  const int n = mixCount.load(std::memory_order_relaxed);
  if (n < kMaxMixes) {
    mixes[n] = Mix{start, end, len / 4, peak};
    mixCount.store(n + 1, std::memory_order_release);
  }
}

void WriteLog() {
  const char* path = std::getenv("PROBE_LOG");
  if (path == nullptr) return;
  FILE* f = std::fopen(path, "w");
  if (f == nullptr) return;
  std::fprintf(f, "device %d %d %d %s %s\n", obtainedAudio.freq, obtainedAudio.samples,
               obtainedAudio.channels, driverName.c_str(), rendererName.c_str());
  for (const Event& e : *events) {
    std::fprintf(f, "%c %.6f %.6f %d %d %s\n", e.kind, e.tCalled, e.t, e.handle, e.mode,
                 e.path.empty() ? "-" : e.path.c_str());
  }
  const int n = mixCount.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) {
    std::fprintf(f, "M %.6f %.6f %d %d\n", mixes[i].start, mixes[i].end, mixes[i].frames,
                 mixes[i].peak);
  }
  std::fclose(f);
}

}  // namespace

extern "C" {
SDL_AudioDeviceID __real_SDL_OpenAudioDevice(const char* device, int iscapture,
                                             const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                             int allowed_changes);
SDL_AudioDeviceID __wrap_SDL_OpenAudioDevice(const char* device, int iscapture,
                                             const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                             int allowed_changes) {
  SDL_AudioSpec want = *desired;
  if (const char* samples = std::getenv("PROBE_SAMPLES")) {
    want.samples = static_cast<Uint16>(std::atoi(samples));
  }
  kitCallback = want.callback;
  want.callback = ProbeCallback;
  const SDL_AudioDeviceID id =
      __real_SDL_OpenAudioDevice(device, iscapture, &want, &obtainedAudio, allowed_changes);
  if (obtained != nullptr) *obtained = obtainedAudio;
  if (const char* name = SDL_GetCurrentAudioDriver()) driverName = name;
  return id;
}

void __real_SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause_on);
void __wrap_SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause_on) {
  const double called = NowSeconds();
  __real_SDL_PauseAudioDevice(device, pause_on);
  events->push_back(Event{NowSeconds(), called, 'D', -1, pause_on, {}});
}

SDL_Renderer* __real_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags);
SDL_Renderer* __wrap_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  SDL_Renderer* renderer = __real_SDL_CreateRenderer(window, index, flags);
  SDL_RendererInfo info{};
  if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) {
    rendererName = info.name;
    if ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0) rendererName += "+vsync";
  }
  return renderer;
}

void __real_SDL_RenderPresent(SDL_Renderer* renderer);
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  const double called = NowSeconds();
  __real_SDL_RenderPresent(renderer);
  events->push_back(Event{NowSeconds(), called, 'F', -1, 0, {}});
}
}

// kit::LoadSound(const char*, int) and kit::PlaySound(int, kit::PlayMode, bool).
extern "C" int __real__ZN3kit9LoadSoundEPKci(const char* path, int voices);
extern "C" int __wrap__ZN3kit9LoadSoundEPKci(const char* path, int voices) {
  const double called = NowSeconds();
  const int handle = __real__ZN3kit9LoadSoundEPKci(path, voices);
  events->push_back(Event{NowSeconds(), called, 'L', handle, 0, path});
  return handle;
}
extern "C" void __real__ZN3kit9PlaySoundEiNS_8PlayModeEb(int handle, kit::PlayMode mode,
                                                         bool fromTop);
extern "C" void __wrap__ZN3kit9PlaySoundEiNS_8PlayModeEb(int handle, kit::PlayMode mode,
                                                         bool fromTop) {
  const double called = NowSeconds();
  __real__ZN3kit9PlaySoundEiNS_8PlayModeEb(handle, mode, fromTop);
  events->push_back(Event{NowSeconds(), called, 'P', handle, static_cast<int>(mode), {}});
}

int main() {
  events = new std::vector<Event>();
  events->reserve(1 << 14);
  mixes = new Mix[kMaxMixes];
  const int rc = QuillmoorMain();
  ReleaseProgramWideRecords();
  WriteLog();
  return rc;
}
