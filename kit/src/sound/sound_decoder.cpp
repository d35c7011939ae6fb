// Reading sound files as the mixer's frames (16-bit stereo at kMixRate): MP3 through
// libmpg123, Ogg Vorbis through stb_vorbis, RIFF WAV (8/16-bit PCM, mono or stereo) by
// hand, other rates resampled linearly as the frames are read.
#include "sound/sound_decoder.h"

#include <mpg123.h>
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "core/c_handles.h"
#include "files/regular_file.h"
#include "sound/sound_system.h"

namespace kit::detail {
namespace {

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

using File = FilePtr;

// Output frames at kMixRate for `inputFrames` at `rate` (at least one for any input).
std::int64_t OutputFrames(std::int64_t inputFrames, long rate) {
  if (rate == kMixRate || inputFrames <= 0) return std::max<std::int64_t>(inputFrames, 0);
  return std::max<std::int64_t>((inputFrames * kMixRate + rate / 2) / rate, 1);
}

// RIFF WAVE with PCM (or extensible PCM) data. The chunks are found by seeking from
// header to header; a data chunk that claims more than the file holds is taken at the
// file's size.
class WavDecoder final : public SoundDecoder {
 public:
  static std::unique_ptr<SoundDecoder> Open(File file, std::int64_t fileBytes,
                                            FileProblem* problem) {
    *problem = FileProblem::kDamaged;
    int channels = 0, bits = 0;
    long rate = 0;
    bool haveFormat = false;
    std::int64_t pos = 12;
    // A file of many tiny chunks would otherwise be walked header by header to its end.
    for (int chunks = 0; chunks < 4096 && pos + 8 <= fileBytes; ++chunks) {
      unsigned char header[8];
      if (::fseeko(file.get(), pos, SEEK_SET) != 0 ||
          std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
        return nullptr;
      }
      const std::uint32_t size = Le32(header + 4);
      const std::int64_t bodyStart = pos + 8;
      if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16) {
        unsigned char b[26] = {};
        const std::size_t want = std::min<std::size_t>(size, sizeof b);
        if (std::fread(b, 1, want, file.get()) < 16) return nullptr;
        int format = Le16(b);
        if (format == 0xFFFE && want >= 26) format = Le16(b + 24);  // extensible: subformat
        channels = Le16(b + 2);
        rate = static_cast<long>(Le32(b + 4));
        bits = Le16(b + 14);
        haveFormat = format == 1 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
                     rate >= 1000 && rate <= 384000;
        if (!haveFormat) {
          *problem = FileProblem::kNotSound;  // a WAV, but not as the kit plays them
          return nullptr;
        }
      } else if (std::memcmp(header, "data", 4) == 0) {
        if (!haveFormat) return nullptr;
        const std::int64_t bytes = std::min<std::int64_t>(size, fileBytes - bodyStart);
        const int bytesPerFrame = channels * bits / 8;
        const std::int64_t frames = bytes / bytesPerFrame;
        if (frames <= 0) return nullptr;
        return std::unique_ptr<SoundDecoder>(
            new WavDecoder(std::move(file), bodyStart, frames, channels, bits, rate));
      }
      pos = bodyStart + size + (size & 1);  // chunks are padded to even sizes
    }
    return nullptr;
  }

 protected:
  int ReadInput(std::int16_t* out, int frames) override {
    const std::int64_t want = std::min<std::int64_t>(frames, frames_ - pos_);
    if (want <= 0) return 0;
    bytes_.resize(static_cast<std::size_t>(want * bytesPerFrame_));
    const std::size_t got = std::fread(bytes_.data(), 1, bytes_.size(), file_.get());
    const int count = static_cast<int>(got / static_cast<std::size_t>(bytesPerFrame_));
    const int sampleBytes = bits_ / 8;
    for (int i = 0; i < count; ++i) {
      const unsigned char* frame = bytes_.data() + static_cast<std::size_t>(i) * bytesPerFrame_;
      for (int c = 0; c < 2; ++c) {
        const unsigned char* s = frame + (channels_ == 2 ? c : 0) * sampleBytes;
        out[i * 2 + c] = bits_ == 16 ? static_cast<std::int16_t>(Le16(s))
                                     : static_cast<std::int16_t>((s[0] - 128) * 256);
      }
    }
    pos_ += count;
    // A file cut shorter since it was opened ends where its bytes end.
    if (count < want) frames_ = pos_;
    return count;
  }

  bool SeekInput(std::int64_t inputFrame) override {
    pos_ = std::clamp<std::int64_t>(inputFrame, 0, frames_);
    return ::fseeko(file_.get(), dataStart_ + pos_ * bytesPerFrame_, SEEK_SET) == 0;
  }

 private:
  WavDecoder(File file, std::int64_t dataStart, std::int64_t frames, int channels, int bits,
             long rate)
      : SoundDecoder(rate, frames, true),
        file_(std::move(file)),
        dataStart_(dataStart),
        frames_(frames),
        channels_(channels),
        bits_(bits),
        bytesPerFrame_(channels * bits / 8) {
    ::fseeko(file_.get(), dataStart_, SEEK_SET);
  }

  File file_;
  const std::int64_t dataStart_;
  std::int64_t frames_;
  const int channels_, bits_, bytesPerFrame_;
  std::int64_t pos_ = 0;
  std::vector<unsigned char> bytes_;
};

void InitMpg123Once() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

class Mp3Decoder final : public SoundDecoder {
 public:
  // Reads through the descriptor of the checked file, which it keeps open.
  static std::unique_ptr<SoundDecoder> Open(File file, std::int64_t fileBytes) {
    InitMpg123Once();
    int err = MPG123_OK;
    Mpg123Ptr mh(mpg123_new(nullptr, &err));
    if (!mh) return nullptr;
    // ID3v2 tags are skipped over unread: a tag may claim any size.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
    // 16-bit stereo at whatever rate the file has; mpg123 duplicates mono channels.
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) {
      mpg123_format(mh.get(), rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // mpg123 reads the descriptor from its start; the stream's buffer is not used again.
    // Opening accepts anything; only a format proves it is MPEG audio.
    const int fd = ::fileno(file.get());
    if (::lseek(fd, 0, SEEK_SET) != 0 || mpg123_open_fd(mh.get(), fd) != MPG123_OK ||
        mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK ||
        channels != MPG123_STEREO || encoding != MPG123_ENC_SIGNED_16 || rate <= 0) {
      return nullptr;
    }
    // The length from the header (or mpg123's guess from the file size), no longer
    // than the file could hold at the lowest MPEG bit rate, 8 kbit/s.
    const std::int64_t most = fileBytes / 1000 * rate + (fileBytes % 1000) * rate / 1000 + 1;
    const auto told = static_cast<std::int64_t>(mpg123_length(mh.get()));
    const std::int64_t frames = told > 0 ? std::min(told, most) : fileBytes * rate / 16000;
    return std::unique_ptr<SoundDecoder>(
        new Mp3Decoder(std::move(file), std::move(mh), rate, frames));
  }

 protected:
  int ReadInput(std::int16_t* out, int frames) override {
    if (ended_) return 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    const std::size_t want = static_cast<std::size_t>(frames) * 4;
    std::size_t total = 0;
    while (total < want) {
      std::size_t done = 0;
      const int rc = mpg123_read(mh_.get(), bytes + total, want - total, &done);
      total += done;
      if (rc == MPG123_NEW_FORMAT) {
        long r = 0;
        int c = 0, e = 0;
        mpg123_getformat(mh_.get(), &r, &c, &e);
        if (r == rate_ && c == MPG123_STEREO && e == MPG123_ENC_SIGNED_16) continue;
      } else if (rc == MPG123_OK) {
        continue;
      }
      ended_ = true;  // MPG123_DONE, a change of format, or a damaged or cut file
      break;
    }
    return static_cast<int>(total / 4);
  }

  bool SeekInput(std::int64_t inputFrame) override {
    if (mpg123_seek(mh_.get(), static_cast<off_t>(inputFrame), SEEK_SET) < 0) return false;
    ended_ = false;
    return true;
  }

 private:
  Mp3Decoder(File file, Mpg123Ptr mh, long rate, std::int64_t frames)
      : SoundDecoder(rate, frames, false),
        file_(std::move(file)),
        mh_(std::move(mh)),
        rate_(rate) {}

  File file_;  // the descriptor mpg123 reads: closed after it
  Mpg123Ptr mh_;
  const long rate_;
  bool ended_ = false;
};

// Ogg Vorbis. stb_vorbis takes all its memory from one buffer of fixed size, so a file
// cannot make it allocate more; the length is the last page's position, which a damaged
// file may contradict, and never more than the file could hold (a packet gives at most
// 4096 frames and takes at least a byte).
class OggDecoder final : public SoundDecoder {
 public:
  // A file whose first page holds a Vorbis identification header.
  static bool IsVorbis(const unsigned char* head, std::size_t n) {
    if (n < 27 || std::memcmp(head, "OggS", 4) != 0) return false;
    const std::size_t packet = 27 + head[26];  // after the segment table
    return packet + 7 <= n && std::memcmp(head + packet, "\x01vorbis", 7) == 0;
  }

  static std::unique_ptr<SoundDecoder> Open(File file, std::int64_t fileBytes,
                                            FileProblem* problem) {
    *problem = FileProblem::kDamaged;
    // The comments (cover art among them) are kept in the buffer too: room for as many
    // bytes as the file has, twice, on top of the decoder's own. Left uninitialised,
    // the pages nobody uses are never mapped.
    const std::int64_t arenaBytes =
        kDecoderBytes + std::min<std::int64_t>(2 * fileBytes, kMostCommentBytes);
    if (!CommentsFit(file.get(), fileBytes, arenaBytes)) return nullptr;
    std::unique_ptr<char[]> arena(new char[static_cast<std::size_t>(arenaBytes)]);
    const stb_vorbis_alloc alloc{arena.get(), static_cast<int>(arenaBytes)};
    int error = 0;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    stb_vorbis* v = stb_vorbis_open_file(file.get(), 0, &error, &alloc);
    if (v == nullptr) return nullptr;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const long rate = static_cast<long>(info.sample_rate);
    if (info.channels < 1 || rate < 8000 || rate > 192000) {
      stb_vorbis_close(v);
      return nullptr;
    }
    const std::int64_t most = fileBytes * kMostFramesPerByte;
    const unsigned told = stb_vorbis_stream_length_in_samples(v);
    // 0 or all ones: no page told its position.
    const std::int64_t frames =
        told > 0 && told != ~0u ? std::min<std::int64_t>(told, most) : fileBytes * rate / 16000;
    return std::unique_ptr<SoundDecoder>(
        new OggDecoder(std::move(file), std::move(arena), v, rate, frames, most));
  }

  ~OggDecoder() override { stb_vorbis_close(v_); }
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

 protected:
  int ReadInput(std::int16_t* out, int frames) override {
    const std::int64_t want = std::min<std::int64_t>(frames, most_ - pos_);
    if (want <= 0) return 0;
    const int got =
        stb_vorbis_get_samples_short_interleaved(v_, 2, out, static_cast<int>(want) * 2);
    pos_ += std::max(got, 0);
    return std::max(got, 0);
  }

  bool SeekInput(std::int64_t inputFrame) override {
    const std::int64_t to = std::clamp<std::int64_t>(inputFrame, 0, most_);
    if (stb_vorbis_seek(v_, static_cast<unsigned>(std::min<std::int64_t>(to, UINT_MAX))) == 0) {
      return false;
    }
    pos_ = to;
    return true;
  }

 private:
  // Files from oggenc take 170-340 kB (the most: 6 channels at 96 kHz) besides their
  // comments.
  static constexpr std::int64_t kDecoderBytes = 1 << 20;
  static constexpr std::int64_t kMostCommentBytes = 64 << 20;
  static constexpr std::int64_t kMostFramesPerByte = 4096;

  // stb_vorbis trusts the comment header: a length of 2^31 or more ends up as a
  // negative index it writes at, and a list it cannot allocate is still gone through
  // entry by entry. So the header is read here first, from the second packet (which
  // starts the second page): every length must fit the file, and the list the buffer.
  static bool CommentsFit(std::FILE* f, std::int64_t fileBytes, std::int64_t arenaBytes) {
    if (std::fseek(f, 0, SEEK_SET) != 0) return false;
    int pages = 0;
    std::int64_t left = 0;  // bytes of the current page's body not yet read
    auto nextPage = [&]() {
      unsigned char head[27];
      unsigned char lacing[255];
      if (++pages > (1 << 20) || std::fread(head, 1, sizeof head, f) != sizeof head ||
          std::memcmp(head, "OggS", 4) != 0 || std::fread(lacing, 1, head[26], f) != head[26]) {
        return false;
      }
      left = 0;
      for (int i = 0; i < head[26]; ++i) left += lacing[i];
      return true;
    };
    auto nextByte = [&]() {
      while (left == 0) {
        if (!nextPage()) return -1;
      }
      --left;
      return std::getc(f);
    };
    auto skip = [&](std::int64_t n) {
      for (; n > 0; --n) {
        if (nextByte() < 0) return false;
      }
      return true;
    };
    auto length = [&](std::int64_t* v) {  // 32 bits, no more than the file holds
      *v = 0;
      for (int i = 0; i < 4; ++i) {
        const int c = nextByte();
        if (c < 0) return false;
        *v |= static_cast<std::int64_t>(c) << (8 * i);
      }
      return *v <= fileBytes;
    };
    // The identification header fills the first page alone.
    if (!nextPage() || std::fseek(f, static_cast<long>(left), SEEK_CUR) != 0) return false;
    left = 0;
    std::int64_t vendor = 0, count = 0;
    if (!skip(7) || !length(&vendor) || !skip(vendor) || !length(&count)) return false;
    // Each comment takes at least its 4-byte length; the vendor's name comes first in
    // the buffer, then the list.
    if (count > fileBytes / 4 || vendor + 1 + count * 8 + 4096 > arenaBytes) return false;
    for (std::int64_t i = 0; i < count; ++i) {
      std::int64_t size = 0;
      if (!length(&size) || !skip(size)) return false;
    }
    return true;
  }

  OggDecoder(File file, std::unique_ptr<char[]> arena, stb_vorbis* v, long rate,
             std::int64_t frames, std::int64_t most)
      : SoundDecoder(rate, frames, false),
        file_(std::move(file)),
        arena_(std::move(arena)),
        v_(v),
        most_(most) {}

  File file_;  // the stream stb_vorbis reads: closed after it
  std::unique_ptr<char[]> arena_;
  stb_vorbis* v_;
  const std::int64_t most_;
  std::int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::Open(const std::string& utf8Path,
                                                 FileProblem* problem) {
  FileProblem ignored{};
  if (problem == nullptr) problem = &ignored;
  long long size = 0;
  File file = OpenRegularFile(utf8Path, &size);
  if (!file) {
    *problem = WhyNotOpened(utf8Path).value_or(FileProblem::kUnreadable);
    return nullptr;
  }
  // Enough for an Ogg page header with a full segment table and the packet's start.
  unsigned char head[27 + 255 + 7] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file.get());
  if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return WavDecoder::Open(std::move(file), size, problem);
  }
  if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) {
    if (!OggDecoder::IsVorbis(head, got)) {
      *problem = FileProblem::kNotSound;  // Opus, FLAC or other sounds in an Ogg file
      return nullptr;
    }
    return OggDecoder::Open(std::move(file), size, problem);
  }
  std::unique_ptr<SoundDecoder> mp3 = Mp3Decoder::Open(std::move(file), size);
  if (!mp3) *problem = FileProblem::kNotSound;
  return mp3;
}

std::int64_t SoundDecoder::LengthFrames() const { return OutputFrames(inputFrames_, rate_); }

bool SoundDecoder::Seek(std::int64_t frame) {
  frame = std::max<std::int64_t>(frame, 0);
  const std::int64_t inputFrame = rate_ == kMixRate ? frame : frame * rate_ / kMixRate;
  if (!SeekInput(inputFrame)) return false;
  outPos_ = frame;
  in_.clear();
  inBase_ = inputFrame;
  inEnded_ = false;
  return true;
}

// Makes the input buffer reach frame `lastNeeded` (false when the input ends first),
// dropping frames before the one the next output frame starts from.
bool SoundDecoder::FillInput(std::int64_t lastNeeded) {
  constexpr int kInputBlock = 4096;
  for (;;) {
    const auto buffered = static_cast<std::int64_t>(in_.size() / 2);
    if (lastNeeded < inBase_ + buffered) return true;
    if (inEnded_) return false;
    // Keep the frame before lastNeeded (and always the last one, which the end holds).
    const std::int64_t drop = std::min(lastNeeded - 1 - inBase_, buffered - 1);
    if (drop > 0) {
      in_.erase(in_.begin(), in_.begin() + drop * 2);
      inBase_ += drop;
    }
    const std::size_t old = in_.size();
    in_.resize(old + kInputBlock * 2);
    const int got = ReadInput(in_.data() + old, kInputBlock);
    in_.resize(old + static_cast<std::size_t>(got) * 2);
    if (got < kInputBlock) inEnded_ = true;
  }
}

int SoundDecoder::Read(std::int16_t* out, int frames) {
  if (rate_ == kMixRate) {
    int total = 0;
    while (total < frames) {
      const int got = ReadInput(out + total * 2, frames - total);
      if (got == 0) break;
      total += got;
    }
    outPos_ += total;
    return total;
  }
  int produced = 0;
  while (produced < frames) {
    const std::int64_t idx = outPos_ * rate_ / kMixRate;
    FillInput(idx + 1);
    const auto buffered = static_cast<std::int64_t>(in_.size() / 2);
    std::int64_t last = std::numeric_limits<std::int64_t>::max();  // last input frame
    // Once the input's end is known the output has exactly its length in frames, also
    // when the next input frame is still buffered (downsampling ends past it otherwise).
    if (inEnded_) {
      if (buffered == 0) break;
      last = inBase_ + buffered - 1;
      if (outPos_ >= OutputFrames(last + 1, rate_)) break;
    }
    const std::int64_t frac = outPos_ * rate_ % kMixRate;
    const std::int64_t a = std::min(idx, last) - inBase_;
    const std::int64_t b = std::min(idx + 1, last) - inBase_;
    for (int c = 0; c < 2; ++c) {
      const std::int64_t va = in_[static_cast<std::size_t>(a * 2 + c)];
      const std::int64_t vb = in_[static_cast<std::size_t>(b * 2 + c)];
      out[produced * 2 + c] = static_cast<std::int16_t>(va + (vb - va) * frac / kMixRate);
    }
    ++outPos_;
    ++produced;
  }
  return produced;
}

DecodedSound DecodeSoundFile(const std::string& utf8Path) {
  DecodedSound result;
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(utf8Path);
  if (!decoder) return result;
  constexpr int kBlock = 65536;
  for (;;) {
    const std::size_t old = result.samples.size();
    result.samples.resize(old + kBlock * 2);
    const int got = decoder->Read(result.samples.data() + old, kBlock);
    result.samples.resize(old + static_cast<std::size_t>(got) * 2);
    if (got < kBlock) break;
  }
  result.ok = !result.samples.empty();
  return result;
}

}  // namespace kit::detail
