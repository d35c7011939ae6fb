// Sound handles, voices and the mixer.
//
// The choices this file makes are listed in kit/sound.h; how long sounds are read from
// their files while they play is in sound_stream.h.
#include "kit/sound.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/handle_table.h"
#include "files/encoding.h"
#include "files/file_report.h"
#include "files/path_lookup.h"
#include "kit/clock.h"
#include "kit/sound_log.h"
#include "kit/window.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"

namespace kit::detail {
namespace {

// The audio callback mixes in steps of at most this many frames, so that its
// accumulator is allocated once, when the mixer starts.
constexpr int kMixStepFrames = 4096;

struct Sound {
  std::shared_ptr<SoundData> data;
  // Read-ahead streams for the voices that play past the head, kept from play to play.
  std::vector<std::shared_ptr<SoundStream>> streams;
  std::string path;  // as the program gave it (CP932)
  int maxVoices = 3;
  std::int64_t resumeFrame = 0;
};

struct Voice {
  std::shared_ptr<SoundData> data;
  std::shared_ptr<SoundStream> stream;  // with a device, for a sound longer than its head
  int handle = -1;                      // -1: a PlaySoundFile voice
  std::string path;                     // for the log
  std::int64_t frame = 0;
  bool loop = false;
  std::uint64_t serial = 0;  // start order; identifies the voice
  // Set by the audio callback when the voice ends; the program's thread then logs the
  // end and frees the voice (TakeEndedVoicesLocked).
  bool ended = false;
  std::int64_t Frames() const { return data->lengthFrames; }
};

struct Mixer {
  std::mutex mu;
  bool withDevice = false;
  bool anchored = false;
  std::uint32_t lastMs = 0;
  std::uint64_t msRemainder = 0;  // frames*1000 not yet turned into a whole frame
  HandleTable<Sound> sounds;
  std::vector<Voice> voices;
  std::uint64_t nextSerial = 1;
  std::vector<std::int32_t> accumulator;
  // Whether the audio callback has marked a voice ended since the program's thread last
  // took them.
  bool someEnded = false;
  bool logOn = false;
  std::vector<SoundEvent> log;
  StreamFeeder feeder{mu};  // last: stopped before the rest is destroyed
};

Mixer& M() {
  static Mixer m;
  return m;
}

// The audio device's pause, on the program's thread only (not under the mixer's lock).
struct DevicePause {
  std::function<void(bool)> pause;
  bool paused = false;
};

DevicePause& Pause() {
  static DevicePause p;
  return p;
}

// After the voices changed: the device runs exactly while a voice is there to mix. A
// voice that starts resumes it at once, so that its first buffer is the one it would
// have been in anyway; paused, the device only stops asking for silence.
void MatchDeviceToVoices(bool anyVoice) {
  DevicePause& d = Pause();
  if (!d.pause || d.paused == !anyVoice) return;
  d.paused = !anyVoice;
  d.pause(d.paused);
}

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

void StartStreamLocked(Mixer& m, const std::shared_ptr<SoundStream>& stream, std::int64_t frame,
                       bool loop) {
  stream->Restart(frame, loop);
  m.feeder.Watch(stream);
}

void StopStreamLocked(Mixer& m, const Voice& v) {
  if (!v.stream) return;
  v.stream->Halt();
  m.feeder.Unwatch(v.stream.get());
}

void RecordLocked(Mixer& m, std::uint32_t timeMs, SoundAction action, int handle,
                  const std::string& path, int mode = 0, bool fromTop = true) {
  if (m.logOn) m.log.push_back(SoundEvent{timeMs, action, handle, path, mode, fromTop});
}

// A voice that reached its end by itself: the next "continuing" starts from the top.
void NoteFinishedLocked(Mixer& m, const Voice& v) {
  if (v.handle == -1) return;
  if (Sound* s = m.sounds.Find(v.handle)) s->resumeFrame = 0;
}

// On the program's thread: notes, logs and frees the voices that the audio callback
// marked ended. The callback neither reads the clock nor frees anything, so their end
// is logged at `nowMs`, the caller's clock reading, and their sound data (the last
// reference to it, for a PlaySoundFile voice) is freed here.
void TakeEndedVoicesLocked(Mixer& m, std::uint32_t nowMs) {
  if (!m.someEnded) return;
  m.someEnded = false;
  for (const Voice& v : m.voices) {
    if (!v.ended) continue;
    NoteFinishedLocked(m, v);
    RecordLocked(m, nowMs, SoundAction::kFinished, v.handle, v.path);
    StopStreamLocked(m, v);
  }
  std::erase_if(m.voices, [](const Voice& v) { return v.ended; });
}

void LogLocked(Mixer& m, std::uint32_t timeMs, SoundAction action, int handle,
               const std::string& path, int mode = 0, bool fromTop = true) {
  TakeEndedVoicesLocked(m, timeMs);
  RecordLocked(m, timeMs, action, handle, path, mode, fromTop);
}

void AdvanceLocked(Mixer& m, std::uint32_t nowMs) {
  if (!m.anchored) {
    m.anchored = true;
    m.lastMs = nowMs;
    m.msRemainder = 0;
    return;
  }
  const std::uint32_t elapsed = nowMs - m.lastMs;  // wrap-safe
  if (elapsed == 0) return;
  const std::uint32_t startMs = m.lastMs;
  m.lastMs = nowMs;
  if (elapsed >= 0x80000000u) return;  // the clock went backwards: re-anchor only
  const std::uint64_t remainderBefore = m.msRemainder;
  const std::uint64_t scaled = static_cast<std::uint64_t>(elapsed) * kMixRate + remainderBefore;
  const auto frames = static_cast<std::int64_t>(scaled / 1000);
  m.msRemainder = scaled % 1000;
  if (frames == 0) return;
  auto keep = m.voices.begin();
  for (auto it = m.voices.begin(); it != m.voices.end(); ++it) {
    Voice& v = *it;
    const std::int64_t length = v.Frames();
    if (v.loop) {
      v.frame = (v.frame + frames) % length;
    } else if (v.frame + frames < length) {
      v.frame += frames;
    } else {
      // The first clock reading at which the frame count reached the end.
      const std::uint64_t need =
          static_cast<std::uint64_t>(length - v.frame) * 1000 - remainderBefore;
      const auto endMs = static_cast<std::uint32_t>(startMs + (need + kMixRate - 1) / kMixRate);
      NoteFinishedLocked(m, v);
      RecordLocked(m, endMs, SoundAction::kFinished, v.handle, v.path);
      continue;
    }
    if (keep != it) *keep = std::move(v);
    ++keep;
  }
  m.voices.erase(keep, m.voices.end());
}

void CatchUpLocked(Mixer& m, std::uint32_t nowMs) {
  TakeEndedVoicesLocked(m, nowMs);
  if (!m.withDevice) AdvanceLocked(m, nowMs);
}

Sound* FindLocked(Mixer& m, int handle) { return m.sounds.Find(handle); }

// Adds up to `frames` frames of a voice into `acc` from its head and then its stream.
// Returns false when the voice has ended. A stream that has not caught up leaves the
// voice where it is (silent) until it has.
bool MixVoiceLocked(Voice& v, std::int32_t* acc, std::int64_t frames) {
  const SoundData& d = *v.data;
  const std::int64_t headFrames = d.HeadFrames();
  std::int64_t done = 0;
  while (done < frames) {
    if (d.lengthExact && v.frame >= d.lengthFrames) {
      if (!v.loop) return false;
      v.frame = 0;  // the stream has gone on from the head's end
    }
    std::int64_t want = frames - done;
    if (d.lengthExact) want = std::min(want, d.lengthFrames - v.frame);
    std::int64_t got = 0;
    if (v.frame < headFrames) {
      got = std::min(want, headFrames - v.frame);
      const std::int16_t* src = d.head.data() + v.frame * 2;
      std::int32_t* dst = acc + done * 2;
      for (std::int64_t i = 0; i < got * 2; ++i) dst[i] += src[i];
    } else if (v.stream) {
      got = v.stream->MixInto(acc + done * 2, want);
    }
    if (got == 0) break;
    v.frame += got;
    done += got;
  }
  return !(d.lengthExact && v.frame >= d.lengthFrames && !v.loop);
}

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
  const std::int64_t limitMs = framesLeft * 1000 / kMixRate + 2000;
  while (VoiceAlive(serial)) {
    if (kit::ProcessMessages() != 0) return;
    kit::SleepMs(5);
    if (static_cast<std::int64_t>(kit::TimerMs() - start) > limitMs) return;
  }
}

}  // namespace

void StartSoundSystem(bool withDevice, std::uint32_t nowMs) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  m.withDevice = withDevice;
  m.anchored = true;
  m.lastMs = nowMs;
  m.msRemainder = 0;
  m.accumulator.resize(static_cast<std::size_t>(kMixStepFrames) * 2);
}

void ShutdownSoundSystem() {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  m.feeder.Stop();
  HandleTable<Sound>::Map sounds;
  std::vector<Voice> voices;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    TakeEndedVoicesLocked(m, now);
    sounds = m.sounds.TakeAll();
    voices.swap(m.voices);
    m.withDevice = false;
    m.anchored = false;
  }
  // The decoded data is freed here, outside the lock the audio thread waits on.
}

void SwitchMixerOutput(bool withDevice, std::uint32_t nowMs) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.accumulator.empty() || m.withDevice == withDevice) return;
  TakeEndedVoicesLocked(m, nowMs);
  if (!withDevice) {
    // Where the device left the voices is where the clock takes them on from; nothing
    // is read ahead meanwhile.
    for (const Voice& v : m.voices) StopStreamLocked(m, v);
    m.withDevice = false;
    m.anchored = true;
    m.lastMs = nowMs;
    m.msRemainder = 0;
    return;
  }
  AdvanceLocked(m, nowMs);
  m.withDevice = true;
  for (Voice& v : m.voices) {
    if (v.data->whole) continue;
    if (!v.stream) {
      v.stream = std::make_shared<SoundStream>(v.data);
      if (Sound* s = m.sounds.Find(v.handle)) s->streams.push_back(v.stream);
    }
    StartStreamLocked(m, v.stream, v.frame, v.loop);
  }
}

void SetAudioDevicePause(std::function<void(bool pause)> pause) {
  Pause().pause = std::move(pause);
  Pause().paused = false;
}

void SettleAudioDevice(std::uint32_t nowMs) {
  bool anyVoice = false;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    if (!m.withDevice) return;
    TakeEndedVoicesLocked(m, nowMs);
    anyVoice = !m.voices.empty();
  }
  MatchDeviceToVoices(anyVoice);
}

void MixAudio(std::int16_t* out, int frames) {
  if (out == nullptr || frames <= 0) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  if (m.accumulator.empty()) {  // not started: silence
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, std::int16_t{0});
    return;
  }
  for (int done = 0; done < frames;) {
    const int step = std::min(frames - done, kMixStepFrames);
    const auto n = static_cast<std::size_t>(step) * 2;
    std::int32_t* acc = m.accumulator.data();
    std::fill(acc, acc + n, 0);
    for (Voice& v : m.voices) {
      if (v.ended || MixVoiceLocked(v, acc, step)) continue;
      v.ended = true;
      m.someEnded = true;
    }
    std::int16_t* dst = out + static_cast<std::size_t>(done) * 2;
    for (std::size_t i = 0; i < n; ++i) {
      dst[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(acc[i], -32768, 32767));
    }
    done += step;
  }
  // Ended voices stay where they are, marked, until the program's thread takes them:
  // nothing is moved, freed or logged here.
}

void AdvanceSilentMixer(std::uint32_t nowMs) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  CatchUpLocked(m, nowMs);
}

void EnableSoundLog(bool on) {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  TakeEndedVoicesLocked(m, now);
  m.logOn = on;
}

std::vector<SoundEvent>& SoundLog() {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  TakeEndedVoicesLocked(m, now);
  return m.log;
}

std::vector<std::int64_t> SoundVoicePositions(int handle) {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  TakeEndedVoicesLocked(m, now);
  std::vector<const Voice*> mine;
  for (const Voice& v : m.voices) {
    if (v.handle == handle) mine.push_back(&v);
  }
  std::sort(mine.begin(), mine.end(), [](auto a, auto b) { return a->serial < b->serial; });
  std::vector<std::int64_t> out;
  for (const Voice* v : mine) out.push_back(v->frame);
  return out;
}

std::int64_t SoundResumePosition(int handle) {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  TakeEndedVoicesLocked(m, now);
  const Sound* s = FindLocked(m, handle);
  return s ? s->resumeFrame : -1;
}

std::int64_t SoundLengthFrames(int handle) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  const Sound* s = FindLocked(m, handle);
  return s ? s->data->lengthFrames : -1;
}

int LoadedSoundCount() {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  return static_cast<int>(m.sounds.size());
}

void SetNextSoundHandleForTest(int handle) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  m.sounds.SetNextForTest(handle);
}

int PlayingVoiceCount() {
  const std::uint32_t now = kit::TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  TakeEndedVoicesLocked(m, now);
  return static_cast<int>(m.voices.size());
}

bool WaitForSoundStreams(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      Mixer& m = M();
      std::lock_guard<std::mutex> lock(m.mu);
      if (m.feeder.Settled()) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void HoldSoundStreams(bool hold) {
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  m.feeder.Hold(hold);
}

}  // namespace kit::detail

namespace kit {

using detail::M;
using detail::Mixer;

int LoadSound(const char* path, int voices) {
  const std::string cp932 = path ? path : "";
  std::shared_ptr<detail::SoundData> data;
  if (!cp932.empty()) {
    detail::FileProblem problem{};
    data = detail::LoadSoundData(detail::LocateFile(cp932), &problem);
    if (!data) detail::ReportUnusableFile(cp932, problem);
  }
  const std::uint32_t now = TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  if (!data) {
    detail::LogLocked(m, now, SoundAction::kLoadFailed, -1, cp932);
    return -1;
  }
  detail::Sound sound;
  sound.data = std::move(data);
  sound.path = cp932;
  sound.maxVoices = std::max(1, voices);
  const int handle = m.sounds.Add(std::move(sound));
  detail::LogLocked(m, now, SoundAction::kLoad, handle, cp932);
  return handle;
}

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
    if (!fromTop && busy > 0) return;
    const std::int64_t length = s->data->lengthFrames;
    std::int64_t start = fromTop ? 0 : s->resumeFrame;
    if (start < 0 || (start >= length && s->data->lengthExact)) start = 0;
    detail::Voice v;
    v.data = s->data;
    v.handle = handle;
    v.path = s->path;
    v.frame = start;
    v.loop = mode == PlayMode::kLoop;
    v.serial = m.nextSerial++;
    serial = v.serial;
    framesLeft = std::max<std::int64_t>(length - start, 0);
    const bool replacing = busy >= s->maxVoices;
    if (m.withDevice && !s->data->whole) {
      // The oldest voice's stream, or one that no voice of this handle uses.
      if (replacing) {
        v.stream = oldest->stream;
      } else {
        for (const auto& candidate : s->streams) {
          const bool used = std::any_of(m.voices.begin(), m.voices.end(),
                                        [&](const auto& o) { return o.stream == candidate; });
          if (!used) {
            v.stream = candidate;
            break;
          }
        }
      }
      if (!v.stream) {
        v.stream = std::make_shared<detail::SoundStream>(s->data);
        s->streams.push_back(v.stream);
      }
      detail::StartStreamLocked(m, v.stream, start, v.loop);
    } else if (replacing) {
      detail::StopStreamLocked(m, *oldest);
    }
    if (replacing) {
      *oldest = std::move(v);
    } else {
      m.voices.push_back(std::move(v));
    }
  }
  detail::MatchDeviceToVoices(true);
  if (mode == PlayMode::kToEnd) detail::WaitForVoice(serial, framesLeft);
}

void StopSound(int handle) {
  const std::uint32_t now = TimerMs();
  bool anyVoice = false;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    detail::CatchUpLocked(m, now);
    detail::Sound* s = detail::FindLocked(m, handle);
    if (s == nullptr) return;
    detail::LogLocked(m, now, SoundAction::kStop, handle, s->path);
    std::uint64_t newest = 0;
    for (const detail::Voice& v : m.voices) {
      if (v.handle != handle) continue;
      detail::StopStreamLocked(m, v);
      if (v.serial > newest) {
        newest = v.serial;
        s->resumeFrame = v.frame;
      }
    }
    std::erase_if(m.voices, [&](const detail::Voice& v) { return v.handle == handle; });
    anyVoice = !m.voices.empty();
  }
  detail::MatchDeviceToVoices(anyVoice);
}

bool IsSoundPlaying(int handle) {
  const std::uint32_t now = TimerMs();
  Mixer& m = M();
  std::lock_guard<std::mutex> lock(m.mu);
  detail::CatchUpLocked(m, now);
  return std::any_of(m.voices.begin(), m.voices.end(),
                     [&](const detail::Voice& v) { return v.handle == handle && handle != -1; });
}

void DeleteSound(int handle) {
  const std::uint32_t now = TimerMs();
  detail::Sound released;
  bool anyVoice = false;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    detail::CatchUpLocked(m, now);
    detail::Sound* s = m.sounds.Find(handle);
    if (s == nullptr) return;
    detail::LogLocked(m, now, SoundAction::kRelease, handle, s->path);
    for (const detail::Voice& v : m.voices) {
      if (v.handle == handle) detail::StopStreamLocked(m, v);
    }
    std::erase_if(m.voices, [&](const detail::Voice& v) { return v.handle == handle; });
    released = std::move(*s);
    m.sounds.Remove(handle);
    anyVoice = !m.voices.empty();
  }
  detail::MatchDeviceToVoices(anyVoice);
}

int PlaySoundFile(const char* path, PlayMode mode) {
  const std::string cp932 = path ? path : "";
  std::shared_ptr<detail::SoundData> data;
  if (!cp932.empty()) {
    detail::FileProblem problem{};
    data = detail::LoadSoundData(detail::LocateFile(cp932), &problem);
    if (!data) detail::ReportUnusableFile(cp932, problem);
  }
  const std::uint32_t now = TimerMs();
  std::uint64_t serial = 0;
  std::int64_t frames = 0;
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> lock(m.mu);
    detail::CatchUpLocked(m, now);
    if (!data) {
      detail::LogLocked(m, now, SoundAction::kLoadFailed, -1, cp932);
      return -1;
    }
    detail::LogLocked(m, now, SoundAction::kPlay, -1, cp932, detail::ModeNumber(mode), true);
    detail::Voice v;
    frames = data->lengthFrames;
    v.data = std::move(data);
    v.path = cp932;
    v.loop = mode == PlayMode::kLoop;
    v.serial = m.nextSerial++;
    serial = v.serial;
    if (m.withDevice && !v.data->whole) {
      v.stream = std::make_shared<detail::SoundStream>(v.data);
      detail::StartStreamLocked(m, v.stream, 0, v.loop);
    }
    m.voices.push_back(std::move(v));
  }
  detail::MatchDeviceToVoices(true);
  if (mode == PlayMode::kToEnd) detail::WaitForVoice(serial, frames);
  return 0;
}

}  // namespace kit

namespace kit {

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

}  // namespace kit
