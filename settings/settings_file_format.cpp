/*
 * Converts the settings record to and from its stored bytes on a raw copy of the whole record, so
 * the fields nobody reads survive a load and save too.
 */
#include "settings/settings_file_format.h"

#include <cstring>

namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;

}  // namespace

StoredSettings EncodeSettings(const SettingsRecord& record) {
  std::array<std::uint8_t, kSettingsRecordBytes> raw;
  std::memcpy(raw.data(), &record, raw.size());
  StoredSettings stored{};
  for (std::uint8_t byte : raw) {
    if (byte == kLineFeed) stored.bytes[stored.size++] = kCarriageReturn;
    stored.bytes[stored.size++] = byte;
  }
  return stored;
}

std::size_t DecodeSettings(std::span<const std::uint8_t> stored, SettingsRecord& record) {
  std::array<std::uint8_t, kSettingsRecordBytes> raw;
  // Starting from the record's present bytes is what lets a short file leave the rest unchanged.
  std::memcpy(raw.data(), &record, raw.size());
  std::size_t produced = 0;
  std::size_t at = 0;
  while (produced < raw.size() && at < stored.size()) {
    // Stored 0D 0D 0A gives 0D, then 0A.
    bool pair =
        stored[at] == kCarriageReturn && at + 1 < stored.size() && stored[at + 1] == kLineFeed;
    raw[produced++] = pair ? kLineFeed : stored[at];
    at += pair ? 2 : 1;
  }
  std::memcpy(&record, raw.data(), raw.size());
  return produced;
}
