// Inside the kit: whether the system's sound server has an output to play into, asked
// before SDL's drivers are given the chance to meet a server without one.
#pragma once

namespace kit::detail {

// True only when a sound server answers and says it has no output at all (its default
// output is none): opening an audio device then can only fail, and SDL 2.26's
// PulseAudio driver even crashes while it starts. False when there is one, when no
// server answers, or where the system has no such server (Windows).
bool SoundServerLacksOutput();

}  // namespace kit::detail
