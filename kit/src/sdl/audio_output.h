// The audio device the mixer plays into: opened on the system's default output, rested
// while nothing plays, and opened again when its output goes away and comes back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace kit::detail {

// On the program's thread only. The device's rest is a plain pause: SDL's thread then
// writes silence itself without calling the mixer, and the output stays open (an HDMI
// output that stopped getting samples may swallow the start of the next sound). No SDL
// device lock is ever held across frames: SDL's own threads need it, some (PipeWire's)
// while the device closes.
class AudioOutput {
 public:
  // Starts SDL's audio and opens the default output; without one, says so in a line on
  // standard error and keeps trying (Poll). The mixer (the sound system) must be started
  // already or be started next with HasDevice().
  // `nameUtf8`: how the sound server's mixer lists the program (its window title).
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
  void Lose(std::uint32_t nowMs);
  void ScheduleRetry(std::uint32_t nowMs);

  SDL_AudioDeviceID device_ = 0;
  bool sdlAudioUp_ = false;
  bool waiting_ = false;  // no device: retrying
  Why why_ = Why::kStart;
  std::uint32_t nextTryMs_ = 0;
  std::uint32_t backoffMs_ = 0;
};

}  // namespace kit::detail
