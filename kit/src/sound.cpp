// Sound handles, voices and the mixer.
//
// The choices this file makes are listed in kit/sound.h.
#include "kit/sound.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "encoding.h"
#include "kit/clock.h"
#include "kit/headless.h"
#include "kit/window.h"
#include "sound_system.h"

namespace kit::detail {
namespace {

using headless::SoundAction;
using headless::SoundEvent;
using Pcm = std::vector<std::int16_t>;

// A loaded sound. The samples are interleaved stereo and are shared with the voices that play
// them, so starting a voice copies no audio.
struct Sound {
  std::shared_ptr<const Pcm> pcm;
  std::string path;  // as the program gave it (CP932)
  int maxVoices = 3;
  // Where a "continuing" play starts. StopSound sets it from the newest voice, and a voice that
  // ends by itself sets it back to 0.
  std::int64_t resumeFrame = 0;
};

// One playback in progress. Its own reference to the samples keeps them alive independently of the
// Sound entry.
struct Voice {
  std::shared_ptr<const Pcm> pcm;
  int handle = -1;   // -1: a PlaySoundFile voice
  std::string path;  // for the log
  std::int64_t frame = 0;
  bool loop = false;
  std::uint64_t serial = 0;  // start order; identifies the voice
  // Two samples make a frame: 2000 values are 1000 frames.
  std::int64_t Frames() const { return static_cast<std::int64_t>(pcm->size() / 2); }
};

// All the state shared by the program's thread and the audio thread. `mu` guards every field, and
// the functions whose names end in Locked expect the caller to hold it; the mutex isn't recursive,
// so they must not take it again.
struct Mixer {
  std::mutex mu;
  // Decides who moves the voices on: MixAudio when there is a device, the clock through
  // AdvanceLocked when there is none.
  bool withDevice = false;
  bool anchored = false;
  std::uint32_t lastMs = 0;
  std::uint64_t msRemainder = 0;  // frames*1000 not yet turned into a whole frame
  std::map<int, Sound> sounds;
  // Only counts up, also across a shutdown, so an old handle never comes to mean a newer sound.
  int nextHandle = 1;
  std::vector<Voice> voices;
  std::uint64_t nextSerial = 1;
  // Kept between calls and only ever grown, so that the audio thread seldom allocates.
  std::vector<std::int32_t> accumulator;
  bool logOn = false;
  std::vector<SoundEvent> log;
  std::vector<SoundEvent> pending;  // finishes noticed by MixAudio
};

Mixer& M() {
  static Mixer m;
  return m;
}

// The numbers go into the log and index kModes in SoundEvent::Describe, so the two must keep the
// same order.
int ModeNumber(PlayMode mode) {
  switch (mode) {
    case PlayMode::kBackground:
      return 0;
    case PlayMode::kLoop:
      return 1;
    case PlayMode::kToEnd:
      return 2;
  }
  return 0;
}

// Moves the audio thread's finishes into the log, or drops them when logging is off.
void FlushPendingLocked(Mixer& m) {
  if (m.pending.empty()) return;
  if (m.logOn) m.log.insert(m.log.end(), m.pending.begin(), m.pending.end());
  m.pending.clear();
}

// Waiting finishes go in first, so that they stand before the event that was logged after them.
void LogLocked(Mixer& m, std::uint32_t timeMs, SoundAction action, int handle,
               const std::string& path, int mode = 0, bool fromTop = true) {
  if (!m.logOn) return;
  FlushPendingLocked(m);
  m.log.push_back(SoundEvent{timeMs, action, handle, path, mode, fromTop});
}

// A voice that reached its end by itself: the next "continuing" starts from the top.
void NoteFinishedLocked(Mixer& m, const Voice& v) {
  if (v.handle == -1) return;
  auto it = m.sounds.find(v.handle);
  if (it != m.sounds.end()) it->second.resumeFrame = 0;
}

// Plays silently by the clock: turns the milliseconds since the last reading into frames, moves
// each voice on by that many and drops those that ended. The first reading only sets the starting
// point.
void AdvanceLocked(Mixer& m, std::uint32_t nowMs) {
  if (!m.anchored) {
    m.anchored = true;
    m.lastMs = nowMs;
    m.msRemainder = 0;
    return;
  }
  // From 0xFFFFFFF0 to 0x10, for example, this gives 32 ms.
  const std::uint32_t elapsed = nowMs - m.lastMs;  // wrap-safe
  if (elapsed == 0) return;
  const std::uint32_t startMs = m.lastMs;
  m.lastMs = nowMs;
  if (elapsed >= 0x80000000u) return;  // the clock went backwards: re-anchor only
  const std::uint64_t remainderBefore = m.msRemainder;
  // Dividing by 1000 alone would lose part of a frame on each call and let voices fall behind. A
  // scaled value of 10400 gives 10 frames and carries 400 into the next call.
  const std::uint64_t scaled = static_cast<std::uint64_t>(elapsed) * kMixRate + remainderBefore;
  const auto frames = static_cast<std::int64_t>(scaled / 1000);
  m.msRemainder = scaled % 1000;
  if (frames == 0) return;
  // Survivors are moved down over the finished voices in one pass, keeping their order; the
  // leftover tail is erased at the end.
  auto keep = m.voices.begin();
  for (auto it = m.voices.begin(); it != m.voices.end(); ++it) {
    Voice& v = *it;
    const std::int64_t length = v.Frames();
    if (v.loop) {
      // May pass the end several times in one step: from frame 90 of 100, 250 more frames lead to
      // 340, which is frame 40.
      v.frame = (v.frame + frames) % length;
    } else if (v.frame + frames < length) {
      v.frame += frames;
    } else {
      // The first clock reading at which the frame count reached the end.
      const std::uint64_t need =
          static_cast<std::uint64_t>(length - v.frame) * 1000 - remainderBefore;
      // Rounded up, as the reading before would fall short. At 8000 frames a second, say, 100
      // frames left and a remainder of 400 need 99600, or 12.45 ms: after 12 ms 96 frames have
      // passed, after 13 ms 104. It uses the remainder from before this step, because msRemainder
      // has already moved on.
      const auto endMs = static_cast<std::uint32_t>(startMs + (need + kMixRate - 1) / kMixRate);
      NoteFinishedLocked(m, v);
      LogLocked(m, endMs, SoundAction::kFinished, v.handle, v.path);
      continue;
    }
    if (keep != it) *keep = std::move(v);
    ++keep;
  }
  m.voices.erase(keep, m.voices.end());
}

// Called before voices are inspected or changed, so that ones which have run out by now are gone.
// With a device this must do nothing, or the voices would advance twice.
void CatchUpLocked(Mixer& m, std::uint32_t nowMs) {
  if (!m.withDevice) AdvanceLocked(m, nowMs);
}

// The pointer leads into the map, so use it only while the lock is held.
Sound* FindLocked(Mixer& m, int handle) {
  auto it = m.sounds.find(handle);
  return it == m.sounds.end() ? nullptr : &it->second;
}

// Goes by serial because several voices can share a handle, and PlaySoundFile voices all have -1.
bool VoiceAlive(std::uint64_t serial) {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  CatchUpLocked(m, now);
  return std::any_of(m.voices.begin(), m.voices.end(),
                     [&](const Voice& v) { return v.serial == serial; });
}

// Blocks while the voice plays, keeping the window alive. Bounded by the sound's
// length so that a stalled mixer cannot hang the program.
void WaitForVoice(std::uint64_t serial, std::int64_t framesLeft) {
  const std::uint32_t start = kit::TimerMs();
  // A sound with 3 * kMixRate frames left may take 3000 + 2000 = 5000 ms.
  const std::int64_t limitMs = framesLeft * 1000 / kMixRate + 2000;
  while (VoiceAlive(serial)) {
    // Leaving early ends only the wait; the voice plays on. The lock is held just inside
    // VoiceAlive, so the audio thread can mix between the checks.
    if (kit::ProcessMessages() != 0) return;
    kit::SleepMs(5);
    if (static_cast<std::int64_t>(kit::TimerMs() - start) > limitMs) return;
  }
}

}  // namespace

// Counting starts at nowMs, so time that passed before the start doesn't move any voice.
void StartSoundSystem(bool withDevice, std::uint32_t nowMs) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  m.withDevice = withDevice;
  m.anchored = true;
  m.lastMs = nowMs;
  m.msRemainder = 0;
}

void ShutdownSoundSystem() {
  std::map<int, Sound> sounds;
  std::vector<Voice> voices;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    sounds.swap(m.sounds);
    voices.swap(m.voices);
    m.withDevice = false;
    m.anchored = false;
    FlushPendingLocked(m);
  }
  // The decoded data is freed here, outside the lock the audio thread waits on.
}

// Fills `out` with `frames` stereo frames, so it needs room for twice that many samples. With no
// voices it writes silence.
void MixAudio(std::int16_t* out, int frames) {
  if (out == nullptr || frames <= 0) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  const auto n = static_cast<std::size_t>(frames) * 2;
  if (m.accumulator.size() < n) m.accumulator.resize(n);
  std::int32_t* acc = m.accumulator.data();
  std::fill(acc, acc + n, 0);
  bool anyFinished = false;
  for (Voice& v : m.voices) {
    const std::int64_t length = v.Frames();
    const std::int16_t* src = v.pcm->data();
    std::int64_t written = 0;
    // A looping voice shorter than the buffer goes round more than once: from frame 90 of 100, a
    // 250-frame buffer takes 10, 100, 100 and 40 frames and leaves it at frame 40. Any other voice
    // stops at its end, and the rest of its share stays silent.
    while (written < frames) {
      const std::int64_t count = std::min<std::int64_t>(frames - written, length - v.frame);
      const std::int16_t* s = src + v.frame * 2;
      std::int32_t* d = acc + written * 2;
      for (std::int64_t i = 0; i < count * 2; ++i) d[i] += s[i];
      written += count;
      v.frame += count;
      if (v.frame >= length) {
        if (!v.loop) break;
        v.frame = 0;
      }
    }
    // A looping voice was set back to 0 at its end, so only voices that really ended count here.
    anyFinished = anyFinished || v.frame >= length;
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Voices are summed in 32 bits and limited once at the end: two samples of 30000 make 60000
    // and come out as 32767.
    out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(acc[i], -32768, 32767));
  }
  if (!anyFinished) return;
  // The log is read on the program's thread: finishes wait in `pending` until then.
  const std::uint32_t now = m.logOn ? kit::TimerMs() : 0;
  auto keep = m.voices.begin();
  for (auto it = m.voices.begin(); it != m.voices.end(); ++it) {
    if (it->frame >= it->Frames()) {
      NoteFinishedLocked(m, *it);
      if (m.logOn)
        m.pending.push_back(SoundEvent{now, SoundAction::kFinished, it->handle, it->path});
      continue;
    }
    if (keep != it) *keep = std::move(*it);
    ++keep;
  }
  m.voices.erase(keep, m.voices.end());
}

void AdvanceSilentMixer(std::uint32_t nowMs) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  CatchUpLocked(m, nowMs);
}

// Flushing under the old setting keeps finishes noticed before logging is switched off.
void EnableSoundLog(bool on) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  FlushPendingLocked(m);
  m.logOn = on;
}

// The reference is used after the lock is released. That works because the audio thread writes to
// `pending` and not to the log itself.
std::vector<SoundEvent>& SoundLog() {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  FlushPendingLocked(m);
  return m.log;
}

std::vector<std::int64_t> SoundVoicePositions(int handle) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  std::vector<const Voice*> mine;
  for (const Voice& v : m.voices) {
    if (v.handle == handle) mine.push_back(&v);
  }
  // The order in the vector isn't the start order, since PlaySound puts a new voice in the place
  // of the oldest one.
  std::sort(mine.begin(), mine.end(), [](auto a, auto b) { return a->serial < b->serial; });
  std::vector<std::int64_t> out;
  for (const Voice* v : mine) out.push_back(v->frame);
  return out;
}

// Gives -1 for an unknown handle.
std::int64_t SoundResumePosition(int handle) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  const Sound* s = FindLocked(m, handle);
  return s ? s->resumeFrame : -1;
}

int LoadedSoundCount() {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  return static_cast<int>(m.sounds.size());
}

int PlayingVoiceCount() {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  return static_cast<int>(m.voices.size());
}

}  // namespace kit::detail

namespace kit {

using detail::M;
using detail::Mixer;
using headless::SoundAction;

// Decoding happens before the lock is taken, as it would otherwise hold up the audio thread.
// Returns a handle from 1 up, or -1 on failure.
int LoadSound(const char* path, int voices) {
  const std::string cp932 = path ? path : "";
  detail::DecodedSound decoded;
  if (!cp932.empty()) decoded = detail::DecodeSoundFile(detail::Cp932ToUtf8(cp932));
  const std::uint32_t now = TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  if (!decoded.ok) {
    detail::LogLocked(m, now, SoundAction::kLoadFailed, -1, cp932);
    return -1;
  }
  const int handle = m.nextHandle++;
  detail::Sound& s = m.sounds[handle];
  s.pcm = std::make_shared<const detail::Pcm>(std::move(decoded.samples));
  s.path = cp932;
  // Zero or less becomes 1. PlaySound relies on this: at its limit there is then at least one
  // voice to replace.
  s.maxVoices = std::max(1, voices);
  detail::LogLocked(m, now, SoundAction::kLoad, handle, cp932);
  return handle;
}

// Starts another voice of a loaded sound. An unknown handle is ignored without a log entry.
void PlaySound(int handle, PlayMode mode, bool fromTop) {
  const std::uint32_t now = TimerMs();
  std::uint64_t serial = 0;
  std::int64_t framesLeft = 0;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    detail::CatchUpLocked(m, now);
    detail::Sound* s = detail::FindLocked(m, handle);
    if (s == nullptr) return;
    detail::LogLocked(m, now, SoundAction::kPlay, handle, s->path, detail::ModeNumber(mode),
                      fromTop);
    int busy = 0;
    auto oldest = m.voices.end();
    for (auto it = m.voices.begin(); it != m.voices.end(); ++it) {
      if (it->handle != handle) continue;
      ++busy;
      if (oldest == m.voices.end() || it->serial < oldest->serial) oldest = it;
    }
    // Continuing a sound that is already playing leaves it alone. The request has been logged by
    // then, and even kToEnd returns without waiting.
    if (!fromTop && busy > 0) return;
    const auto length = static_cast<std::int64_t>(s->pcm->size() / 2);
    std::int64_t start = fromTop ? 0 : s->resumeFrame;
    if (start < 0 || start >= length) start = 0;
    detail::Voice v;
    v.pcm = s->pcm;
    v.handle = handle;
    v.path = s->path;
    v.frame = start;
    v.loop = mode == PlayMode::kLoop;
    v.serial = m.nextSerial++;
    serial = v.serial;
    framesLeft = length - start;
    // At the limit the voice with the lowest serial gives way: with maxVoices 3 and serials 4, 6
    // and 7 playing, 4 is replaced.
    if (busy >= s->maxVoices) {
      *oldest = std::move(v);
    } else {
      m.voices.push_back(std::move(v));
    }
  }
  // Must stay outside the block above: VoiceAlive takes the same lock, and waiting with it held
  // would never end.
  if (mode == PlayMode::kToEnd) detail::WaitForVoice(serial, framesLeft);
}

// Stops every voice of the sound and remembers where the newest one was: with serial 4 at frame
// 9000 and serial 7 at 2000, a later "continuing" starts at 2000. If none is playing, the earlier
// position stays.
void StopSound(int handle) {
  const std::uint32_t now = TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  detail::CatchUpLocked(m, now);
  detail::Sound* s = detail::FindLocked(m, handle);
  if (s == nullptr) return;
  detail::LogLocked(m, now, SoundAction::kStop, handle, s->path);
  std::uint64_t newest = 0;
  for (const detail::Voice& v : m.voices) {
    if (v.handle == handle && v.serial > newest) {
      newest = v.serial;
      s->resumeFrame = v.frame;
    }
  }
  std::erase_if(m.voices, [&](const detail::Voice& v) { return v.handle == handle; });
}

bool IsSoundPlaying(int handle) {
  const std::uint32_t now = TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  detail::CatchUpLocked(m, now);
  // Voices from PlaySoundFile carry -1, which isn't a sound's handle, so asking for it gives
  // false.
  return std::any_of(m.voices.begin(), m.voices.end(),
                     [&](const detail::Voice& v) { return v.handle == handle && handle != -1; });
}

void DeleteSound(int handle) {
  const std::uint32_t now = TimerMs();
  // Declared before the lock so that it is destroyed after the unlock. If it is the last
  // reference, the samples are freed without holding up the audio thread.
  std::shared_ptr<const detail::Pcm> release;
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  detail::CatchUpLocked(m, now);
  auto it = m.sounds.find(handle);
  if (it == m.sounds.end()) return;
  detail::LogLocked(m, now, SoundAction::kRelease, handle, it->second.path);
  std::erase_if(m.voices, [&](const detail::Voice& v) { return v.handle == handle; });
  release = std::move(it->second.pcm);
  m.sounds.erase(it);
}

// Plays a file once without a handle, so the result is just 0 or -1. The voice holds the only
// reference to the samples, which go when it does.
int PlaySoundFile(const char* path, PlayMode mode) {
  const std::string cp932 = path ? path : "";
  detail::DecodedSound decoded;
  if (!cp932.empty()) decoded = detail::DecodeSoundFile(detail::Cp932ToUtf8(cp932));
  const std::uint32_t now = TimerMs();
  std::uint64_t serial = 0;
  std::int64_t frames = 0;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    detail::CatchUpLocked(m, now);
    if (!decoded.ok) {
      detail::LogLocked(m, now, SoundAction::kLoadFailed, -1, cp932);
      return -1;
    }
    detail::LogLocked(m, now, SoundAction::kPlay, -1, cp932, detail::ModeNumber(mode), true);
    detail::Voice v;
    // Taken before the samples are moved out of `decoded`.
    frames = decoded.Frames();
    v.pcm = std::make_shared<const detail::Pcm>(std::move(decoded.samples));
    v.path = cp932;
    v.loop = mode == PlayMode::kLoop;
    v.serial = m.nextSerial++;
    serial = v.serial;
    m.voices.push_back(std::move(v));
  }
  if (mode == PlayMode::kToEnd) detail::WaitForVoice(serial, frames);
  return 0;
}

}  // namespace kit

namespace kit::headless {

// A looped play from the top at 120 ms, for example, reads: 120 ms play #3 "a.wav" loop from-top.
// The action indexes kNames directly, so that table must follow the order of SoundAction.
std::string SoundEvent::Describe() const {
  static const char* const kNames[] = {"load", "load-failed", "play",
                                       "stop", "release",     "finished"};
  static const char* const kModes[] = {"background", "loop", "to-end"};
  char head[96];
  std::snprintf(head, sizeof head, "%u ms %s #%d", static_cast<unsigned>(timeMs),
                kNames[static_cast<int>(action)], handle);
  std::string line = head;
  line += " \"" + path + "\"";
  if (action == SoundAction::kPlay) {
    line += ' ';
    line += kModes[std::clamp(mode, 0, 2)];
    line += fromTop ? " from-top" : " continuing";
  }
  return line;
}

}  // namespace kit::headless
