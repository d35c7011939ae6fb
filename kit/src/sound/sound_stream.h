// Inside the kit: what a loaded sound holds, and the read-ahead that brings the rest of
// a long sound from its file while it plays.
//
// A sound is decoded at load up to kHeadFrames. A shorter one is then held whole; a
// longer one keeps that head, and each voice that plays it past the head gets a
// SoundStream: a ring of frames that the feeder thread decodes ahead of the voice in
// small blocks. The audio callback only copies from the head and the rings. Playing
// from the top starts in the head at once while the ring fills from the head's end; a
// looping stream goes on from the head's end after the file's end, so the voice wraps
// into the head with no gap.
//
// Locking: the fields marked "under the lock" belong to the mixer's lock, which the
// audio callback holds while it mixes. The feeder takes it only to pick work and to
// publish a decoded block; it decodes and reads files without it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound_decoder.h"
#include "sound/sound_system.h"

namespace kit::detail {

inline constexpr int kHeadFrames = 3 * kMixRate;          // decoded at load
inline constexpr std::int64_t kStreamRingFrames = 65536;  // about 1.5 s read ahead
inline constexpr int kStreamBlockFrames = 4096;           // decoded in one step

struct SoundData {
  SoundData(std::string utf8Path, std::vector<std::int16_t> head, bool whole,
            std::int64_t lengthFrames, bool lengthExact);
  ~SoundData();
  SoundData(const SoundData&) = delete;
  SoundData& operator=(const SoundData&) = delete;

  std::int64_t HeadFrames() const { return static_cast<std::int64_t>(head.size() / 2); }

  const std::string utf8Path;
  const std::vector<std::int16_t> head;  // interleaved L, R; all of the sound when whole
  const bool whole;
  // Under the lock: the length in frames, and whether it is exact. A stream that
  // reaches the end of the file makes it exact.
  std::int64_t lengthFrames;
  bool lengthExact;
};

// Opens and checks a file and decodes its head; nullptr when it is not a sound (or
// holds no frames), with the reason in `problem` if given. Reads the file's headers and
// at most the head's frames.
std::shared_ptr<SoundData> LoadSoundData(const std::string& utf8Path,
                                         FileProblem* problem = nullptr);

class SoundStream {
 public:
  explicit SoundStream(std::shared_ptr<SoundData> data);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Under the lock. Reads ahead from `frame` on (from the head's end at least),
  // forgetting what was read ahead before.
  void Restart(std::int64_t frame, bool loop);
  // Under the lock. Reads no more until restarted.
  void Halt();
  // Under the lock (the audio callback). Adds up to `frames` frames that are ready into
  // `acc` (interleaved L, R) and returns how many. Copies only.
  std::int64_t MixInto(std::int32_t* acc, std::int64_t frames);

 private:
  friend class StreamFeeder;

  std::int64_t Buffered() const { return written_ - read_; }
  bool NeedsWork() const;
  // How many frames the audio callback can still take before NeedsWork() turns true;
  // -1 when it never will without a restart (halted, or read to its end).
  std::int64_t FramesUntilWork() const;
  bool IsNewRequest() const { return answeredGeneration_ != generation_; }
  // The feeder, without the lock: the next block for the request `generation`.
  int Decode(std::int16_t* block, std::uint64_t generation, std::int64_t startFrame, bool* atEnd);
  // The feeder, under the lock, for the generation still in force.
  void Publish(const std::int16_t* block, int frames, bool atEnd);

  const std::shared_ptr<SoundData> data_;
  std::vector<std::int16_t> ring_;  // kStreamRingFrames frames

  // Under the lock.
  std::int64_t read_ = 0, written_ = 0;  // frames taken and published since the restart
  std::uint64_t generation_ = 1;         // counts restarts and halts
  std::int64_t startFrame_ = 0;
  bool wanted_ = false, loop_ = false, ended_ = false;
  // The request the feeder last decoded a block for. servedGeneration_ below is the
  // feeder's own copy, which it changes without the lock.
  std::uint64_t answeredGeneration_ = 0;

  // The feeder thread's own.
  std::unique_ptr<SoundDecoder> decoder_;
  std::uint64_t servedGeneration_ = 0;
  std::int64_t nextFrame_ = 0;     // the frame after the last one decoded
  std::int64_t segmentStart_ = 0;  // where the last seek went
  bool rewind_ = false;            // at the end of a looping file: go on from the head's end
};

// The thread that decodes ahead for the streams being played.
class StreamFeeder {
 public:
  explicit StreamFeeder(std::mutex& mixerLock) : lock_(mixerLock) {}
  ~StreamFeeder() { Stop(); }
  StreamFeeder(const StreamFeeder&) = delete;
  StreamFeeder& operator=(const StreamFeeder&) = delete;

  // Under the lock. The thread starts with the first stream it is given.
  void Watch(const std::shared_ptr<SoundStream>& stream);
  void Unwatch(const SoundStream* stream);
  // Under the lock: every stream is read ahead as far as it goes.
  bool Settled() const;
  // Under the lock, for tests: while held, the thread decodes nothing.
  void Hold(bool hold) {
    held_ = hold;
    wake_.notify_one();
  }
  // Without the lock: stops the thread and forgets every stream.
  void Stop();

 private:
  void Run();
  // Under the lock: how many milliseconds the feeder may sleep before a ring needs it;
  // negative when no ring will without a restart (which signals).
  int NextLookMs() const;

  std::mutex& lock_;
  std::condition_variable wake_;
  std::thread thread_;
  bool stopping_ = false;                              // under the lock
  bool held_ = false;                                  // under the lock
  std::vector<std::shared_ptr<SoundStream>> watched_;  // under the lock
};

}  // namespace kit::detail
