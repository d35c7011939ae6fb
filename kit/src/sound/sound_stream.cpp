// Loaded sounds and the read-ahead of long ones. The design is described in
// sound_stream.h.
#include "sound/sound_stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace kit::detail {
namespace {

std::atomic<std::int64_t> decodedBytes{0};

template <class T>
std::int64_t BytesOf(const std::vector<T>& v) {
  return static_cast<std::int64_t>(v.capacity() * sizeof(T));
}

}  // namespace

std::int64_t DecodedSoundBytes() { return decodedBytes.load(); }

SoundData::SoundData(std::string path, std::vector<std::int16_t> decoded, bool isWhole,
                     std::int64_t length, bool exact)
    : utf8Path(std::move(path)),
      head(std::move(decoded)),
      whole(isWhole),
      lengthFrames(length),
      lengthExact(exact) {
  decodedBytes += BytesOf(head);
}

SoundData::~SoundData() { decodedBytes -= BytesOf(head); }

std::shared_ptr<SoundData> LoadSoundData(const std::string& utf8Path, FileProblem* problem) {
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(utf8Path, problem);
  if (!decoder) return nullptr;
  std::vector<std::int16_t> head(static_cast<std::size_t>(kHeadFrames) * 2);
  const int frames = decoder->Read(head.data(), kHeadFrames);
  if (frames == 0) {
    if (problem != nullptr) *problem = FileProblem::kDamaged;
    return nullptr;
  }
  std::int16_t probe[2];
  const bool whole = frames < kHeadFrames || decoder->Read(probe, 1) == 0;
  head.resize(static_cast<std::size_t>(frames) * 2);
  head.shrink_to_fit();
  const std::int64_t length =
      whole ? frames : std::max<std::int64_t>(decoder->LengthFrames(), frames + 1);
  return std::make_shared<SoundData>(utf8Path, std::move(head), whole, length,
                                     whole || decoder->LengthExact());
}

SoundStream::SoundStream(std::shared_ptr<SoundData> data)
    : data_(std::move(data)), ring_(static_cast<std::size_t>(kStreamRingFrames) * 2) {
  decodedBytes += BytesOf(ring_);
}

SoundStream::~SoundStream() { decodedBytes -= BytesOf(ring_); }

void SoundStream::Restart(std::int64_t frame, bool loop) {
  ++generation_;
  read_ = written_ = 0;
  startFrame_ = std::max(frame, data_->HeadFrames());
  wanted_ = true;
  loop_ = loop;
  ended_ = false;
}

void SoundStream::Halt() {
  ++generation_;
  read_ = written_ = 0;
  wanted_ = false;
}

std::int64_t SoundStream::MixInto(std::int32_t* acc, std::int64_t frames) {
  const std::int64_t count = std::min(frames, Buffered());
  for (std::int64_t done = 0; done < count;) {
    const std::int64_t at = (read_ + done) % kStreamRingFrames;
    const std::int64_t run = std::min(count - done, kStreamRingFrames - at);
    const std::int16_t* src = ring_.data() + at * 2;
    std::int32_t* dst = acc + done * 2;
    for (std::int64_t i = 0; i < run * 2; ++i) dst[i] += src[i];
    done += run;
  }
  read_ += count;
  return count;
}

bool SoundStream::NeedsWork() const {
  if (!wanted_ || ended_) return false;
  return IsNewRequest() || kStreamRingFrames - Buffered() >= kStreamBlockFrames;
}

std::int64_t SoundStream::FramesUntilWork() const {
  if (!wanted_ || ended_) return -1;
  if (NeedsWork()) return 0;
  return Buffered() - (kStreamRingFrames - kStreamBlockFrames);
}

int SoundStream::Decode(std::int16_t* block, std::uint64_t generation, std::int64_t startFrame,
                        bool* atEnd) {
  std::int64_t seekTo = -1;
  if (servedGeneration_ != generation) {
    servedGeneration_ = generation;
    seekTo = startFrame;
    // The decoder stays open from one play to the next: mpg123 keeps its index of the
    // frames it has passed, which makes seeking back into the file cheap.
    if (!decoder_) decoder_ = SoundDecoder::Open(data_->utf8Path);
  } else if (rewind_) {
    seekTo = data_->HeadFrames();
  }
  rewind_ = false;
  if (seekTo >= 0) {
    nextFrame_ = segmentStart_ = seekTo;
    if (decoder_ && !decoder_->Seek(seekTo)) decoder_.reset();
  }
  // A file that has gone or changed since it was loaded ends here.
  const int frames = decoder_ ? decoder_->Read(block, kStreamBlockFrames) : 0;
  nextFrame_ += frames;
  *atEnd = frames < kStreamBlockFrames;
  return frames;
}

void SoundStream::Publish(const std::int16_t* block, int frames, bool atEnd) {
  for (int done = 0; done < frames;) {
    const std::int64_t at = (written_ + done) % kStreamRingFrames;
    const auto run =
        static_cast<int>(std::min<std::int64_t>(frames - done, kStreamRingFrames - at));
    std::memcpy(ring_.data() + at * 2, block + done * 2,
                static_cast<std::size_t>(run) * 2 * sizeof(std::int16_t));
    done += run;
  }
  written_ += frames;
  if (!atEnd) return;
  // The end of the file settles the length, before any frame after it is published.
  data_->lengthFrames = nextFrame_;
  data_->lengthExact = true;
  // A looping stream goes on from the head's end; one that found nothing there stops.
  const bool nothingAfterHead = nextFrame_ == segmentStart_ && segmentStart_ == data_->HeadFrames();
  if (loop_ && !nothingAfterHead) {
    rewind_ = true;
  } else {
    ended_ = true;
  }
}

void StreamFeeder::Watch(const std::shared_ptr<SoundStream>& stream) {
  if (std::find(watched_.begin(), watched_.end(), stream) == watched_.end()) {
    watched_.push_back(stream);
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void StreamFeeder::Unwatch(const SoundStream* stream) {
  std::erase_if(watched_, [&](const auto& s) { return s.get() == stream; });
}

bool StreamFeeder::Settled() const {
  return std::none_of(watched_.begin(), watched_.end(),
                      [](const auto& s) { return s->NeedsWork(); });
}

void StreamFeeder::Stop() {
  std::vector<std::shared_ptr<SoundStream>> forgotten;
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(lock_);
  stopping_ = false;
  forgotten.swap(watched_);
}

int StreamFeeder::NextLookMs() const {
  constexpr int kSoonMs = 10;
  if (held_) return kSoonMs;  // tests: looked at again soon
  std::int64_t frames = -1;
  for (const auto& s : watched_) {
    const std::int64_t until = s->FramesUntilWork();
    if (until >= 0 && (frames < 0 || until < frames)) frames = until;
  }
  if (frames < 0) return -1;
  // At most a block's time (93 ms): a ring is never fuller than a block from needing one.
  return std::max(kSoonMs, static_cast<int>(frames * 1000 / kMixRate) + 1);
}

void StreamFeeder::Run() {
  std::vector<std::int16_t> block(static_cast<std::size_t>(kStreamBlockFrames) * 2);
  std::unique_lock<std::mutex> lock(lock_);
  while (!stopping_) {
    // A new request first (a voice waits for it), then the ring with the least in it.
    std::shared_ptr<SoundStream> pick;
    for (const auto& s : watched_) {
      if (held_ || !s->NeedsWork()) continue;
      if (!pick || (s->IsNewRequest() && !pick->IsNewRequest()) ||
          (s->IsNewRequest() == pick->IsNewRequest() && s->Buffered() < pick->Buffered())) {
        pick = s;
      }
    }
    if (!pick) {
      // The audio callback does not signal: the feeder sleeps until the fullest ring
      // it must keep has room for a block, which with the rings this long means a
      // wake-up about every block (93 ms) instead of a poll every few milliseconds.
      // Restarts signal.
      const int waitMs = NextLookMs();
      if (waitMs < 0) {
        wake_.wait(lock);
      } else {
        wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
      }
      continue;
    }
    const std::uint64_t generation = pick->generation_;
    const std::int64_t startFrame = pick->startFrame_;
    lock.unlock();
    bool atEnd = false;
    const int frames = pick->Decode(block.data(), generation, startFrame, &atEnd);
    lock.lock();
    pick->answeredGeneration_ = generation;
    // A restart or halt meanwhile makes the block stale; the new request comes next.
    if (pick->generation_ == generation) pick->Publish(block.data(), frames, atEnd);
  }
}

}  // namespace kit::detail
