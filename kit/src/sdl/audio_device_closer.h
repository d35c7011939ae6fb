// Closes SDL audio devices on a thread of its own.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kit::detail {

// Closing a device waits for its thread to finish the buffer it writes and for the
// driver to let the stream go: tens of milliseconds, and over a second on PulseAudio
// when its output ran ahead. The program's thread hands a paused device over and goes
// on; a device opened meanwhile is another one (SDL keeps several open at once).
class AudioDeviceCloser {
 public:
  AudioDeviceCloser() = default;
  ~AudioDeviceCloser() { Finish(); }
  AudioDeviceCloser(const AudioDeviceCloser&) = delete;
  AudioDeviceCloser& operator=(const AudioDeviceCloser&) = delete;

  void Close(SDL_AudioDeviceID device);
  // Returns once every device handed over is closed, and ends the thread (a later
  // Close starts it again): before SDL's audio is shut down.
  void Finish();

 private:
  void Run();

  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<SDL_AudioDeviceID> pending_;
  bool finishing_ = false;
  std::thread thread_;
};

}  // namespace kit::detail
