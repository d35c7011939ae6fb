// A FIFO given to a loader: opening it for reading would wait for a writer forever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/live_handles.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "loader_cases.h"
#include "sound/sound_system.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A loader that waits on the FIFO would hang the test: the alarm ends it with a message.
extern "C" void LoaderBlocked(int) {
  static const char kMessage[] = "a loader blocked on a FIFO\n";
  [[maybe_unused]] const auto n = ::write(2, kMessage, sizeof kMessage - 1);
  ::_exit(3);
}

TEST(LoaderFifo, EveryLoaderRefusesAFifoAtOnce) {
  const fs::path dir = testing_support::MakeTempFolder("loader_fifo");
  ASSERT_FALSE(dir.empty());
  kit::headless::Harness h;
  ASSERT_EQ(kit::Start(), 0);
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  std::signal(SIGALRM, LoaderBlocked);
  for (const LoaderCase& loader : kLoaders) {
    ::alarm(10);
    EXPECT_FALSE(loader.succeeds(fifo.c_str())) << loader.name;
    ::alarm(0);
  }
  std::signal(SIGALRM, SIG_DFL);
  EXPECT_EQ(kit::detail::LiveImageCount(), 0);
  EXPECT_EQ(kit::detail::LiveFontHandleCount(), 0);
  EXPECT_EQ(kit::detail::LoadedSoundCount(), 0);
  EXPECT_EQ(kit::detail::PlayingVoiceCount(), 0);
  kit::Shutdown();
  fs::remove_all(dir);
}

}  // namespace
