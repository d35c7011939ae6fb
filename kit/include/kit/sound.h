// Sounds: MP3, WAV and Ogg Vorbis files, mixed by the kit. Short sounds are decoded at
// load; long ones are read from their file while they play.
//
// Choices the kit makes:
// - The format is told by the file's first bytes ("RIFF....WAVE", an Ogg page holding a
//   Vorbis header, else MP3), not by its name. Paths are found as image.h says, and a
//   file that cannot be used is named on standard error (file_report.h).
// - Loading reads a file's headers and decodes its first 3 seconds (the head). A sound
//   no longer than that is held whole; a longer one keeps only the head in memory and
//   is read ahead from its file, in blocks of 4096 frames, by a thread of the kit, into
//   a ring of about 1.5 s per voice. So one sound holds at most the head plus one ring
//   per voice, whatever its length; the audio callback only copies from the head and
//   the rings (no file reading, decoding or allocation).
// - Every voice of a long sound has its own read-ahead at its own position; playing
//   from the top starts at once in the head while the read-ahead fills from the head's
//   end. A loop goes on from the head's end after the file's end, so it has no gap.
//   Continuing past the head seeks in the file (mpg123's sample-exact seek, stb_vorbis'
//   seek, or the WAV byte offset); until its first frames are read the voice is silent and keeps
//   its place, a matter of milliseconds.
// - A long sound's read-ahead opens its file again by its path: if the file has gone
//   or been cut since it was loaded, the sound ends where the frames end.
// - A WAV whose data chunk claims more than its file holds is taken at the file's size.
//   An MP3's length is what its header tells (or mpg123's estimate from the file size),
//   at most what the file could hold at 8 kbit/s; once a voice reaches the real end of
//   the file, that end is the length. A file is never read whole before it has proved
//   to be a sound, and ID3v2 tags are skipped unread.
// - Sound handles count up from 1 and are not reused until the count wraps past INT_MAX
//   (back to 1, skipping handles in use), so a stale or zero-initialised handle never
//   reaches another sound.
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
//   moves nothing. Nothing is read ahead then, and a long MP3 ends at the length its
//   header tells.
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
