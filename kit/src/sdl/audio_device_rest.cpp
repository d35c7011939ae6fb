/*
 * Switches one attached audio device between rest and running, with held_ recording whether a lock
 * must be given back.
 */
#include "sdl/audio_device_rest.h"

namespace kit::detail {

void AudioDeviceRest::Attach(SDL_AudioDeviceID device, bool hold) {
  // Unlocks the previous device while its id is still known.
  Release();
  device_ = device;
  hold_ = hold;
  resting_ = false;
}

void AudioDeviceRest::Rest(bool rest) {
  // Repeated calls stop here, so one unlock always matches one lock.
  if (device_ == 0 || rest == resting_) return;
  resting_ = rest;
  if (rest) {
    SDL_PauseAudioDevice(device_, 1);
    if (hold_) {
      SDL_LockAudioDevice(device_);
      held_ = true;
    }
  } else {
    if (held_) SDL_UnlockAudioDevice(device_);
    held_ = false;
    SDL_PauseAudioDevice(device_, 0);
  }
}

void AudioDeviceRest::Release() {
  if (held_) SDL_UnlockAudioDevice(device_);
  held_ = false;
  resting_ = false;
  device_ = 0;
}

bool AudioDriverRecords(const char* driver) {
  return driver != nullptr && SDL_strcasecmp(driver, "disk") == 0;
}

}  // namespace kit::detail
