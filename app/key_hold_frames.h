// Per-key hold counters: how many consecutive frames each key has been down.
#pragma once

#include <cstdint>

// Indexed by the kit's key code (the DirectInput scan code). The first frame of a
// press reads 1; a released key reads 0. Never capped.
extern std::int32_t KeyHoldFrames[256];

// Reads all 256 keys from the kit and counts on (down) or clears (up) each entry.
void RefreshKeyHoldFrames();
