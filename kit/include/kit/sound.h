// Sounds: decoded at load time (MP3, WAV), mixed by the kit.
#pragma once

namespace kit {

enum class PlayMode {
  kBackground,  // start and return at once, play once
  kLoop,        // start and return at once, loop until stopped
  kToEnd,       // play once; the call returns when it has finished, processing
                // window messages meanwhile
};

// Loads a sound with up to `voices` overlapping play buffers (at least 1).
// -1 when missing, a folder, empty or undecodable.
int LoadSound(const char* path, int voices = 3);
// Plays from the top, or continuing from where the handle was last stopped.
void PlaySound(int handle, PlayMode mode, bool fromTop = true);
void StopSound(int handle);
bool IsSoundPlaying(int handle);
void DeleteSound(int handle);
// Loads a file, plays it once and forgets it when it ends. Returns 0, -1 on failure.
int PlaySoundFile(const char* path, PlayMode mode);

}  // namespace kit
