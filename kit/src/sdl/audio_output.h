// The audio device the mixer plays into: opened on the system's default output, let go
// while nothing plays, and opened again when its output goes away and comes back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "sdl/audio_device_closer.h"

namespace kit::detail {

// On the program's thread only.
//
// The device's rest: once the last voice has ended the device is closed (on the
// closer's thread) and the next voice opens one again, which takes a few milliseconds.
// A paused SDL 2 device would go on writing silence at the buffer rate, and each voice
// would start behind a buffer of it; holding the device's lock to stop that thread, as
// this kit once did, starves SDL's own threads that need the lock (PipeWire's stream
// thread, which then never lets the device close). No SDL device lock is ever held
// across frames. Only a driver whose output is a recording (SDL's disk driver) is
// paused instead, so that its silence stays in the recording's timeline.
class AudioOutput {
 public:
  // Starts SDL's audio and opens the default output; without one, says so in a line on
  // standard error and keeps trying (Poll). `nameUtf8`: how the sound server's mixer
  // lists the program (its window title). The mixer (the sound system) must be started
  // already or be started next with HasDevice().
  void Open(std::uint32_t nowMs, const std::string& nameUtf8);
  // Closes the device and SDL's audio: the mixer's callback no longer runs.
  void Close();
  bool HasDevice() const { return device_ != 0; }

  // Once a frame, with the events SDL has for it: an output that went away is closed
  // and the mixer goes on with the clock; while there is none, the default output is
  // tried again with a short back-off. One line on standard error each time the output
  // is lost and each time it is there again.
  void OnEvent(const SDL_Event& e, std::uint32_t nowMs);
  void Poll(std::uint32_t nowMs);

  // For the exit when the display is lost: stops the callback at once.
  static void CloseForExit();

 private:
  enum class Why { kStart, kLost };
  bool TryOpen(std::uint32_t nowMs, const char** reason);
  void Rest(bool rest, std::uint32_t nowMs);
  void Lose(std::uint32_t nowMs);
  void StartRetrying(Why why, std::uint32_t nowMs);
  void ScheduleRetry(std::uint32_t nowMs);
  void StopSdlAudio();

  SDL_AudioDeviceID device_ = 0;
  bool sdlAudioUp_ = false;
  bool records_ = false;  // the driver's output is a recording: paused, never closed
  bool resting_ = false;  // closed until the next voice
  bool waiting_ = false;  // no device could be opened: retrying
  Why why_ = Why::kStart;
  std::uint32_t nextTryMs_ = 0;
  std::uint32_t backoffMs_ = 0;
  AudioDeviceCloser closer_;
};

}  // namespace kit::detail
