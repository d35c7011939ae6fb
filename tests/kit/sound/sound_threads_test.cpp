// The mixer shared by two threads: a second thread calls the audio callback in a loop,
// as the device does, while the program's thread loads, plays (every mode, continuing,
// PlaySoundFile, sounds long enough to be read ahead), stops and releases sounds and
// moves the clock. scripts/test.sh runs it under ThreadSanitizer, where any access to
// shared state without the mixer's lock (the clock, the backend, the log) fails it.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kit/clock.h"
#include "kit/headless.h"
#include "kit/sound.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"
#include "support/mixer_fixture.h"
#include "support/wav_bytes.h"

namespace {

using kit::PlayMode;
using kit::detail::kHeadFrames;
using kit::detail::kMixRate;
using kit::headless::SoundAction;
using kit::headless::SoundEvent;

using testing_support::LevelWav;

// The audio device's thread: callbacks of 256 frames, back to back, until stopped.
class MixingThread {
 public:
  MixingThread() { running_ = pthread_create(&thread_, nullptr, &Run, this) == 0; }
  ~MixingThread() { Stop(); }
  MixingThread(const MixingThread&) = delete;
  MixingThread& operator=(const MixingThread&) = delete;

  bool running() const { return running_; }
  std::int64_t callbacks() const { return callbacks_.load(); }
  void Stop() {
    if (!running_) return;
    stop_.store(true);
    pthread_join(thread_, nullptr);
    running_ = false;
  }

 private:
  static void* Run(void* self) {
    auto* t = static_cast<MixingThread*>(self);
    std::vector<std::int16_t> out(512);
    while (!t->stop_.load()) {
      kit::detail::MixAudio(out.data(), 256);
      t->callbacks_.fetch_add(1);
      sched_yield();  // as a device leaves time between callbacks
    }
    return nullptr;
  }

  pthread_t thread_{};
  bool running_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> callbacks_{0};
};

class SoundThreadsTest : public testing_support::DeviceMixerTest {};

TEST_F(SoundThreadsTest, ProgramCallsRaceTheAudioCallbackSafely) {
  // A blip that ends within a callback or two, a sound of one second, and one of four
  // seconds whose tail is read ahead from the file.
  const std::vector<std::string> files = {File("blip.wav", LevelWav(300, 1000)),
                                          File("second.wav", LevelWav(kMixRate, 100)),
                                          File("long.wav", LevelWav(kHeadFrames + kMixRate, 10))};
  constexpr int kSlots = 3;
  int handles[kSlots] = {-1, -1, -1};
  std::uint32_t random = 12345;
  auto next = [&random](std::uint32_t n) {
    random = random * 1103515245u + 12345u;
    return (random >> 16) % n;
  };

  MixingThread mixer;
  ASSERT_TRUE(mixer.running());
  while (mixer.callbacks() == 0) sched_yield();
  const std::int64_t callbacksBefore = mixer.callbacks();
  for (int i = 0; i < 4000; ++i) {
    const std::uint32_t slot = next(kSlots);
    int& h = handles[slot];
    switch (next(10)) {
      case 0:  // release the slot's sound, or load one into it
        if (h != -1) {
          kit::DeleteSound(h);
          h = -1;
        } else {
          h = kit::LoadSound(files[next(3)].c_str(), 1 + static_cast<int>(next(3)));
          ASSERT_GE(h, 1);
        }
        break;
      case 1:
        kit::PlaySound(h, PlayMode::kBackground);
        break;
      case 2:
        kit::PlaySound(h, PlayMode::kLoop);
        break;
      case 3:  // the kit is not started: to-end returns at once
        kit::PlaySound(h, PlayMode::kToEnd);
        break;
      case 4:
        kit::PlaySound(h, next(2) == 0 ? PlayMode::kLoop : PlayMode::kBackground, false);
        break;
      case 5:
        kit::StopSound(h);
        break;
      case 6:  // mostly the blip: a long file voice plays for seconds of callbacks
        ASSERT_EQ(kit::PlaySoundFile(files[next(8) == 0 ? 2 : 0].c_str(),
                                     next(2) == 0 ? PlayMode::kBackground : PlayMode::kToEnd),
                  0);
        break;
      case 7:
        kit::IsSoundPlaying(h);
        kit::detail::SoundVoicePositions(h);
        kit::detail::SoundResumePosition(h);
        break;
      default:
        kit::SleepMs(1 + static_cast<int>(next(20)));
        break;
    }
  }
  EXPECT_GT(mixer.callbacks(), callbacksBefore);
  const std::vector<SoundEvent> log = kit::detail::SoundLog();
  for (int& h : handles) {
    if (h != -1) kit::DeleteSound(h);
  }
  // Shut down while the callback still runs, as the kit does before it closes the device.
  kit::detail::ShutdownSoundSystem();
  mixer.Stop();
  EXPECT_EQ(kit::detail::LoadedSoundCount(), 0);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  EXPECT_EQ(kit::detail::DecodedSoundBytes(), 0);

  // Voices ended in the callback, each after its own play, and were logged in clock
  // order on this thread.
  int finished = 0;
  std::map<int, int> playsSoFar, endsSoFar;  // by handle; -1 for the file voices
  std::uint32_t previousMs = 0;
  for (const SoundEvent& e : log) {
    SCOPED_TRACE(e.Describe());
    EXPECT_GE(e.timeMs, previousMs);
    previousMs = e.timeMs;
    if (e.action == SoundAction::kPlay) ++playsSoFar[e.handle];
    if (e.action == SoundAction::kFinished) {
      ++finished;
      EXPECT_LE(++endsSoFar[e.handle], playsSoFar[e.handle]);
    }
  }
  EXPECT_GT(finished, 0);
}

}  // namespace
