// Sounds: decoded at load time (MP3, WAV), mixed by the kit.
//
// Choices the kit makes:
// - Sound handles count up from 1 and are never reused, so a stale or zero-initialised
//   handle never reaches another sound.
// - Playing from the top starts a new voice at 0; when all of a handle's voices are
//   busy the oldest one is restarted instead.
// - Playing "continuing" resumes from where the handle was last stopped (with several
//   voices, where its newest voice stood). A sound never stopped, or one that last
//   ended by itself, continues from 0. If the handle is already playing, continuing
//   starts nothing new (and kToEnd then does not wait).
// - kToEnd waits while processing window messages; it returns early when the program
//   must end (or the kit is not started), and gives up after the sound's length plus
//   two seconds of clock time if the mixer stalls.
// - PlaySoundFile's voices have no handle: the log shows them with handle -1.
// - Without an audio device the voices move on with the clock: the kit's clock code
//   calls AdvanceSilentMixer, and every call here that depends on positions catches up
//   first. A clock step of 2^31 ms or more is taken as the clock going backwards and
//   moves nothing.
// - ShutdownSoundSystem releases everything without logging each release.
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
