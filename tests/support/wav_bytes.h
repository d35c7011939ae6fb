// WAV files made in memory, for tests that need a sound of an exact length or content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

inline std::string Le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A RIFF WAVE header (PCM) whose data chunk claims `dataBytes`.
inline std::string WavHeader(int rate, int channels, int bits, std::uint32_t dataBytes) {
  const int frameBytes = channels * bits / 8;
  return "RIFF" + Le32(36 + dataBytes) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(channels) +
         Le32(rate) + Le32(rate * frameBytes) + Le16(frameBytes) + Le16(bits) + "data" +
         Le32(dataBytes);
}

// 16-bit samples as little-endian bytes.
inline std::string SampleBytes(const std::vector<std::int16_t>& samples) {
  std::string out;
  out.reserve(samples.size() * 2);
  for (std::int16_t s : samples) out += Le16(static_cast<std::uint16_t>(s));
  return out;
}

// 44100 Hz stereo 16-bit from interleaved samples.
inline std::string StereoWav(const std::vector<std::int16_t>& samples) {
  return WavHeader(44100, 2, 16, static_cast<std::uint32_t>(samples.size() * 2)) +
         SampleBytes(samples);
}

// 44100 Hz stereo 16-bit of a constant level.
inline std::string LevelWav(std::int64_t frames, std::int16_t level) {
  return StereoWav(std::vector<std::int16_t>(static_cast<std::size_t>(frames * 2), level));
}

}  // namespace testing_support
