// Decoding sound files to the mixer's format (16-bit stereo at kMixRate): MP3 through
// libmpg123, RIFF WAV (8/16-bit PCM, mono or stereo) by hand. Other rates are
// resampled linearly.
#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "sound_system.h"

namespace kit::detail {
namespace {

// Linear interpolation from `rate` to kMixRate, stereo interleaved in and out.
std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& in, long rate) {
  // A matching rate needs no work, and a rate of zero or less would break the division below, so
  // both return the input unchanged.
  if (rate == kMixRate || rate <= 0) return in;
  const std::int64_t inFrames = static_cast<std::int64_t>(in.size() / 2);
  if (inFrames == 0) return {};
  // Adding rate / 2 rounds to the nearest frame: 5 frames at twice kMixRate give 6 / 2 = 3 frames,
  // not 2.
  const std::int64_t outFrames = (inFrames * kMixRate + rate / 2) / rate;
  // At least one frame comes out, so a very short sound at a high rate does not vanish.
  std::vector<std::int16_t> out(static_cast<std::size_t>(std::max<std::int64_t>(outFrames, 1)) * 2);
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(out.size() / 2); ++i) {
    // The source position is i * rate / kMixRate, split into a whole frame and a remainder. At
    // half of kMixRate, output frame 3 gives idx 1 and frac kMixRate / 2, halfway between source
    // frames 1 and 2.
    const std::int64_t num = i * rate;
    const std::int64_t idx = num / kMixRate;
    const std::int64_t frac = num % kMixRate;
    // The last source frame has no successor, so it is blended with itself and held.
    const std::int64_t next = idx + 1 < inFrames ? idx + 1 : inFrames - 1;
    for (int c = 0; c < 2; ++c) {
      const std::int64_t a = in[static_cast<std::size_t>(std::min(idx, inFrames - 1) * 2 + c)];
      const std::int64_t b = in[static_cast<std::size_t>(next * 2 + c)];
      // The result lies between a and b, so the narrowing cast cannot overflow.
      out[static_cast<std::size_t>(i * 2 + c)] =
          static_cast<std::int16_t>(a + (b - a) * frac / kMixRate);
    }
  }
  return out;
}

// DecodeSoundFile asks this before any fopen, which keeps folders, pipes and devices away from the
// decoders.
bool IsRegularNonEmptyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_size > 0;
}

// Appends to `bytes`. A read error ends the loop just as the end of the file does, so the caller
// then gets the bytes read so far.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

std::uint32_t Le32(const unsigned char* p) {
  // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would overflow
  // an int. Bytes 44 AC 00 00 give 44100.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool StartsWithRiffWave(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char head[12] = {};
  std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  // Bytes 4 to 7 hold the RIFF size and are not checked. A file shorter than 12 bytes fails here
  // and goes to the MP3 path.
  return n == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// RIFF WAVE with PCM (or extensible PCM) data, 8 or 16 bits, 1 or 2 channels. A data
// chunk cut short by the end of the file yields what is there.
DecodedSound DecodeWav(const std::string& path) {
  DecodedSound result;
  std::vector<unsigned char> file;
  if (!ReadWholeFile(path, &file) || file.size() < 12) return result;
  int channels = 0, bits = 0;
  long rate = 0;
  bool haveFormat = false;
  std::size_t pos = 12;
  // A chunk needs its full 8-byte header (id and size) inside the file; fewer trailing bytes end
  // the walk.
  while (pos + 8 <= file.size()) {
    const unsigned char* chunk = &file[pos];
    const std::uint32_t size = Le32(chunk + 4);
    const std::size_t bodyStart = pos + 8;
    const std::size_t available = file.size() - bodyStart;
    // The declared size may exceed what the file holds: 1000 declared with 600 left gives 600, or
    // 150 frames of 16-bit stereo.
    const std::size_t bodySize = std::min<std::size_t>(size, available);
    // 16 bytes reach to the end of the bit depth at offset 14. A shorter format chunk is passed
    // over, so a data chunk after it finds no format.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && bodySize >= 16) {
      const unsigned char* b = &file[bodyStart];
      int format = Le16(b);
      if (format == 0xFFFE && bodySize >= 26) format = Le16(b + 24);  // extensible: subformat
      channels = Le16(b + 2);
      rate = static_cast<long>(Le32(b + 4));
      bits = Le16(b + 14);
      // These limits also protect later steps: bytesPerFrame can only be 1, 2 or 4, and Resample
      // gets a positive rate.
      haveFormat = format == 1 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
                   rate >= 1000 && rate <= 384000;
      if (!haveFormat) return result;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return result;
      const int bytesPerFrame = channels * bits / 8;
      // An incomplete last frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
      const std::size_t frames = bodySize / static_cast<std::size_t>(bytesPerFrame);
      if (frames == 0) return result;
      std::vector<std::int16_t> pcm(frames * 2);
      // Indexing is valid only because frames is not 0, so at least one body byte exists.
      const unsigned char* d = &file[bodyStart];
      for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
          // Mono reads channel 0 for both output sides.
          const int ch = channels == 2 ? c : 0;
          const unsigned char* s = d + i * bytesPerFrame + ch * (bits / 8);
          // 8-bit WAV is unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
          // becomes 32512.
          pcm[i * 2 + c] = bits == 16 ? static_cast<std::int16_t>(Le16(s))
                                      : static_cast<std::int16_t>((s[0] - 128) * 256);
        }
      }
      result.samples = Resample(pcm, rate);
      result.ok = !result.samples.empty();
      return result;
    }
    // Uses the declared size, not the clamped one, so a chunk cut short moves pos past the end and
    // stops the loop. A size of 5 advances 6 bytes.
    pos = bodyStart + size + (size & 1);  // chunks are padded to even sizes
  }
  return result;
}

void InitMpg123Once() {
  static std::once_flag once;
  // Sounds may be decoded on several threads; call_once makes later callers wait until the library
  // is ready.
  std::call_once(once, [] { mpg123_init(); });
}

DecodedSound DecodeMp3(const std::string& path) {
  DecodedSound result;
  InitMpg123Once();
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (mh == nullptr) return result;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // 16-bit stereo at whatever rate the file has; mpg123 duplicates mono channels.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  // The rate table belongs to mpg123 and is not freed here.
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  // mpg123_open accepts anything that opens; only a format proves it is MPEG audio.
  if (mpg123_open(mh, path.c_str()) == MPG123_OK &&
      mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && channels == MPG123_STEREO &&
      encoding == MPG123_ENC_SIGNED_16) {
    std::vector<std::int16_t> pcm;
    unsigned char buf[32768];
    for (;;) {
      std::size_t done = 0;
      int rc = mpg123_read(mh, buf, sizeof buf, &done);
      const std::size_t old = pcm.size();
      // `done` counts bytes, two per sample. The data is appended before rc is looked at, since
      // the final or failing read can still deliver some.
      pcm.resize(old + done / 2);
      std::memcpy(pcm.data() + old, buf, done / 2 * 2);
      if (rc == MPG123_NEW_FORMAT) {
        long r = 0;
        int c = 0, e = 0;
        mpg123_getformat(mh, &r, &c, &e);
        // All of pcm is resampled with one rate, so a change of format midway ends decoding and
        // keeps what came before.
        if (r != rate || c != MPG123_STEREO || e != MPG123_ENC_SIGNED_16) break;
        continue;
      }
      if (rc != MPG123_OK) break;  // MPG123_DONE, or an error in a damaged or cut file
    }
    // Drops an unpaired last sample, since Resample returns its input as it is when the rates
    // match.
    pcm.resize(pcm.size() / 2 * 2);
    result.samples = Resample(pcm, rate);
    result.ok = !result.samples.empty();
  }
  // Reached after a failed open too, so the handle is released on both paths.
  mpg123_close(mh);
  mpg123_delete(mh);
  return result;
}

}  // namespace

DecodedSound DecodeSoundFile(const std::string& utf8Path) {
  if (!IsRegularNonEmptyFile(utf8Path)) return {};
  // The content decides, not the file extension. A RIFF WAVE file that DecodeWav refuses is not
  // tried as MP3.
  if (StartsWithRiffWave(utf8Path)) return DecodeWav(utf8Path);
  return DecodeMp3(utf8Path);
}

}  // namespace kit::detail
