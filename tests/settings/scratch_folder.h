// A fresh, empty working folder per test (Settings.dat is read and written by its
// relative name), with `settings` back at its defaults.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "settings/settings.h"
#include "support/temp_folder.h"

namespace settings_testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes RecordBytes(const SettingsRecord& record) {
  Bytes bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

inline SettingsRecord RecordFromBytes(const Bytes& bytes) {
  SettingsRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// A record no file in these tests produces, so every byte a load leaves alone shows.
inline SettingsRecord SentinelRecord() {
  return RecordFromBytes(Bytes(sizeof(SettingsRecord), 0xEE));
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    work_ = testing_support::MakeTempFolder("quillmoor-settings");
    ASSERT_FALSE(work_.empty());
    fs::current_path(work_);
    settings = DefaultSettings();
  }

  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  fs::path work_;
  fs::path previous_;
};

}  // namespace settings_testing
