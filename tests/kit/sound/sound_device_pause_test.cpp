// The audio device rests while no voice plays: the mixer pauses it once the last voice
// has ended or been stopped, and resumes it as a voice starts, before the device asks
// for the buffer that voice begins in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/sound.h"
#include "sound/sound_system.h"
#include "support/mixer_fixture.h"
#include "support/wav_bytes.h"

namespace {

using kit::PlayMode;
using testing_support::LevelWav;

struct PauseCall {
  bool pause;
  int voices;  // voices alive when the device was told
};

class SoundDevicePauseTest : public testing_support::DeviceMixerTest {
 protected:
  void SetUp() override {
    DeviceMixerTest::SetUp();
    // The mixer's own calls work inside: it does not hold its lock while it tells the
    // device (the audio callback takes the device's lock, then the mixer's).
    kit::detail::SetAudioDevicePause([this](bool pause) {
      const int voices = kit::detail::PlayingVoiceCount();
      calls_.push_back({pause, voices});
    });
  }
  void TearDown() override {
    kit::detail::SetAudioDevicePause(nullptr);
    DeviceMixerTest::TearDown();
  }
  // One device buffer; returns it.
  std::vector<std::int16_t> Mix(int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 1);
    kit::detail::MixAudio(out.data(), frames);
    return out;
  }
  void Settle() { kit::detail::SettleAudioDevice(1000); }

  std::vector<PauseCall> calls_;
};

TEST_F(SoundDevicePauseTest, RestsWhileNothingPlaysAndWakesForTheNextVoice) {
  const int blip = kit::LoadSound(File("blip.wav", LevelWav(300, 1000)).c_str(), 3);
  ASSERT_GE(blip, 1);
  Settle();
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].pause);
  Settle();  // already paused: not told again
  ASSERT_EQ(calls_.size(), 1u);

  kit::PlaySound(blip, PlayMode::kBackground);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_FALSE(calls_[1].pause);
  EXPECT_EQ(calls_[1].voices, 1);
  // The first buffer the resumed device asks for begins with the voice's first sample.
  const std::vector<std::int16_t> out = Mix(1024);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[2 * 299], 1000);
  EXPECT_EQ(out[2 * 300], 0);
  ASSERT_EQ(calls_.size(), 2u);  // the callback itself never tells the device

  Settle();  // the voice has ended: the device rests
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_TRUE(calls_[2].pause);
  EXPECT_EQ(calls_[2].voices, 0);
}

TEST_F(SoundDevicePauseTest, KeepsRunningWhileAnyVoicePlays) {
  const int music = kit::LoadSound(File("music.wav", LevelWav(20000, 100)).c_str(), 3);
  const int blip = kit::LoadSound(File("blip.wav", LevelWav(300, 1000)).c_str(), 3);
  ASSERT_GE(music, 1);
  ASSERT_GE(blip, 1);
  kit::PlaySound(music, PlayMode::kLoop);
  kit::PlaySound(blip, PlayMode::kBackground);
  EXPECT_TRUE(calls_.empty());  // running from the start: nothing to resume
  Mix(1024);
  Settle();  // the blip ended, the music goes on
  kit::StopSound(blip);
  EXPECT_TRUE(calls_.empty());

  kit::StopSound(music);  // the last voice stopped: at once, not at the next frame
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(calls_[0].pause);

  ASSERT_EQ(kit::PlaySoundFile(File("file.wav", LevelWav(300, 10)).c_str(), PlayMode::kBackground),
            0);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_FALSE(calls_[1].pause);
  kit::PlaySound(music, PlayMode::kLoop);
  kit::DeleteSound(blip);  // not playing: nothing changes
  ASSERT_EQ(calls_.size(), 2u);
  Mix(1024);
  Settle();  // the file's voice ended; the music plays
  ASSERT_EQ(calls_.size(), 2u);
  kit::DeleteSound(music);  // releasing the playing sound stops its voice
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_TRUE(calls_[2].pause);
}

}  // namespace
