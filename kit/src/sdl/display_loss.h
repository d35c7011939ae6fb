// Inside the kit: the end of the process when its display goes away (the X server
// ends, the desktop session is logged out).
//
// Xlib's own reaction is to call exit() from wherever it noticed: the process's
// destructors then run while the audio callback and the music's reading thread still
// use what they free, or, on the way out, something waits for ever on the connection
// that is gone. Instead the process ends at once: `stopSound` runs (the audio device
// and the kit's threads stop), one line goes to standard error, and the exit code is 1.
#pragma once

namespace kit::detail {

// Called once the video driver is up; `videoDriver` is SDL's name for it. Drivers
// without such an exit of their own are left as they are.
void EndProcessWhenDisplayIsLost(const char* videoDriver, void (*stopSound)());

}  // namespace kit::detail
