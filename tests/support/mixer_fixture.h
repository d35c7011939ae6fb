// A fixture for tests of the mixer as an audio device drives it: the headless harness's
// clock at 1000 ms, the mixer started as if a device were open (nothing advances it but
// the test's own MixAudio calls), and a scratch folder for the sound files a test makes.
// Include it from tests that see the kit's internal headers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/headless.h"
#include "sound/sound_system.h"

namespace testing_support {

class DeviceMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("kit_mixer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    harness_.SetClock(1000);
    kit::detail::StartSoundSystem(true, 1000);
  }
  void TearDown() override {
    kit::detail::ShutdownSoundSystem();
    std::filesystem::remove_all(dir_);
  }
  // Writes a file into the scratch folder and returns its path.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  kit::headless::Harness harness_;
  std::filesystem::path dir_;
};

}  // namespace testing_support
