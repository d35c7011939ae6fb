// The real program on the real kit, for the desktop tests that listen at a sound
// server's output: it keeps the kit's log of sound actions and, when the program ends,
// writes it to the file $QUILLMOOR_SOUND_LOG, one action a line ("<ms> <action> <path>";
// the milliseconds are the kit's clock, the system's monotonic clock). With --decode
// FILE OUT it writes the kit's decoding of a sound instead (raw 16-bit stereo at
// 44.1 kHz), the samples the mixer plays.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program_records.h"
#include "app/quillmoor_main.h"
#include "kit/sound_log.h"
#include "sound/sound_system.h"

namespace {

const char* ActionName(kit::SoundAction action) {
  switch (action) {
    case kit::SoundAction::kLoad:
      return "load";
    case kit::SoundAction::kLoadFailed:
      return "load-failed";
    case kit::SoundAction::kPlay:
      return "play";
    case kit::SoundAction::kStop:
      return "stop";
    case kit::SoundAction::kRelease:
      return "release";
    case kit::SoundAction::kFinished:
      return "finished";
  }
  return "?";
}

int Decode(const char* from, const char* to) {
  const kit::detail::DecodedSound sound = kit::detail::DecodeSoundFile(from);
  if (!sound.ok) return 1;
  FILE* out = std::fopen(to, "wb");
  if (out == nullptr) return 1;
  std::fwrite(sound.samples.data(), sizeof(std::int16_t), sound.samples.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) return Decode(argv[2], argv[3]);
  kit::detail::EnableSoundLog(true);
  const int rc = QuillmoorMain();
  ReleaseProgramWideRecords();
  if (const char* path = std::getenv("QUILLMOOR_SOUND_LOG")) {
    if (FILE* out = std::fopen(path, "w")) {
      for (const kit::SoundEvent& e : kit::detail::SoundLog()) {
        std::fprintf(out, "%u %s %s\n", static_cast<unsigned>(e.timeMs), ActionName(e.action),
                     e.path.c_str());
      }
      std::fclose(out);
    }
  }
  return rc;
}
