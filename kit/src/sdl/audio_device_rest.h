// The audio device at rest while no voice plays.
#pragma once

#include <SDL.h>

namespace kit::detail {

// Pausing an SDL 2 device only makes its thread write the silence itself: it still wakes
// at the buffer rate (about 43 times a second), on the menu and in a paused match, which
// is most of the time the program is open. Holding the device's lock as well stops that
// thread where it takes the lock, until a voice starts: the system plays out what it was
// given and then simply has nothing more (silence). Letting go wakes the thread at once,
// so a voice starts no later than from a paused device.
class AudioDeviceRest {
 public:
  // hold: whether resting may stop the device's thread; not for a device whose output is
  // a recording (SDL's disk driver), where the silence is part of the timeline.
  void Attach(SDL_AudioDeviceID device, bool hold);
  // On the program's thread only: the lock is the thread's own.
  void Rest(bool rest);
  // Before the device is closed: closing waits for the device's thread, which must not be
  // stopped at the lock then.
  void Release();

 private:
  SDL_AudioDeviceID device_ = 0;
  bool hold_ = false;
  bool resting_ = false;
  bool held_ = false;
};

// Whether an SDL audio driver's output is a recording rather than sound.
bool AudioDriverRecords(const char* driver);

}  // namespace kit::detail
