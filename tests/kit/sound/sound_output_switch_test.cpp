// The audio output goes away and comes back while voices play: meanwhile the voices move
// on with the clock, and with a device again each is heard from where the clock took
// it, long sounds read ahead from there (past their head, across their loop point).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "kit/sound_log.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"
#include "support/mixer_fixture.h"
#include "support/wav_bytes.h"

namespace {

using kit::PlayMode;
using kit::detail::kHeadFrames;
using kit::detail::kMixRate;

// Each frame says where it is: left the low 15 bits of its index, right the rest.
std::string PositionWav(std::int64_t frames) {
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<std::size_t>(frames) * 2);
  for (std::int64_t f = 0; f < frames; ++f) {
    samples.push_back(static_cast<std::int16_t>(f & 0x7FFF));
    samples.push_back(static_cast<std::int16_t>(f >> 15));
  }
  return testing_support::StereoWav(samples);
}

std::int64_t FrameIndex(const std::vector<std::int16_t>& out, std::size_t frame) {
  return static_cast<std::int64_t>(out[frame * 2]) |
         (static_cast<std::int64_t>(out[frame * 2 + 1]) << 15);
}

class SoundOutputSwitchTest : public testing_support::DeviceMixerTest {
 protected:
  std::vector<std::int16_t> Mix(int frames) {
    EXPECT_TRUE(kit::detail::WaitForSoundStreams(30000));
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, -1);
    kit::detail::MixAudio(out.data(), frames);
    return out;
  }
  // The output is gone from `fromMs` for `gapMs`.
  void Gap(std::uint32_t fromMs, std::uint32_t gapMs) {
    kit::detail::SwitchMixerOutput(false, fromMs);
    harness_.SetClock(fromMs + gapMs);
    kit::detail::AdvanceSilentMixer(fromMs + gapMs);
    kit::detail::SwitchMixerOutput(true, fromMs + gapMs);
  }
};

TEST_F(SoundOutputSwitchTest, VoicesGoOnFromWhereTheClockTookThem) {
  struct Case {
    const char* what;
    std::int64_t lengthFrames;
    bool loop;
    int mixedBefore;  // frames the device played before it went
    std::uint32_t gapMs;
  };
  const Case cases[] = {
      {"inside the head", kHeadFrames + kMixRate, false, 1000, 1000},
      {"from the head into the read-ahead", kHeadFrames + 4 * kMixRate, false, 1000, 4000},
      {"already in the read-ahead", kHeadFrames + 4 * kMixRate, false, kHeadFrames + 100, 1000},
      {"looped past its end", kHeadFrames + kMixRate, true, 1000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::detail::ShutdownSoundSystem();
    harness_.SetClock(1000);
    kit::detail::StartSoundSystem(true, 1000);
    const int music = kit::LoadSound(File("music.wav", PositionWav(c.lengthFrames)).c_str(), 3);
    ASSERT_GE(music, 1);
    kit::PlaySound(music, c.loop ? PlayMode::kLoop : PlayMode::kBackground);
    for (int done = 0; done < c.mixedBefore; done += 1000) {
      Mix(std::min(1000, c.mixedBefore - done));
    }
    Gap(1000, c.gapMs);
    const std::int64_t expected =
        (c.mixedBefore + static_cast<std::int64_t>(c.gapMs) * kMixRate / 1000) % c.lengthFrames;
    const std::vector<std::int16_t> out = Mix(2048);
    EXPECT_EQ(FrameIndex(out, 0), expected);
    // And on, sample for sample.
    EXPECT_EQ(FrameIndex(out, 2047), (expected + 2047) % c.lengthFrames);
    kit::DeleteSound(music);
  }
}

TEST_F(SoundOutputSwitchTest, AVoiceStartedWithoutADeviceIsReadAheadOnceThereIsOne) {
  kit::detail::SwitchMixerOutput(false, 1000);
  const std::int64_t length = kHeadFrames + 2 * kMixRate;
  const int music = kit::LoadSound(File("music.wav", PositionWav(length)).c_str(), 3);
  ASSERT_GE(music, 1);
  kit::PlaySound(music, PlayMode::kBackground);
  harness_.SetClock(5000);  // 4 s on: past the head
  kit::detail::AdvanceSilentMixer(5000);
  kit::detail::SwitchMixerOutput(true, 5000);
  const std::vector<std::int16_t> out = Mix(1024);
  EXPECT_EQ(FrameIndex(out, 0), 4 * kMixRate);
  EXPECT_EQ(FrameIndex(out, 1023), 4 * kMixRate + 1023);
}

TEST_F(SoundOutputSwitchTest, ASoundThatEndsWhileTheOutputIsGoneIsNotHeardAfter) {
  kit::detail::EnableSoundLog(true);
  kit::detail::SoundLog().clear();
  const int blip =
      kit::LoadSound(File("blip.wav", testing_support::LevelWav(4410, 500)).c_str(), 3);
  ASSERT_GE(blip, 1);
  kit::PlaySound(blip, PlayMode::kBackground);
  Mix(441);  // 10 ms of its 100 ms
  Gap(1000, 500);
  const std::vector<std::int16_t> out = Mix(1024);
  EXPECT_EQ(out, std::vector<std::int16_t>(2048, 0));
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  // Its end is on the clock: 90 ms after the output went.
  bool finished = false;
  for (const kit::SoundEvent& e : kit::detail::SoundLog()) {
    if (e.action != kit::SoundAction::kFinished) continue;
    finished = true;
    EXPECT_EQ(e.timeMs, 1090u);
  }
  EXPECT_TRUE(finished);
  kit::detail::EnableSoundLog(false);
}

}  // namespace
