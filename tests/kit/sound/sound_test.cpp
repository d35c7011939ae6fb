// The kit's sound: decoding, voices, "continuing", the silent clock-driven mixer, the
// sample mixer and the sound log. The mixer is driven directly: a Harness gives the
// virtual clock that the sound calls read, without starting the kit (except for the
// blocking plays, which need window-message processing).
#include "kit/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/window.h"
#include "sound/sound_system.h"
#include "support/wav_bytes.h"

namespace {

namespace fs = std::filesystem;
using kit::PlayMode;
using kit::detail::kMixRate;
using kit::headless::SoundAction;
using kit::headless::SoundEvent;

const std::string kData = QUILLMOOR_TEST_DATA;
constexpr std::uint32_t kT0 = 5000;

// Truncates to whole frames: 336 ms at 44100 Hz is 14817.6 and gives 14817. The 64-bit parameter
// matters, because ten minutes makes the product 26,460,000,000 before the division, which a
// 32-bit int cannot hold.
std::int64_t MsToFrames(std::int64_t ms) { return ms * kMixRate / 1000; }

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
  // the file closed before a caller tries to load it.
  std::ofstream(path, std::ios::binary) << bytes;
}

using testing_support::Le16;
using testing_support::Le32;
using testing_support::StereoWav;

// A sound whose samples tell where it is: left = frame % 32768, right = frame / 32768.
std::string RampWav(int frames) {
  // Frame 40000 is stored as left 7232, right 1, and RampFrameAt turns that back into 7232 + 32768
  // = 40000. The split is needed because a 16-bit sample alone cannot number a sound longer than
  // 32768 frames, which is less than a second.
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(static_cast<std::int16_t>(i % 32768));
    s.push_back(static_cast<std::int16_t>(i / 32768));
  }
  return StereoWav(s);
}

// Inverse of RampWav. The result is a frame number only while a single ramp voice is heard; the
// sum of two voices decodes to nothing useful.
std::int64_t RampFrameAt(const std::vector<std::int16_t>& out, int frame) {
  return out[frame * 2] + 32768LL * out[frame * 2 + 1];
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("kit_sound_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    StartAt(kT0, false);
  }
  void TearDown() override {
    // The sound system goes down while harness_ still exists, and before the files it loaded from
    // are removed.
    kit::detail::ShutdownSoundSystem();
    fs::remove_all(dir_);
  }

  // Gives now_, the harness clock and the sound system the same starting time. It does not stop a
  // running system, so tests that restart call ShutdownSoundSystem first.
  void StartAt(std::uint32_t t, bool withDevice) {
    now_ = t;
    harness_.SetClock(t);
    kit::detail::StartSoundSystem(withDevice, t);
  }
  // Moves the virtual clock and lets the silent mixer follow it.
  void Advance(std::uint32_t ms) {
    // Unsigned addition wraps at 2^32, which the clock wrap test relies on: 0xFFFFFF00 + 0x150
    // becomes 0x50.
    now_ += ms;
    harness_.SetClock(now_);
    kit::detail::AdvanceSilentMixer(now_);
  }
  // Writes a file into the test's folder; returns its path.
  std::string File(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    WriteBytes(p, bytes);
    return p.string();
  }
  // Calls with the same length rewrite the same file with the same bytes, so a test may load one
  // length repeatedly.
  int LoadRamp(int frames, int voices = 3) {
    return kit::LoadSound(File("ramp" + std::to_string(frames) + ".wav", RampWav(frames)).c_str(),
                          voices);
  }
  std::vector<std::int16_t> Mix(int frames) {
    // The non-zero fill exposes any sample the mixer leaves unwritten; with a zeroed buffer the
    // silence checks would pass even if MixAudio did nothing.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 12345);
    kit::detail::MixAudio(out.data(), frames);
    return out;
  }
  // Returns copies in log order, so the result stays valid after the log is cleared or grows.
  std::vector<SoundEvent> Events(SoundAction action) {
    std::vector<SoundEvent> out;
    for (const SoundEvent& e : kit::detail::SoundLog()) {
      if (e.action == action) out.push_back(e);
    }
    return out;
  }

  kit::headless::Harness harness_;  // the virtual clock and the sound log
  fs::path dir_;
  std::uint32_t now_ = 0;
};

// --- Decoding ----------------------------------------------------------------------

struct FixtureCase {
  const char* file;
  double seconds;    // expected length
  double tolerance;  // seconds
  double hz;         // tone frequency
  bool mono;         // both channels must be equal
};

TEST_F(SoundTest, DecodesFixturesToStereo44100AtTheirLengthAndPitch) {
  const FixtureCase cases[] = {
      {"tone440.mp3", 0.5, 0.03, 440, false},
      {"tone880_mono22k.mp3", 0.2, 0.03, 880, true},
      {"tone440_stereo.wav", 0.5, 0.0, 440, false},
      {"tone880_mono22k.wav", 0.2, 0.0, 880, true},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    kit::detail::DecodedSound d = kit::detail::DecodeSoundFile(kData + "/" + c.file);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.samples.size() % 2, 0u);
    // The extra 1e-4 s is about 4.4 frames, which leaves the WAV cases, with a tolerance of 0,
    // room for rounding only.
    EXPECT_NEAR(d.Frames() / static_cast<double>(kMixRate), c.seconds, c.tolerance + 1e-4);
    int peak = 0, crossings = 0, unequal = 0;
    for (int i = 0; i < d.Frames(); ++i) {
      const int l = d.samples[i * 2], r = d.samples[i * 2 + 1];
      peak = std::max(peak, std::abs(l));
      if (l != r) ++unequal;
      // Counts sign changes in the left channel, with zero taken as positive. A tone crosses zero
      // twice per cycle, so 440 Hz over 0.5 s gives about 440 crossings, and 440 / 2 / 0.5 is 440
      // Hz again.
      if (i > 0 && (d.samples[(i - 1) * 2] < 0) != (l < 0)) ++crossings;
    }
    EXPECT_GT(peak, 12000);  // the tones are written at half of full scale
    if (c.mono) {
      EXPECT_EQ(unequal, 0);
    }
    // A wrong rate conversion would shift the pitch.
    const double hz = crossings / 2.0 / (d.Frames() / static_cast<double>(kMixRate));
    // Five percent is 22 Hz at 440 and 44 Hz at 880, so a tone that is an octave off fails
    // clearly.
    EXPECT_NEAR(hz, c.hz, c.hz * 0.05);
  }
}

TEST_F(SoundTest, TruncatedMp3DecodesPartly) {
  kit::detail::DecodedSound d = kit::detail::DecodeSoundFile(kData + "/tone440_truncated.mp3");
  ASSERT_TRUE(d.ok);
  // A damaged file counts as loaded when some of it decodes. The bounds are 4410 and 19845 frames:
  // more than a scrap, less than the whole half second.
  EXPECT_GT(d.Frames(), MsToFrames(100));
  EXPECT_LT(d.Frames(), MsToFrames(450));
  EXPECT_GE(kit::LoadSound((kData + "/tone440_truncated.mp3").c_str()), 1);
}

TEST_F(SoundTest, UndecodableFilesGiveMinusOneAndLogTheFailure) {
  // A well-formed header with no data chunk. The RIFF size 28 is 4 bytes for WAVE, 8 for the fmt
  // chunk header and 16 for its body, which describes 16-bit stereo PCM.
  const std::string fmtOnly = "RIFF" + Le32(28) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(2) +
                              Le32(kMixRate) + Le32(kMixRate * 4) + Le16(4) + Le16(16);
  std::string float32 = StereoWav({1, 2, 3, 4});
  // Offset 20 is 12 bytes of RIFF header plus 8 bytes of fmt chunk header. Only the low byte of
  // the little-endian tag changes, from 1 to 3.
  float32[20] = 3;  // format tag: IEEE float
  std::string garbage;
  for (int i = 0; i < 4000; ++i) garbage += "this is not a sound file\n";
  // A folder with a sound file's name: the path exists, but there is no file to read.
  fs::create_directories(dir_ / "folder.mp3");
  const std::string cases[] = {
      (dir_ / "missing.mp3").string(),
      (dir_ / "folder.mp3").string(),
      File("empty.mp3", ""),
      File("garbage.mp3", garbage),
      File("nodata.wav", fmtOnly),
      File("float.wav", float32),
      File("emptydata.wav", StereoWav({})),
      "",
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(kit::detail::DecodeSoundFile(path).ok);
    // Cleared after the direct decode, so the two failures counted below come from LoadSound and
    // PlaySoundFile, one each.
    kit::detail::SoundLog().clear();
    EXPECT_EQ(kit::LoadSound(path.c_str()), -1);
    EXPECT_EQ(kit::PlaySoundFile(path.c_str(), PlayMode::kBackground), -1);
    std::vector<SoundEvent> failed = Events(SoundAction::kLoadFailed);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].path, path);
    EXPECT_EQ(failed[0].handle, -1);
  }
  EXPECT_EQ(kit::detail::LoadedSoundCount(), 0);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
}

TEST_F(SoundTest, Cp932PathIsConvertedForTheFileSystem) {
  // "音" by its Unicode name: UTF-8 bytes on Linux, UTF-16 on Windows.
  WriteBytes(dir_ / fs::path(u8"\u97F3.wav"), RampWav(100));
  // Joining with an empty name leaves a trailing separator, to which the raw bytes are appended.
  // They are not valid UTF-8, so the load succeeds only if the path is converted first.
  const std::string cp932 = (dir_ / "").string() + "\x89\xB9.wav";  // "音" in CP932
  int h = kit::LoadSound(cp932.c_str());
  EXPECT_GE(h, 1);
  ASSERT_FALSE(kit::detail::SoundLog().empty());
  // The log keeps the path as the caller passed it, not the converted one.
  EXPECT_EQ(kit::detail::SoundLog().back().path, cp932);
}

// --- Voices and positions ----------------------------------------------------------

TEST_F(SoundTest, ThreeVoicesOverlapAndAFourthRestartsTheOldest) {
  // Two seconds is long enough that no voice ends by itself during the test.
  int h = LoadRamp(kMixRate * 2);
  for (int i = 0; i < 3; ++i) {
    kit::PlaySound(h, PlayMode::kBackground);
    Advance(100);
  }
  // Positions are listed from the oldest voice to the newest: started at 0, 100 and 200 ms, and
  // read at 300 ms.
  EXPECT_EQ(kit::detail::SoundVoicePositions(h),
            (std::vector<std::int64_t>{MsToFrames(300), MsToFrames(200), MsToFrames(100)}));
  kit::PlaySound(h, PlayMode::kBackground);
  // The voice at 300 ms was taken over, and it now stands last because it is the newest.
  EXPECT_EQ(kit::detail::SoundVoicePositions(h),
            (std::vector<std::int64_t>{MsToFrames(200), MsToFrames(100), 0}));

  int single = LoadRamp(kMixRate, 1);
  kit::PlaySound(single, PlayMode::kBackground);
  Advance(100);
  kit::PlaySound(single, PlayMode::kBackground);
  EXPECT_EQ(kit::detail::SoundVoicePositions(single), (std::vector<std::int64_t>{0}));
  // Three voices of the first sound plus the single one; the limit is per sound, not shared.
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 4);
}

TEST_F(SoundTest, OverlappingVoicesAreSummedAndClamped) {
  auto constant = [&](const char* name, std::int16_t v) {
    // 200 samples are 100 stereo frames, more than the few frames mixed here, so no voice ends
    // before it is stopped.
    return kit::LoadSound(File(name, StereoWav(std::vector<std::int16_t>(200, v))).c_str());
  };
  int loud = constant("loud.wav", 20000);
  int quiet = constant("quiet.wav", -7000);
  int low = constant("low.wav", -20000);
  kit::PlaySound(loud, PlayMode::kBackground);
  kit::PlaySound(quiet, PlayMode::kBackground);
  EXPECT_EQ(Mix(1)[0], 13000);
  kit::PlaySound(loud, PlayMode::kBackground);
  // Two loud voices and the quiet one add up to 20000 + 20000 - 7000 = 33000, just over the 16-bit
  // limit. Wrapping instead of clamping would give a negative sample.
  EXPECT_EQ(Mix(1)[1], 32767);
  // Stops both loud voices at once. Were one left, the next sum would be -27000 and would not
  // reach the lower clamp.
  kit::StopSound(loud);
  kit::PlaySound(low, PlayMode::kBackground);
  kit::PlaySound(low, PlayMode::kBackground);
  EXPECT_EQ(Mix(1)[0], -32768);
  kit::StopSound(low);
  kit::StopSound(quiet);
  std::vector<std::int16_t> silence = Mix(4);
  EXPECT_EQ(silence, std::vector<std::int16_t>(8, 0));
}

TEST_F(SoundTest, LoopWrapsSeamlesslyAndNeverEnds) {
  const int length = 1000;
  int h = LoadRamp(length);
  kit::PlaySound(h, PlayMode::kLoop);
  // Leaves the voice at frame 998, so the next four frames straddle the end: 998, 999, 0, 1.
  Mix(length - 2);
  std::vector<std::int16_t> out = Mix(4);
  EXPECT_EQ(RampFrameAt(out, 0), length - 2);
  EXPECT_EQ(RampFrameAt(out, 1), length - 1);
  EXPECT_EQ(RampFrameAt(out, 2), 0);
  EXPECT_EQ(RampFrameAt(out, 3), 1);

  Advance(10 * 60 * 1000);  // ten minutes of clock in one step
  EXPECT_TRUE(kit::IsSoundPlaying(h));
  // The voice stood at frame 2 after the mixing. Ten minutes are 26,460,000 frames, an exact
  // multiple of 1000, so it is back at frame 2.
  EXPECT_EQ(kit::detail::SoundVoicePositions(h),
            (std::vector<std::int64_t>{(2 + MsToFrames(10 * 60 * 1000)) % length}));
  EXPECT_TRUE(Events(SoundAction::kFinished).empty());
}

TEST_F(SoundTest, OnceEndsAndLogsTheFinishAtTheClockReadingItEndedOn) {
  // 1000 frames last 22.68 ms: the end falls in the 23rd millisecond, whatever steps
  // the clock takes to get there.
  for (std::uint32_t step : {1u, 7u, 500u}) {
    SCOPED_TRACE(step);
    kit::detail::SoundLog().clear();
    int h = LoadRamp(1000);
    // The clock keeps running from one step size to the next, so each round measures from its own
    // start.
    const std::uint32_t start = now_;
    kit::PlaySound(h, PlayMode::kBackground);
    while (now_ - start < 600) Advance(step);
    EXPECT_FALSE(kit::IsSoundPlaying(h));
    std::vector<SoundEvent> done = Events(SoundAction::kFinished);
    ASSERT_EQ(done.size(), 1u);
    // After 22 ms only 970 frames have played, after 23 ms 1014. With the 500 ms step the mixer
    // sees the end much later, yet the event must carry the time at which the sound ran out.
    EXPECT_EQ(done[0].timeMs, start + 23);
    EXPECT_EQ(done[0].handle, h);
    kit::DeleteSound(h);
  }
}

TEST_F(SoundTest, OnceEndsInTheMixerAndOutputsSilenceAfterIt) {
  int h = LoadRamp(10);
  kit::PlaySound(h, PlayMode::kBackground);
  std::vector<std::int16_t> out = Mix(12);
  EXPECT_EQ(RampFrameAt(out, 9), 9);
  // Samples 20 and 22 are the left channel of frames 10 and 11, the first two past the end. The
  // right channel proves nothing here, as it is 0 throughout a ramp this short.
  EXPECT_EQ(out[20], 0);
  EXPECT_EQ(out[22], 0);
  EXPECT_FALSE(kit::IsSoundPlaying(h));
  std::vector<SoundEvent> done = Events(SoundAction::kFinished);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].handle, h);
}

TEST_F(SoundTest, ContinuingResumesFromWhereTheHandleWasStopped) {
  int h = LoadRamp(kMixRate * 2);
  // Never stopped: continuing starts at the top.
  kit::PlaySound(h, PlayMode::kLoop, false);
  Advance(300);
  kit::StopSound(h);
  EXPECT_FALSE(kit::IsSoundPlaying(h));
  EXPECT_EQ(kit::detail::SoundResumePosition(h), MsToFrames(300));
  Advance(5000);  // a stopped sound does not move
  kit::PlaySound(h, PlayMode::kLoop, false);
  // Mixing one frame both reads frame 13230 and moves the voice on to 13231, hence the + 1 in the
  // next check.
  EXPECT_EQ(RampFrameAt(Mix(1), 0), MsToFrames(300));
  // Already playing: continuing starts nothing new.
  kit::PlaySound(h, PlayMode::kLoop, false);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{MsToFrames(300) + 1}));
  // Stopping again with nothing playing keeps the position; from the top ignores it.
  kit::StopSound(h);
  kit::StopSound(h);
  kit::PlaySound(h, PlayMode::kBackground, true);
  EXPECT_EQ(RampFrameAt(Mix(1), 0), 0);
  kit::StopSound(h);
  // The play from the top got one frame far, and stopping it replaced the saved 13231 with 1.
  EXPECT_EQ(kit::detail::SoundResumePosition(h), 1);
  // A sound that ended by itself continues from the top.
  kit::PlaySound(h, PlayMode::kBackground, false);
  // Three seconds outlast the two-second sound, so it ends by itself and the saved position 1 no
  // longer counts.
  Advance(3000);
  kit::PlaySound(h, PlayMode::kBackground, false);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{0}));
}

TEST_F(SoundTest, InvalidHandlesDoNothing) {
  int h = LoadRamp(1000);
  kit::DeleteSound(h);
  kit::detail::SoundLog().clear();
  // Covers the value a failed load returns, zero, a handle already deleted and one not handed out.
  for (int bad : {-1, 0, h, 99999}) {
    kit::PlaySound(bad, PlayMode::kLoop);
    // Must return at once: the kit is not started in this fixture, and no voice exists whose end
    // could be awaited.
    kit::PlaySound(bad, PlayMode::kToEnd);
    kit::StopSound(bad);
    EXPECT_FALSE(kit::IsSoundPlaying(bad));
    kit::DeleteSound(bad);
  }
  // An invalid handle leaves no trace in the log, unlike stopping a valid sound that is not
  // playing, which is recorded.
  EXPECT_TRUE(kit::detail::SoundLog().empty());
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  // A handle is never handed out again.
  EXPECT_NE(LoadRamp(1000), h);
}

TEST_F(SoundTest, DeleteStopsTheVoicesAndShutdownReleasesEverything) {
  int a = LoadRamp(kMixRate);
  int b = LoadRamp(kMixRate / 2);
  kit::PlaySound(a, PlayMode::kLoop);
  kit::PlaySound(b, PlayMode::kLoop);
  kit::DeleteSound(a);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 1);
  EXPECT_TRUE(kit::IsSoundPlaying(b));
  const std::size_t logged = kit::detail::SoundLog().size();
  // TearDown calls this again, so shutting down an already stopped system has to work as well.
  kit::detail::ShutdownSoundSystem();
  EXPECT_EQ(kit::detail::LoadedSoundCount(), 0);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  EXPECT_FALSE(kit::IsSoundPlaying(b));
  EXPECT_EQ(kit::detail::SoundLog().size(), logged);  // the log is kept
}

// --- The silent mixer's clock ------------------------------------------------------

TEST_F(SoundTest, ClockWrapDoesNotJumpAndBackwardStepsMoveNothing) {
  kit::detail::ShutdownSoundSystem();
  // Starts 256 ms before the 32-bit clock wraps to zero.
  StartAt(0xFFFFFF00u, false);
  int h = LoadRamp(kMixRate * 2);
  kit::PlaySound(h, PlayMode::kBackground);
  Advance(0x150);  // across the wrap to 0x00000050
  ASSERT_EQ(now_, 0x50u);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{MsToFrames(0x150)}));
  // A reading from before the last one re-anchors without moving the voices.
  kit::detail::AdvanceSilentMixer(0x40);
  // Counts the full 100 ms from the new anchor 0x40; measured from 0x50 it would be only 84 ms.
  kit::detail::AdvanceSilentMixer(0x40 + 100);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h),
            (std::vector<std::int64_t>{MsToFrames(0x150) + MsToFrames(100)}));
}

TEST_F(SoundTest, MillisecondStepsDoNotDrift) {
  int h = LoadRamp(kMixRate * 3);
  kit::PlaySound(h, PlayMode::kBackground);
  // One millisecond is 44.1 frames. Dropping the fraction at each step would end at 88000 instead
  // of 88200, so the mixer has to carry it over.
  for (int i = 0; i < 2000; ++i) Advance(1);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{2 * kMixRate}));
}

TEST_F(SoundTest, WithADeviceOnlyTheMixerMovesTheVoices) {
  kit::detail::ShutdownSoundSystem();
  StartAt(kT0, true);
  int h = LoadRamp(kMixRate);
  kit::PlaySound(h, PlayMode::kBackground);
  Advance(500);
  // With a device the clock must not move the voices, or each frame would be counted twice: once
  // by the clock and once by MixAudio.
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{0}));
  Mix(256);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{256}));
}

// --- The log -------------------------------------------------------------------------

TEST_F(SoundTest, LogRecordsEachActionWithItsTime) {
  kit::detail::SoundLog().clear();
  const std::string path = File("ramp.wav", RampWav(kMixRate));
  int h = kit::LoadSound(path.c_str());
  Advance(10);
  kit::PlaySound(h, PlayMode::kLoop, true);
  Advance(10);
  kit::StopSound(h);
  Advance(10);
  kit::PlaySound(h, PlayMode::kBackground, false);
  kit::StopSound(h);
  kit::StopSound(h);  // not playing: still logged
  Advance(10);
  kit::DeleteSound(h);
  Advance(10);
  ASSERT_EQ(kit::PlaySoundFile(path.c_str(), PlayMode::kBackground), 0);
  // The one-second file started at kT0 + 50, so its end at kT0 + 1050 lies well inside this single
  // step.
  Advance(2000);

  struct Expected {
    std::uint32_t time;
    SoundAction action;
    // The mode is compared as a number: 1 stands for kLoop and 0 for kBackground in the rows
    // below.
    int handle, mode;
    bool fromTop;
  };
  const Expected expected[] = {
      {kT0, SoundAction::kLoad, h, 0, true},
      {kT0 + 10, SoundAction::kPlay, h, 1, true},
      {kT0 + 20, SoundAction::kStop, h, 0, true},
      {kT0 + 30, SoundAction::kPlay, h, 0, false},
      {kT0 + 30, SoundAction::kStop, h, 0, true},
      {kT0 + 30, SoundAction::kStop, h, 0, true},
      {kT0 + 40, SoundAction::kRelease, h, 0, true},
      {kT0 + 50, SoundAction::kPlay, -1, 0, true},
      {kT0 + 1050, SoundAction::kFinished, -1, 0, true},
  };
  const std::vector<SoundEvent>& log = kit::detail::SoundLog();
  // Has to be fatal, since the loop runs over the log's length and would read past the end of
  // expected if the log were longer.
  ASSERT_EQ(log.size(), std::size(expected));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(log[i].Describe());
    EXPECT_EQ(log[i].timeMs, expected[i].time);
    EXPECT_EQ(log[i].action, expected[i].action);
    EXPECT_EQ(log[i].handle, expected[i].handle);
    EXPECT_EQ(log[i].path, path);
    // Mode and fromTop are checked for plays only; in the other rows these columns are fillers.
    if (expected[i].action == SoundAction::kPlay) {
      EXPECT_EQ(log[i].mode, expected[i].mode);
      EXPECT_EQ(log[i].fromTop, expected[i].fromTop);
    }
  }
  EXPECT_NE(log[3].Describe().find("continuing"), std::string::npos);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);  // the file voice is gone

  kit::detail::EnableSoundLog(false);
  kit::PlaySoundFile(path.c_str(), PlayMode::kBackground);
  // Switching the log off stops new entries but keeps those already recorded.
  EXPECT_EQ(kit::detail::SoundLog().size(), std::size(expected));
}

// --- Blocking plays (the kit started on the headless backend) ------------------------

class SoundToEndTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(kit::Start(), 0);  // starts the sound system at the harness's clock
    // Takes the time from the harness, so that a later Advance would count from where Start left
    // the clock.
    now_ = harness_.Clock();
  }
  void TearDown() override {
    // Reverse order of SetUp: the kit goes down first, then the sound system and the folder.
    kit::Shutdown();
    SoundTest::TearDown();
  }
};

TEST_F(SoundToEndTest, ToEndReturnsWhenTheSoundHasFinished) {
  // 11025 frames, exactly 250 ms.
  const std::string path = File("ramp.wav", RampWav(kMixRate / 4));
  int h = kit::LoadSound(path.c_str());
  const std::uint32_t start = harness_.Clock();
  // The test does not call Advance; the blocking play itself has to move the virtual clock while
  // it waits.
  kit::PlaySound(h, PlayMode::kToEnd);
  EXPECT_FALSE(kit::IsSoundPlaying(h));
  EXPECT_GE(harness_.Clock() - start, 250u);
  // Leaves 10 ms for the wait to notice the end, while the logged finish time below must be exact.
  EXPECT_LE(harness_.Clock() - start, 260u);

  const std::uint32_t fileStart = harness_.Clock();
  EXPECT_EQ(kit::PlaySoundFile(path.c_str(), PlayMode::kToEnd), 0);
  EXPECT_GE(harness_.Clock() - fileStart, 250u);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  std::vector<SoundEvent> done = Events(SoundAction::kFinished);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].timeMs, start + 250);
  EXPECT_EQ(done[1].timeMs, fileStart + 250);
  EXPECT_EQ(done[1].handle, -1);
}

TEST_F(SoundToEndTest, ToEndReturnsEarlyWhenTheWindowCloses) {
  int h = LoadRamp(kMixRate * 10);
  const std::uint32_t start = harness_.Clock();
  // Has to be scheduled before the play, because the test gets no control back until the call
  // returns.
  harness_.AtTime(start + 100, [](kit::headless::Input& in) { in.CloseWindow(); });
  kit::PlaySound(h, PlayMode::kToEnd);
  EXPECT_LT(harness_.Clock() - start, 200u);
  // Closing the window ends only the wait. The voice plays on, and TearDown has to cope with it.
  EXPECT_TRUE(kit::IsSoundPlaying(h));
}

}  // namespace
