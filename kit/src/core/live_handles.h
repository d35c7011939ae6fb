// Inside the kit: how many handles of each kind are alive, for leak checks in tests and
// long runs (read-only), and hooks that let a test bring a kind's count near its wrap.
#pragma once

namespace kit::detail {

int LiveImageCount();       // images and off-screen surfaces
int LiveFontHandleCount();  // font handles (not registered font files)
int LiveTextFieldCount();
// Sounds: LoadedSoundCount() in sound_system.h.

// The next handle to try for each kind (images: canvas.h; sounds: sound_system.h).
void SetNextFontHandleForTest(int handle);
void SetNextTextFieldHandleForTest(int handle);

}  // namespace kit::detail
