// The stored form of the settings record: each record byte 0x0A becomes 0x0D 0x0A,
// every other byte (0x0D and 0x1A included) is kept as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/settings.h"

inline constexpr std::size_t kSettingsRecordBytes = sizeof(SettingsRecord);
// Every record byte 0x0A doubled: the longest stored form, and the most file bytes
// that decoding a whole record can take.
inline constexpr std::size_t kSettingsMaxStoredBytes = 2 * kSettingsRecordBytes;

struct StoredSettings {
  std::array<std::uint8_t, kSettingsMaxStoredBytes> bytes;
  std::size_t size;
};

StoredSettings EncodeSettings(const SettingsRecord& record);

// Decodes `stored` from its start over the bytes of `record`, up to the record's end or
// the end of `stored`; record bytes it does not reach keep their values. Returns the
// number of record bytes produced.
std::size_t DecodeSettings(std::span<const std::uint8_t> stored, SettingsRecord& record);
