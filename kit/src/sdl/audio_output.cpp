#include "sdl/audio_output.h"

#include <algorithm>
#include <cstdio>

#include "core/program_name.h"
#include "kit/clock.h"
#include "sound/audio_driver_messages.h"
#include "sound/sound_server_output.h"
#include "sound/sound_system.h"

namespace kit::detail {
namespace {

// The first retry comes soon (an output re-seated at once), later ones once a second:
// an output that is back is heard within about a second, and a machine without one
// pays one try a second.
constexpr std::uint32_t kFirstRetryMs = 100;
constexpr std::uint32_t kLongestRetryMs = 1000;

void AudioCallback(void*, Uint8* stream, int len) {
  MixAudio(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

// The open device, for the exit when the display is lost; the output the mixer's rest
// reaches.
SDL_AudioDeviceID gOpenDevice = 0;
AudioOutput* gOutput = nullptr;

// Whether SDL would try its PulseAudio driver first: when no driver is named, or the
// first one named is it. Its start meets a server without an output badly.
bool PulseAudioFirst() {
  const char* named = SDL_getenv("SDL_AUDIODRIVER");
  if (named == nullptr || *named == 0) return true;
  return SDL_strncasecmp(named, "pulseaudio", 10) == 0 && (named[10] == 0 || named[10] == ',');
}

bool Elapsed(std::uint32_t nowMs, std::uint32_t atMs) {
  return static_cast<std::int32_t>(nowMs - atMs) >= 0;  // wrap-safe
}

}  // namespace

void AudioOutput::Open(std::uint32_t nowMs, const std::string& nameUtf8) {
  QuietenAudioDriverMessages();
  // Named as the window is, rather than "SDL Application" and "Audio Stream"; a name
  // given in the environment stays.
  if (!nameUtf8.empty()) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, nameUtf8.c_str(), SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, nameUtf8.c_str(), SDL_HINT_DEFAULT);
  }
  gOutput = this;
  resting_ = false;
  // The mixer says when it needs the device and when it may rest (from the program's
  // thread, outside its own lock). It counts the device as running when given one.
  SetAudioDevicePause([](bool pause) {
    if (gOutput != nullptr) gOutput->Rest(pause, TimerMs());
  });
  const char* reason = nullptr;
  if (TryOpen(nowMs, &reason)) return;
  std::fprintf(stderr, "%s: no audio device: running silently (%s)\n", ProgramName(), reason);
  StartRetrying(Why::kStart, nowMs);
}

bool AudioOutput::TryOpen(std::uint32_t nowMs, const char** reason) {
  if (!sdlAudioUp_) {
    // SDL 2.26's PulseAudio driver crashes as it starts on a server without an output.
    if (PulseAudioFirst() && SoundServerLacksOutput()) {
      *reason = "the sound server has no output";
      return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *reason = SDL_GetError();
      return false;
    }
    sdlAudioUp_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    records_ = driver != nullptr && SDL_strcasecmp(driver, "disk") == 0;
  }
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = AudioCallback;
  // The system's default output, whichever it is now.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    *reason = SDL_GetError();
    // Started again for the next try: a driver's state after a failure is its own.
    StopSdlAudio();
    return false;
  }
  gOpenDevice = device_;
  SwitchMixerOutput(true, nowMs);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Rest(bool rest, std::uint32_t nowMs) {
  if (records_) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, rest ? 1 : 0);
    return;
  }
  if (rest) {
    if (device_ == 0) return;
    // The callback stops at once; the closer lets the device go.
    SDL_PauseAudioDevice(device_, 1);
    SwitchMixerOutput(false, nowMs);
    closer_.Close(device_);
    device_ = 0;
    gOpenDevice = 0;
    resting_ = true;
    return;
  }
  if (device_ != 0 || !resting_) return;  // playing, or waiting for an output
  resting_ = false;
  const char* reason = nullptr;
  if (TryOpen(nowMs, &reason)) return;
  // The output went while the device rested.
  std::fprintf(stderr, "%s: the audio device was lost: running silently until it is back\n",
               ProgramName());
  StartRetrying(Why::kLost, nowMs);
}

void AudioOutput::Close() {
  SetAudioDevicePause(nullptr);
  gOutput = nullptr;
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  gOpenDevice = 0;
  StopSdlAudio();
  resting_ = false;
  waiting_ = false;
}

void AudioOutput::StopSdlAudio() {
  closer_.Finish();
  if (sdlAudioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdlAudioUp_ = false;
}

void AudioOutput::Lose(std::uint32_t nowMs) {
  // The callback stops with the close; the voices go on from where it left them.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  gOpenDevice = 0;
  SwitchMixerOutput(false, nowMs);
  // SDL's audio is started afresh for the next device: its driver may keep watching a
  // server that now has no output (SDL 2.26's PulseAudio driver crashes on that).
  StopSdlAudio();
  std::fprintf(stderr, "%s: the audio device was lost: running silently until it is back\n",
               ProgramName());
  StartRetrying(Why::kLost, nowMs);
}

void AudioOutput::StartRetrying(Why why, std::uint32_t nowMs) {
  why_ = why;
  waiting_ = true;
  backoffMs_ = 0;
  ScheduleRetry(nowMs);
}

void AudioOutput::ScheduleRetry(std::uint32_t nowMs) {
  backoffMs_ = backoffMs_ == 0 ? kFirstRetryMs : std::min(backoffMs_ * 2, kLongestRetryMs);
  nextTryMs_ = nowMs + backoffMs_;
}

void AudioOutput::OnEvent(const SDL_Event& e, std::uint32_t nowMs) {
  if (e.type != SDL_AUDIODEVICEREMOVED || e.adevice.iscapture != 0) return;
  if (device_ != 0 && e.adevice.which == device_) Lose(nowMs);
}

void AudioOutput::Poll(std::uint32_t nowMs) {
  if (device_ != 0) {
    // A device SDL found failing (its removal event may not have been taken yet).
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) Lose(nowMs);
    return;
  }
  if (!waiting_ || !Elapsed(nowMs, nextTryMs_)) return;
  const char* reason = nullptr;
  if (!TryOpen(nowMs, &reason)) {
    ScheduleRetry(nowMs);
    return;
  }
  waiting_ = false;
  std::fprintf(stderr,
               why_ == Why::kLost ? "%s: the audio device is back: playing sound\n"
                                  : "%s: an audio device is there now: playing sound\n",
               ProgramName());
}

void AudioOutput::CloseForExit() {
  SetAudioDevicePause(nullptr);
  gOutput = nullptr;
  if (gOpenDevice != 0) SDL_CloseAudioDevice(gOpenDevice);
  gOpenDevice = 0;
}

}  // namespace kit::detail
