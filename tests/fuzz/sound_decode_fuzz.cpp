// MP3, WAV and Ogg Vorbis files as anyone may hand them over, read the three ways the kit reads
// them: whole (DecodeSoundFile), as a loaded sound's head (LoadSoundData), and as the
// read-ahead streams a long sound past its head (a fresh decoder that seeks to the head's
// end and reads blocks). All three must agree on the frames where the length is exact,
// and a stream of a long MP3 must end, giving no more than the file can hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sound/sound_decoder.h"
#include "sound/sound_stream.h"
#include "sound/sound_system.h"

namespace {

using kit::detail::kHeadFrames;
using kit::detail::kStreamBlockFrames;

bool SameFrames(const std::vector<std::int16_t>& a, std::size_t aFrom,
                const std::vector<std::int16_t>& b) {
  return a.size() - aFrom == b.size() && std::equal(b.begin(), b.end(), a.begin() + aFrom);
}

// The frames after `from`, read as the feeder thread reads them. Stops after `most`
// frames if the file keeps giving.
std::vector<std::int16_t> Stream(const std::string& path, std::int64_t from, std::int64_t most) {
  std::unique_ptr<kit::detail::SoundDecoder> decoder = kit::detail::SoundDecoder::Open(path);
  FUZZ_CHECK(decoder != nullptr);
  std::vector<std::int16_t> out;
  if (!decoder->Seek(from)) return out;
  std::vector<std::int16_t> block(kStreamBlockFrames * 2);
  while (static_cast<std::int64_t>(out.size() / 2) < most) {
    const int got = decoder->Read(block.data(), kStreamBlockFrames);
    FUZZ_CHECK(got >= 0 && got <= kStreamBlockFrames);
    out.insert(out.end(), block.begin(), block.begin() + got * 2);
    if (got < kStreamBlockFrames) break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratchFile("sound", data, size);
  FUZZ_CHECK(!path.empty());

  const kit::detail::DecodedSound whole = kit::detail::DecodeSoundFile(path);
  FUZZ_CHECK(whole.samples.size() % 2 == 0);
  FUZZ_CHECK(whole.ok == !whole.samples.empty());
  const std::int64_t frames = whole.Frames();

  const std::shared_ptr<kit::detail::SoundData> loaded = kit::detail::LoadSoundData(path);
  FUZZ_CHECK((loaded != nullptr) == whole.ok);
  if (!loaded) return 0;

  // The head is the first frames of the sound, all of it when it is short.
  const std::int64_t head = loaded->HeadFrames();
  FUZZ_CHECK(head == std::min<std::int64_t>(frames, kHeadFrames));
  FUZZ_CHECK(std::equal(loaded->head.begin(), loaded->head.end(), whole.samples.begin()));
  FUZZ_CHECK(loaded->whole == (frames <= kHeadFrames));
  FUZZ_CHECK(loaded->lengthFrames >= head);
  if (loaded->whole) FUZZ_CHECK(loaded->lengthFrames == head);

  std::unique_ptr<kit::detail::SoundDecoder> decoder = kit::detail::SoundDecoder::Open(path);
  FUZZ_CHECK(decoder != nullptr);
  if (decoder->LengthExact()) FUZZ_CHECK(decoder->LengthFrames() == frames);
  if (loaded->whole) return 0;
  if (loaded->lengthExact) FUZZ_CHECK(loaded->lengthFrames == frames);

  // An MPEG frame holds at most 1152 samples and takes at least its 4 header bytes;
  // at the lowest rate, 8 kHz, resampled, that is under 1600 frames a byte (a WAV at
  // 1000 Hz gives 44.1). The kit reads at most 4096 frames a byte of an Ogg file, at
  // 8 kHz or more: under 22600 frames a byte once resampled. A stream that gives more
  // than this never ends.
  const bool ogg = size >= 4 && data[0] == 'O' && data[1] == 'g' && data[2] == 'g';
  const std::int64_t bound =
      static_cast<std::int64_t>(size) * (ogg ? 22600 : 1600) + kStreamBlockFrames;
  const std::vector<std::int16_t> streamed = Stream(path, head, bound);
  FUZZ_CHECK(static_cast<std::int64_t>(streamed.size() / 2) < bound);
  if (decoder->LengthExact()) FUZZ_CHECK(SameFrames(whole.samples, head * 2, streamed));
  return 0;
}
