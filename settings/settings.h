// The program-wide settings record and its file, Settings.dat.
//
// The file is the record's 528 bytes with each byte 0x0A stored as 0x0D 0x0A (the
// Windows text-mode layout that earlier versions wrote), so files move between both.
#pragma once

#include <cstddef>
#include <cstdint>

struct SettingsRecord {
  std::uint8_t reserved1[4];  // never read; saved again as loaded
  std::int32_t resetMinutes;
  std::int32_t resetSeconds;
  std::uint8_t reserved2[4];   // never read; saved again as loaded
  char musicPath[255];         // CP932, zero-terminated when it fits
  char victorySoundPath[255];  // CP932, zero-terminated when it fits
  std::uint8_t redOnLeft;      // 1: red on the left; anything else: red on the right
  std::uint8_t padding;        // never read; saved again as loaded
};

static_assert(sizeof(SettingsRecord) == 528);
static_assert(offsetof(SettingsRecord, resetMinutes) == 4);
static_assert(offsetof(SettingsRecord, resetSeconds) == 8);
static_assert(offsetof(SettingsRecord, reserved2) == 12);
static_assert(offsetof(SettingsRecord, musicPath) == 16);
static_assert(offsetof(SettingsRecord, victorySoundPath) == 271);
static_assert(offsetof(SettingsRecord, redOnLeft) == 526);
static_assert(offsetof(SettingsRecord, padding) == 527);

// Holds the defaults from program start: 3:00, both paths "sound/", red on the left.
extern SettingsRecord settings;
// The defaults, for tests and for whoever must start afresh.
SettingsRecord DefaultSettings();

// Decodes Settings.dat over `settings` from offset 0, stopping at 528 record bytes or
// the end of the file; bytes the file does not reach keep their values. Reads at most
// the 1056 bytes a record can take. Returns false, leaving `settings` untouched, when
// the file cannot be opened as a regular file or reading it fails.
bool LoadSettings();
// Writes `settings` in the stored form to a temporary file beside Settings.dat and
// renames it over Settings.dat (over the file a symbolic link leads to; the link stays).
// A read-only Settings.dat is never replaced. In a folder that lets no new file be
// made, a writable Settings.dat is written over in place instead. Temporary files that
// killed saves left behind are removed. Returns 0 once the new bytes are on disk, -1 on
// any failure, in which case Settings.dat is left exactly as it was.
int SaveSettings();

// A path field as text: at most 254 bytes, cut at a character boundary, always
// terminated, even when the field's 255 bytes hold no zero. `out` has 255 bytes.
void SettingsPathText(const char (&field)[255], char (&out)[255]);
