// The record of sound actions that the mixer keeps while a test asks for it (see
// kit/headless.h): what was done to which sound, at which clock reading.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

enum class SoundAction { kLoad, kLoadFailed, kPlay, kStop, kRelease, kFinished };

struct SoundEvent {
  std::uint32_t timeMs;  // 32-bit clock count
  SoundAction action;
  int handle;
  std::string path;     // as given by the program (CP932 bytes)
  int mode = 0;         // for kPlay: 0 background, 1 loop, 2 to end
  bool fromTop = true;  // for kPlay
  std::string Describe() const;
};

}  // namespace kit
