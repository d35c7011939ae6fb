// The audio callback stays real-time: whatever the voices do in it (cross from the head
// into the read-ahead, wrap at a loop point, end, find their read-ahead empty), it
// neither allocates nor frees memory. This executable counts the calls to the global
// operator new and delete made on the thread that mixes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/sound.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"
#include "support/mixer_fixture.h"
#include "support/wav_bytes.h"

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int frees = 0;

}  // namespace

// The replacements pair malloc with free; GCC cannot see that they replace each other.
// The nothrow form is replaced too: GoogleTest (1.15) allocates with it and frees with
// plain delete, which under the address sanitizer would pair the sanitizer's new with
// our free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
  if (counting) ++allocations;
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(bytes == 0 ? 1 : bytes);
}
void operator delete(void* p) noexcept {
  if (counting && p != nullptr) ++frees;
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace {

using kit::PlayMode;
using kit::detail::kHeadFrames;
using kit::detail::kMixRate;

using testing_support::LevelWav;

class SoundCallbackTest : public testing_support::DeviceMixerTest {
 protected:
  // One callback of `frames`, counted.
  void Callback(int frames, bool waitForStreams = true) {
    if (waitForStreams) {
      ASSERT_TRUE(kit::detail::WaitForSoundStreams(30000));
    }
    out_.assign(static_cast<std::size_t>(frames) * 2, 1);
    counting = true;
    kit::detail::MixAudio(out_.data(), frames);
    counting = false;
  }

  std::vector<std::int16_t> out_;
};

TEST_F(SoundCallbackTest, MixingNeverAllocatesOrFrees) {
  const std::int64_t longFrames = kHeadFrames + kMixRate / 2;
  const int music = kit::LoadSound(File("long.wav", LevelWav(longFrames, 100)).c_str(), 3);
  const int blip = kit::LoadSound(File("blip.wav", LevelWav(300, 1000)).c_str(), 3);
  ASSERT_GE(music, 1);
  ASSERT_GE(blip, 1);
  kit::PlaySound(music, PlayMode::kLoop);
  kit::PlaySound(blip, PlayMode::kBackground);
  ASSERT_EQ(kit::PlaySoundFile(File("file.wav", LevelWav(kHeadFrames + 500, 10)).c_str(),
                               PlayMode::kBackground),
            0);
  // Callbacks larger than the mixer's step, through the head, past the file's end and
  // round the loop; the blip and the file voice end on the way.
  for (int i = 0; i < 2 * longFrames / 10000; ++i) Callback(10000);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 1);
  EXPECT_EQ(out_[0], 100);

  // Continuing past the head before anything is read ahead: silence, and the voice
  // stays where it was until its frames are there.
  kit::StopSound(music);
  const std::int64_t resume = kit::detail::SoundResumePosition(music);
  ASSERT_GT(resume, kHeadFrames);
  kit::detail::HoldSoundStreams(true);
  kit::PlaySound(music, PlayMode::kLoop, false);
  Callback(1024, false);
  EXPECT_EQ(out_, std::vector<std::int16_t>(2048, 0));
  EXPECT_EQ(kit::detail::SoundVoicePositions(music), (std::vector<std::int64_t>{resume}));
  kit::detail::HoldSoundStreams(false);
  Callback(1024);
  EXPECT_EQ(out_[0], 100);
  EXPECT_EQ(kit::detail::SoundVoicePositions(music), (std::vector<std::int64_t>{resume + 1024}));

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
}

// A PlaySoundFile voice holds the only reference to its sound: a whole one, or a head
// and a read-ahead ring. When it ends in the callback, all of that is still held after
// the callback; the program's next sound call frees it and logs the end at that call's
// clock reading.
TEST_F(SoundCallbackTest, AVoiceEndingInTheCallbackIsFreedAndLoggedOnTheProgramsThread) {
  for (const std::int64_t frames : {std::int64_t{300}, std::int64_t{kHeadFrames} + 500}) {
    SCOPED_TRACE(frames);
    kit::detail::SoundLog().clear();
    harness_.SetClock(2000);
    ASSERT_EQ(
        kit::PlaySoundFile(File("once.wav", LevelWav(frames, 7)).c_str(), PlayMode::kBackground),
        0);
    const std::int64_t held = kit::detail::DecodedSoundBytes();
    ASSERT_GT(held, 0);
    Callback(static_cast<int>(frames) + 100);
    EXPECT_EQ(out_[0], 7);
    EXPECT_EQ(out_[static_cast<std::size_t>(frames) * 2], 0);  // it has ended
    EXPECT_EQ(kit::detail::DecodedSoundBytes(), held);

    harness_.SetClock(2345);
    EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
    EXPECT_EQ(kit::detail::DecodedSoundBytes(), 0);
    const auto ends = harness_.SoundEvents(kit::headless::SoundAction::kFinished, "once.wav");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].timeMs, 2345u);
    EXPECT_EQ(ends[0].handle, -1);
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(frees, 0);
}

}  // namespace
