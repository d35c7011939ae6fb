// Settings.dat as a user's disk may hold it: any bytes, any length. Loading must decode
// exactly the stored form (CR LF pairs back to LF) up to one record, leave the bytes the
// file does not reach alone, and give path texts that stay within their fields and never
// end inside a two-byte character. A loaded record saves and loads back unchanged.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "settings/settings.h"
#include "settings/shift_jis_text.h"

namespace {

constexpr std::size_t kRecordBytes = sizeof(SettingsRecord);
constexpr std::size_t kMostFileBytesRead = 2 * kRecordBytes;

// Runs f with the scratch folder as the working directory (Settings.dat is a name
// relative to it), then goes back.
template <class F>
void InScratchFolder(F&& f) {
  const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(back >= 0);
  FUZZ_CHECK(chdir(fuzz::ScratchFolder().c_str()) == 0);
  f();
  FUZZ_CHECK(fchdir(back) == 0);
  close(back);
}

// The record the file should give: starting from `before`, each stored byte taken as it
// is except a CR directly followed by LF, which stands for one LF.
SettingsRecord Expected(const SettingsRecord& before, const std::uint8_t* data, std::size_t size) {
  unsigned char raw[kRecordBytes];
  std::memcpy(raw, &before, kRecordBytes);
  const std::size_t readable = size < kMostFileBytesRead ? size : kMostFileBytesRead;
  std::size_t out = 0;
  for (std::size_t in = 0; in < readable && out < kRecordBytes; ++in) {
    if (data[in] == 0x0D && in + 1 < readable && data[in + 1] == 0x0A) continue;
    raw[out++] = data[in];
  }
  SettingsRecord expected;
  std::memcpy(&expected, raw, kRecordBytes);
  return expected;
}

bool SameBytes(const SettingsRecord& a, const SettingsRecord& b) {
  return std::memcmp(&a, &b, kRecordBytes) == 0;
}

void CheckPathText(const char (&field)[255]) {
  char out[255];
  std::memset(out, 0x7F, sizeof out);
  SettingsPathText(field, out);
  const std::size_t length = strnlen(out, sizeof out);
  FUZZ_CHECK(length <= 254);  // terminated within the buffer
  FUZZ_CHECK(std::memcmp(out, field, length) == 0);
  // Walking the text by characters lands exactly on its end.
  std::size_t at = 0;
  while (at < length) at += IsShiftJisLeadByte(static_cast<unsigned char>(out[at])) ? 2 : 1;
  FUZZ_CHECK(at == length);
  // Nothing more of the field would have fitted: the field ends there, or its next
  // character would pass 254 bytes or is a lead byte without its trail.
  if (length < 254 && field[length] != '\0') {
    FUZZ_CHECK(IsShiftJisLeadByte(static_cast<unsigned char>(field[length])));
    FUZZ_CHECK(length + 1 >= 254 || field[length + 1] == '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every byte of the record set, so that bytes the file does not reach show.
  std::memset(&settings, 0xA5, kRecordBytes);
  const SettingsRecord before = settings;
  FUZZ_CHECK(!fuzz::WriteScratchFile("Settings.dat", data, size).empty());
  bool loaded = false;
  InScratchFolder([&] { loaded = LoadSettings(); });
  FUZZ_CHECK(loaded);
  FUZZ_CHECK(SameBytes(settings, Expected(before, data, size)));

  CheckPathText(settings.musicPath);
  CheckPathText(settings.victorySoundPath);

  // Saving what was loaded and loading it again over other values gives it back.
  const SettingsRecord loadedRecord = settings;
  int saved = -1;
  InScratchFolder([&] { saved = SaveSettings(); });
  FUZZ_CHECK(saved == 0);
  settings = DefaultSettings();
  InScratchFolder([&] { loaded = LoadSettings(); });
  FUZZ_CHECK(loaded);
  FUZZ_CHECK(SameBytes(settings, loadedRecord));
  return 0;
}
