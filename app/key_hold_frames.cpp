/*
 * Turns the kit's key snapshot into running counts; a second call within one frame would count
 * that frame twice.
 */
#include "app/key_hold_frames.h"

#include "kit/input.h"

std::int32_t KeyHoldFrames[256] = {};

void RefreshKeyHoldFrames() {
  std::uint8_t states[256];
  kit::GetKeyStates(states);
  for (int k = 0; k < 256; ++k) {
    if (states[k] != 0) {
      ++KeyHoldFrames[k];
    } else {
      KeyHoldFrames[k] = 0;
    }
  }
}
