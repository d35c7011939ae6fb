// Inside the kit: one open sound file read as 16-bit stereo at kMixRate, from any
// position. MP3 through libmpg123, Ogg Vorbis through stb_vorbis, RIFF WAV (8/16-bit
// PCM, mono or stereo) by hand, told apart by the file's first bytes; other rates are
// resampled linearly, giving the same samples whether the file is read from the top or
// from a seek.
//
// A decoder is used by one thread at a time. Opening reads only headers: a WAV is
// taken at the length its file really holds, whatever its data chunk claims.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_report.h"

namespace kit::detail {

class SoundDecoder {
 public:
  // nullptr when the file is missing, a folder, empty or not a sound the kit plays;
  // `problem` (if given) then tells which.
  static std::unique_ptr<SoundDecoder> Open(const std::string& utf8Path,
                                            FileProblem* problem = nullptr);
  virtual ~SoundDecoder() = default;

  // Length in frames at kMixRate: exact for WAV; for MP3 and Ogg what the headers tell
  // (or an estimate from the file size), which the data may contradict.
  std::int64_t LengthFrames() const;
  bool LengthExact() const { return lengthExact_; }

  // Moves to a frame (at kMixRate). False when the file cannot be positioned.
  bool Seek(std::int64_t frame);
  // Writes up to `frames` stereo frames; fewer only at the end of the sound (or where
  // the file turns out damaged).
  int Read(std::int16_t* out, int frames);

 protected:
  SoundDecoder(long rate, std::int64_t inputFrames, bool lengthExact)
      : rate_(rate), inputFrames_(inputFrames), lengthExact_(lengthExact) {}
  // The file's own frames (stereo, at its own rate): 0 at the end.
  virtual int ReadInput(std::int16_t* out, int frames) = 0;
  virtual bool SeekInput(std::int64_t inputFrame) = 0;

 private:
  bool FillInput(std::int64_t lastNeeded);

  const long rate_;
  const std::int64_t inputFrames_;
  const bool lengthExact_;
  std::int64_t outPos_ = 0;  // the next output frame
  // Resampling only: input frames from inBase_ on, and whether the input has ended.
  std::vector<std::int16_t> in_;
  std::int64_t inBase_ = 0;
  bool inEnded_ = false;
};

}  // namespace kit::detail
