// Inside the kit: the mixer's hooks for the life cycle and the backends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/sound_log.h"

namespace kit::detail {

inline constexpr int kMixRate = 44100;  // stereo, signed 16-bit

// Starts the mixer. With a device, the backend's audio thread calls MixAudio; without
// one, AdvanceSilentMixer is called whenever the clock may have moved.
void StartSoundSystem(bool withDevice, std::uint32_t nowMs);
// Stops every voice and releases every sound handle.
void ShutdownSoundSystem();

// The audio device went away (`withDevice` false) or one was opened (true). Without a
// device the voices move on with the clock from `nowMs`, as with none at the start;
// with one again, each goes on from where the clock brought it, long sounds read ahead
// from there. Called on the program's thread, with the device's callback stopped or not
// yet running.
void SwitchMixerOutput(bool withDevice, std::uint32_t nowMs);

// How the mixer pauses the audio device while no voice plays, so that the device does not
// mix silence (it would only add zeros): `pause(true)` pauses, `pause(false)` resumes. The
// backend that opened a device gives it (empty when it closes the device); a device
// without one keeps running. Called on the program's thread, never with the mixer's
// lock held (the audio callback takes the device's lock, then the mixer's). The device
// counts as running when it is given.
void SetAudioDevicePause(std::function<void(bool pause)> pause);

// With a device: takes the voices the callback has finished and pauses the device when
// none is left. The kit calls it every frame; playing resumes the device by itself.
void SettleAudioDevice(std::uint32_t nowMs);
// Fills `frames` stereo frames (interleaved int16) and advances the voices. Called on
// the audio thread. It takes the mixer's own mutex, which every other call here takes
// too, and holds it only to copy and add samples: it does not allocate or free memory,
// read the clock, reach the backend or write the log. A voice that ends is marked, and
// the program's thread logs and frees it at its next sound call.
void MixAudio(std::int16_t* out, int frames);
// Advances the voices to the given clock reading with no output.
void AdvanceSilentMixer(std::uint32_t nowMs);

// A whole file decoded to 16-bit PCM at kMixRate, stereo interleaved, for tests and
// tools (the kit itself streams long sounds). ok is false when the file is missing, a
// folder, empty or undecodable (a truncated file decodes partly).
struct DecodedSound {
  bool ok = false;
  std::vector<std::int16_t> samples;  // interleaved L, R
  int Frames() const { return static_cast<int>(samples.size() / 2); }
};
DecodedSound DecodeSoundFile(const std::string& utf8Path);

// The log of sound actions, kept while a headless harness asks for it. Enabling does
// not clear it (the harness clears it); disabling stops recording and keeps it.
void EnableSoundLog(bool on);
std::vector<SoundEvent>& SoundLog();

// For tests: the frame positions of a handle's voices, oldest first (handle -1: the
// voices of PlaySoundFile), where "continuing" would resume it (-1 for an invalid
// handle), and how many handles and voices are alive.
std::vector<std::int64_t> SoundVoicePositions(int handle);
std::int64_t SoundResumePosition(int handle);
// For tests: the length in frames the kit takes a handle's sound to have now (-1 for an
// invalid handle).
std::int64_t SoundLengthFrames(int handle);
int LoadedSoundCount();
// For tests: the next sound handle to try, to bring the count near its wrap.
void SetNextSoundHandleForTest(int handle);
int PlayingVoiceCount();
// For tests and benchmarks: bytes of decoded sound held in memory (heads of loaded
// sounds and the read-ahead rings of streams), and a wait until every playing stream
// is read ahead as far as it goes (false if that takes longer than `timeoutMs`).
std::int64_t DecodedSoundBytes();
bool WaitForSoundStreams(int timeoutMs);
// For tests: while held, nothing is read ahead.
void HoldSoundStreams(bool hold);

}  // namespace kit::detail
