// Long sounds: what loading costs, headers that lie, and the read-ahead that streams a
// sound past its head while it plays (continuing, looping, several voices, the end of
// a cut file). The mixer is driven as the audio device would drive it, after waiting
// for the read-ahead, so the samples are compared with the file's own frames.
#include "sound/sound_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/sound.h"
#include "sound/sound_system.h"
#include "support/wav_bytes.h"

namespace {

namespace fs = std::filesystem;
using kit::PlayMode;
using kit::detail::kHeadFrames;
using kit::detail::kMixRate;
using kit::headless::SoundAction;

const std::string kData = QUILLMOOR_TEST_DATA;
constexpr std::uint32_t kT0 = 5000;
constexpr std::int64_t kHeadBytes = std::int64_t{kHeadFrames} * 4;
constexpr std::int64_t kRingBytes = kit::detail::kStreamRingFrames * 4;

using testing_support::Le16;
using testing_support::Le32;
using testing_support::SampleBytes;
using testing_support::WavHeader;

// 44100 Hz stereo whose frames tell where they are: left = frame % 8192, right =
// frame / 8192 (three voices still sum without clipping).
std::string RampWav(std::int64_t frames) {
  std::vector<std::int16_t> s;
  for (std::int64_t i = 0; i < frames; ++i) {
    s.push_back(static_cast<std::int16_t>(i % 8192));
    s.push_back(static_cast<std::int16_t>(i / 8192));
  }
  return WavHeader(kMixRate, 2, 16, static_cast<std::uint32_t>(frames * 4)) + SampleBytes(s);
}
std::int64_t RampAt(const std::vector<std::int16_t>& out, std::int64_t frame) {
  return out[frame * 2] + 8192LL * out[frame * 2 + 1];
}

// The byte length of the MPEG-1/2/2.5 layer III frame whose header starts at `h`, or 0.
std::size_t Mp3FrameBytes(const unsigned char* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1) return 0;
  const int version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static const int kMpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kMpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRates[] = {44100, 48000, 32000};
  const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  const int kbps = version == 3 ? kMpeg1[bitrateIndex] : kMpeg2[bitrateIndex];
  return static_cast<std::size_t>((version == 3 ? 144000 : 72000) * kbps / rate +
                                  ((h[2] >> 1) & 1));
}

void PutBe32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// A long MP3: `copies` of a short lame file's audio frames after its Info frame, whose
// frame count and byte size are set to tell the truth about the whole.
std::string RepeatedMp3(const std::string& shortMp3, int copies) {
  std::ifstream in(shortMp3, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string tag, audio;
  int audioFrames = 0;
  for (std::size_t pos = 0; pos + 4 <= file.size();) {
    const std::size_t size = Mp3FrameBytes(reinterpret_cast<const unsigned char*>(&file[pos]));
    if (size == 0 || pos + size > file.size()) break;
    const std::string frame = file.substr(pos, size);
    if (pos == 0 &&
        (frame.find("Info") != std::string::npos || frame.find("Xing") != std::string::npos)) {
      tag = frame;
    } else {
      audio += frame;
      ++audioFrames;
    }
    pos += size;
  }
  if (tag.empty() || audio.empty()) return {};
  std::size_t at = tag.find("Info");
  if (at == std::string::npos) at = tag.find("Xing");
  const auto flags = static_cast<unsigned char>(tag[at + 7]);
  if (flags & 1) PutBe32(tag, at + 8, static_cast<std::uint32_t>(audioFrames * copies));
  if (flags & 2) {
    PutBe32(tag, at + ((flags & 1) ? 12 : 8),
            static_cast<std::uint32_t>(tag.size() + audio.size() * copies));
  }
  std::string out = tag;
  for (int i = 0; i < copies; ++i) out += audio;
  return out;
}

// Bytes this process has read from files so far.
std::int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

class SoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kit_sound_stream_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    harness_.SetClock(kT0);
    now_ = kT0;
    kit::detail::StartSoundSystem(true, kT0);  // as with an audio device
  }
  void TearDown() override {
    kit::detail::ShutdownSoundSystem();
    EXPECT_EQ(kit::detail::DecodedSoundBytes(), 0);
    fs::remove_all(dir_);
  }

  std::string File(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // A header followed by zeros up to `fileBytes`, without writing them (a sparse file).
  std::string SparseFile(const std::string& name, const std::string& header,
                         std::uintmax_t fileBytes) {
    const std::string path = File(name, header);
    fs::resize_file(path, fileBytes);
    return path;
  }
  std::string LongMp3(const std::string& name, int halfSeconds) {
    const std::string bytes = RepeatedMp3(kData + "/tone440.mp3", halfSeconds);
    EXPECT_FALSE(bytes.empty());
    return File(name, bytes);
  }
  // Mixes as the audio device would, each step once the read-ahead has caught up.
  std::vector<std::int16_t> Mix(std::int64_t frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 12345);
    for (std::int64_t done = 0; done < frames;) {
      const int step = static_cast<int>(std::min<std::int64_t>(frames - done, 8192));
      EXPECT_TRUE(kit::detail::WaitForSoundStreams(30000));
      kit::detail::MixAudio(out.data() + done * 2, step);
      done += step;
    }
    return out;
  }
  void Advance(std::uint32_t ms) {
    now_ += ms;
    harness_.SetClock(now_);
    kit::detail::AdvanceSilentMixer(now_);
  }

  kit::headless::Harness harness_;  // the virtual clock and the sound log
  fs::path dir_;
  std::uint32_t now_ = 0;
};

// How many frames of `out` differ from `expected`'s frames from `from` on.
int FramesDiffering(const std::vector<std::int16_t>& out, const std::vector<std::int16_t>& expected,
                    std::int64_t from) {
  int differing = 0;
  for (std::size_t i = 0; i < out.size(); i += 2) {
    const std::size_t e = static_cast<std::size_t>(from) * 2 + i;
    differing += out[i] != expected.at(e) || out[i + 1] != expected.at(e + 1);
  }
  return differing;
}

// --- Loading ---------------------------------------------------------------------------

// A WAV's length is exact at every rate: as many frames as the decoder gives, also
// where downsampling (96 kHz and above) reaches the last input frame early.
TEST(SoundDecoderTest, WavLengthIsTheFramesDecodedAtEveryRate) {
  struct Case {
    int rate, frames;
  };
  const Case cases[] = {{8000, 7},   {22050, 25}, {48000, 25},  {96000, 25},
                        {96000, 99}, {192000, 6}, {192000, 36}, {384000, 13}};
  const fs::path path =
      fs::temp_directory_path() / ("kit_wav_length_" + std::to_string(::getpid()) + ".wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.frames << " frames");
    std::ofstream(path, std::ios::binary)
        << WavHeader(c.rate, 1, 16, static_cast<std::uint32_t>(c.frames) * 2)
        << SampleBytes(std::vector<std::int16_t>(static_cast<std::size_t>(c.frames), 1000));
    const auto decoder = kit::detail::SoundDecoder::Open(path.string());
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->LengthExact());
    EXPECT_EQ(decoder->LengthFrames(), kit::detail::DecodeSoundFile(path.string()).Frames());
  }
  fs::remove(path);
}

TEST_F(SoundStreamTest, LongAndLyingFilesLoadTheirHeadOnly) {
  constexpr std::uint32_t kHourBytes = 3600u * kMixRate * 4;
  constexpr std::uintmax_t kLiarFileBytes = 64u << 20;
  struct Case {
    std::string path;
    std::int64_t frames;  // the length the kit should take
    std::int64_t tolerance;
  };
  const Case cases[] = {
      {SparseFile("hour.wav", WavHeader(kMixRate, 2, 16, kHourBytes), 44 + kHourBytes),
       kHourBytes / 4, 0},
      // The data chunk claims 4 GB; the file holds 64 MiB.
      {SparseFile("liar.wav", WavHeader(kMixRate, 2, 16, 0xFFFFFFF0u), kLiarFileBytes),
       static_cast<std::int64_t>(kLiarFileBytes - 44) / 4, 0},
      // 1200 half-second copies: ten minutes, told by the Info frame.
      {LongMp3("ten_minutes.mp3", 1200), 1200LL * 21 * 1152 - 576 - 1566, 1152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::int64_t readBefore = BytesReadSoFar();
    ASSERT_GE(readBefore, 0) << "this system has no count of the bytes read";
    const int h = kit::LoadSound(c.path.c_str(), 3);
    ASSERT_GE(h, 1);
    // The head and the headers, not the file.
    EXPECT_LT(BytesReadSoFar() - readBefore, kHeadBytes + (1 << 20));
    EXPECT_LE(kit::detail::DecodedSoundBytes(), kHeadBytes);
    EXPECT_NEAR(kit::detail::SoundLengthFrames(h), c.frames, c.tolerance);

    // Three voices playing: the head and three rings.
    for (int i = 0; i < 3; ++i) kit::PlaySound(h, PlayMode::kLoop, true);
    Mix(kHeadFrames + kMixRate);
    EXPECT_LE(kit::detail::DecodedSoundBytes(), kHeadBytes + 3 * kRingBytes);
    kit::DeleteSound(h);
    EXPECT_EQ(kit::detail::DecodedSoundBytes(), 0);
  }
}

TEST_F(SoundStreamTest, HugeFilesThatAreNotSoundsAreRefusedWithoutReadingThem) {
  const std::string fmt = "fmt " + Le32(16) + Le16(1) + Le16(2) + Le32(kMixRate) +
                          Le32(kMixRate * 4) + Le16(4) + Le16(16);
  const std::string cases[] = {
      SparseFile("zeros.mp3", "", 1u << 30),
      // A chunk that claims to reach past the end, before any data chunk.
      SparseFile("list_past_end.wav",
                 "RIFF" + Le32(0xFFFFFFF0u) + "WAVE" + fmt + "LIST" + Le32(0xFFFFFFF0u), 1u << 30),
      // An ID3v2 tag that claims 256 MiB, over zeros.
      SparseFile("tag.mp3", std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10), 1u << 30),
      // Data before its format.
      SparseFile("data_first.wav", "RIFF" + Le32(0xFFFFFFF0u) + "WAVEdata" + Le32(0xFFFFFFF0u),
                 1u << 30),
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    const std::int64_t readBefore = BytesReadSoFar();
    ASSERT_GE(readBefore, 0) << "this system has no count of the bytes read";
    EXPECT_EQ(kit::LoadSound(path.c_str(), 3), -1);
    EXPECT_EQ(kit::PlaySoundFile(path.c_str(), PlayMode::kBackground), -1);
    EXPECT_LT(BytesReadSoFar() - readBefore, 1 << 20);
  }
  EXPECT_EQ(kit::detail::DecodedSoundBytes(), 0);
}

TEST_F(SoundStreamTest, ShortSoundsStayWholeAndOpenNoStream) {
  const int h = kit::LoadSound(File("short.wav", RampWav(kHeadFrames)).c_str(), 3);
  ASSERT_GE(h, 1);
  EXPECT_EQ(kit::detail::DecodedSoundBytes(), kHeadBytes);
  kit::PlaySound(h, PlayMode::kLoop);
  const std::vector<std::int16_t> out = Mix(kHeadFrames + 10);
  EXPECT_EQ(RampAt(out, kHeadFrames - 1), kHeadFrames - 1);
  EXPECT_EQ(RampAt(out, kHeadFrames), 0);
  EXPECT_EQ(kit::detail::DecodedSoundBytes(), kHeadBytes);  // no ring
}

// --- Playing past the head ---------------------------------------------------------------

TEST_F(SoundStreamTest, StreamedWavPlaysEveryFrameInOrderAcrossHeadAndLoop) {
  const std::int64_t length = kHeadFrames + 2 * kMixRate + 123;
  const int h = kit::LoadSound(File("ramp.wav", RampWav(length)).c_str(), 3);
  kit::PlaySound(h, PlayMode::kLoop);
  const std::int64_t total = length * 5 / 2;
  const std::vector<std::int16_t> out = Mix(total);
  std::int64_t wrong = 0;
  for (std::int64_t i = 0; i < total; ++i) wrong += RampAt(out, i) != i % length;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{total % length}));
}

TEST_F(SoundStreamTest, ContinuingResumesAStreamedSoundWhereItStopped) {
  const int h = kit::LoadSound(File("ramp.wav", RampWav(10 * kMixRate)).c_str(), 3);
  std::int64_t expected = 0;
  // Stopped in the head, then twice past it (the second resume seeks in the file).
  for (std::int64_t stopAt : {std::int64_t{kMixRate} * 3 / 2, std::int64_t{kHeadFrames} + 777,
                              std::int64_t{7} * kMixRate}) {
    SCOPED_TRACE(stopAt);
    kit::PlaySound(h, PlayMode::kLoop, false);
    const std::vector<std::int16_t> out = Mix(stopAt - expected);
    EXPECT_EQ(RampAt(out, 0), expected);
    EXPECT_EQ(RampAt(out, stopAt - expected - 1), stopAt - 1);
    kit::StopSound(h);
    EXPECT_EQ(kit::detail::SoundResumePosition(h), stopAt);
    expected = stopAt;
  }
  kit::PlaySound(h, PlayMode::kBackground, false);
  const std::vector<std::int16_t> out = Mix(1000);
  EXPECT_EQ(RampAt(out, 0), expected);
  EXPECT_EQ(RampAt(out, 999), expected + 999);
}

TEST_F(SoundStreamTest, ResampledStreamGivesTheSamplesOfTheWholeDecode) {
  // 22050 Hz mono, 8-bit: every conversion the decoder makes, with uneven content.
  std::string bytes = WavHeader(22050, 1, 8, 22050 * 8);
  std::uint32_t seed = 1;
  for (int i = 0; i < 22050 * 8; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>((seed >> 16) & 0xFF);
  }
  const std::string path = File("noise22k.wav", bytes);
  const kit::detail::DecodedSound whole = kit::detail::DecodeSoundFile(path);
  ASSERT_TRUE(whole.ok);
  const int h = kit::LoadSound(path.c_str(), 3);
  ASSERT_EQ(kit::detail::SoundLengthFrames(h), whole.Frames());

  kit::PlaySound(h, PlayMode::kLoop);
  const std::int64_t firstStop = kHeadFrames + 4321;
  EXPECT_EQ(FramesDiffering(Mix(firstStop), whole.samples, 0), 0);
  kit::StopSound(h);
  kit::PlaySound(h, PlayMode::kLoop, false);  // seeks to an odd output frame
  EXPECT_EQ(FramesDiffering(Mix(whole.Frames() - firstStop), whole.samples, firstStop), 0);
  EXPECT_EQ(FramesDiffering(Mix(1000), whole.samples, 0), 0);  // round the loop
}

TEST_F(SoundStreamTest, StreamedMp3FollowsTheWholeDecodeAndLoopsBackToItsStart) {
  const std::string path = LongMp3("twelve_seconds.mp3", 24);
  const kit::detail::DecodedSound whole = kit::detail::DecodeSoundFile(path);
  ASSERT_TRUE(whole.ok);
  const int h = kit::LoadSound(path.c_str(), 3);
  ASSERT_GE(h, 1);
  kit::PlaySound(h, PlayMode::kLoop);
  const std::int64_t stopAt = kHeadFrames + kMixRate + 999;
  // The head is the decode's own start; after it the stream seeks into the file, and
  // mpg123's sample-exact seek gives the very same frames.
  EXPECT_EQ(FramesDiffering(Mix(kHeadFrames), whole.samples, 0), 0);
  EXPECT_EQ(FramesDiffering(Mix(stopAt - kHeadFrames), whole.samples, kHeadFrames), 0);
  kit::StopSound(h);
  kit::PlaySound(h, PlayMode::kLoop, false);
  EXPECT_EQ(FramesDiffering(Mix(whole.Frames() - stopAt), whole.samples, stopAt), 0);
  EXPECT_EQ(kit::detail::SoundLengthFrames(h), whole.Frames());
  // Across the loop point: the file's start again, exactly.
  EXPECT_EQ(FramesDiffering(Mix(2000), whole.samples, 0), 0);
}

TEST_F(SoundStreamTest, EachStreamedVoiceReadsItsOwnPosition) {
  const std::int64_t length = 12 * kMixRate;
  const int h = kit::LoadSound(File("ramp.wav", RampWav(length)).c_str(), 3);
  const std::int64_t gap = kHeadFrames + 1111;
  kit::PlaySound(h, PlayMode::kBackground);
  Mix(gap);
  kit::PlaySound(h, PlayMode::kBackground);
  Mix(gap);
  kit::PlaySound(h, PlayMode::kBackground);
  Mix(10);
  // A fourth play restarts the oldest voice (and its stream) from the top.
  kit::PlaySound(h, PlayMode::kBackground);
  ASSERT_EQ(kit::detail::SoundVoicePositions(h), (std::vector<std::int64_t>{gap + 10, 10, 0}));
  const std::int64_t frames = kMixRate;
  const std::vector<std::int16_t> out = Mix(frames);
  std::int64_t wrong = 0;
  for (std::int64_t i = 0; i < frames; ++i) {
    std::int64_t left = 0, right = 0;
    for (std::int64_t at : {gap + 10 + i, 10 + i, i}) {
      left += at % 8192;
      right += at / 8192;
    }
    wrong += out[i * 2] != left || out[i * 2 + 1] != right;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SoundStreamTest, CutMp3EndsWhereItsFramesEndWhateverItsTagSays) {
  const std::string full = RepeatedMp3(kData + "/tone440.mp3", 24);
  const std::string path = File("cut.mp3", full.substr(0, full.size() * 3 / 5));
  const kit::detail::DecodedSound whole = kit::detail::DecodeSoundFile(path);
  ASSERT_TRUE(whole.ok);
  ASSERT_GT(whole.Frames(), kHeadFrames);
  const int h = kit::LoadSound(path.c_str(), 3);
  EXPECT_GT(kit::detail::SoundLengthFrames(h), whole.Frames());  // what the tag says
  kit::PlaySound(h, PlayMode::kBackground);
  std::int64_t mixed = 0;
  while (kit::IsSoundPlaying(h) && mixed < 20 * kMixRate) {
    Mix(1024);
    mixed += 1024;
  }
  EXPECT_FALSE(kit::IsSoundPlaying(h));
  EXPECT_EQ(kit::detail::SoundLengthFrames(h), whole.Frames());
  EXPECT_EQ(mixed, (whole.Frames() + 1023) / 1024 * 1024);
  EXPECT_EQ(harness_.SoundEvents(SoundAction::kFinished, "cut.mp3").size(), 1u);
}

TEST_F(SoundStreamTest, PlaySoundFileStreamsALongFileAndFreesItWhenItEnds) {
  const std::string path = File("ramp.wav", RampWav(kHeadFrames + kMixRate));
  ASSERT_EQ(kit::PlaySoundFile(path.c_str(), PlayMode::kBackground), 0);
  const std::vector<std::int16_t> out = Mix(kHeadFrames + kMixRate + 100);
  EXPECT_EQ(RampAt(out, kHeadFrames + kMixRate - 1), kHeadFrames + kMixRate - 1);
  EXPECT_EQ(out[(kHeadFrames + kMixRate) * 2], 0);  // silence after the end
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  EXPECT_EQ(harness_.SoundEvents(SoundAction::kFinished, "ramp.wav").size(), 1u);
  EXPECT_EQ(kit::detail::DecodedSoundBytes(), 0);
}

// --- Without an audio device ---------------------------------------------------------------

TEST_F(SoundStreamTest, WithoutADeviceLongSoundsMoveOnTheClockAndReadNothing) {
  kit::detail::ShutdownSoundSystem();
  kit::detail::StartSoundSystem(false, now_);
  const std::string path = File("ramp.wav", RampWav(10 * kMixRate));
  const int h = kit::LoadSound(path.c_str(), 3);
  kit::PlaySound(h, PlayMode::kBackground);
  const std::int64_t readBefore = BytesReadSoFar();
  ASSERT_GE(readBefore, 0) << "this system has no count of the bytes read";
  Advance(6000);
  kit::StopSound(h);
  EXPECT_EQ(kit::detail::SoundResumePosition(h), 6 * kMixRate);
  kit::PlaySound(h, PlayMode::kBackground, false);
  Advance(5000);
  EXPECT_FALSE(kit::IsSoundPlaying(h));
  EXPECT_LT(BytesReadSoFar() - readBefore, 4096);  // the reading of /proc/self/io itself
  EXPECT_EQ(kit::detail::DecodedSoundBytes(), kHeadBytes);
  const auto finished = harness_.SoundEvents(SoundAction::kFinished, "ramp.wav");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].timeMs, kT0 + 10000);
}

}  // namespace
