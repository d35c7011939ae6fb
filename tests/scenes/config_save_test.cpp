// SAVE on the settings screen: one save per press, the success notice only once the
// bytes are on disk, and a save that fails for real reported as such with the file on
// disk left as it was.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/input.h"
#include "scenes/config_fixture.h"
#include "support/file_access.h"

namespace {

using kit::headless::Frame;
using testing_support::ConfigTest;

constexpr char kSavedMessage[] = "設定ファイルをセーブしました。";
constexpr char kFailedMessage[] = "設定ファイルのセーブに失敗しました。";

class SaveTest : public ConfigTest {
 protected:
  // Minutes set to 5 in frames 27 to 31, so a save has something new to write.
  void EditMinutesToFive() {
    ClickAt(27, MinutesPoint());
    Tap(29, kit::key::kBackspace);
    Type(30, "5");
    Tap(31, kit::key::kEnter);
  }

  // Checks which notice the dialog in `f` shows, by where its centred message starts.
  void ExpectNotice(const Frame& f, bool saved) {
    const int savedLeft = 320 - TextWidthAt20(kSavedMessage) / 2;
    const int failedLeft = 320 - TextWidthAt20(kFailedMessage) / 2;
    ASSERT_GT(savedLeft - failedLeft, 10) << "the two notices cannot be told apart";
    const int expected = saved ? savedLeft : failedLeft;
    ASSERT_TRUE(IsDialogFrame(f));
    const int left = DialogMessageInkLeft(f);
    EXPECT_GE(left, expected - 1);
    EXPECT_LE(left, expected + 4);
  }

  std::vector<std::string> TemporaryFilesLeft() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".Settings.dat", 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(SaveTest, HeldSaveWritesOnceAndTheNoticeFollowsTheWrite) {
  std::string fileAtNotice;
  harness_.OnPresent([&fileAtNotice](const Frame& f) {
    if (fileAtNotice.empty() && IsDialogFrame(f)) fileAtNotice = ReadFile("Settings.dat");
  });
  EnterConfig();
  EditMinutesToFive();
  MoveTo(33, SavePoint());
  Press(33);
  // Answered with the button still down; it stays down back on SAVE.
  Move(34, OkButton().first, OkButton().second);
  MoveTo(37, SavePoint());
  Release(40);
  Close(43);
  Run();

  EXPECT_EQ(CountDialogsOpened(), 1);
  ExpectNotice(harness_.GetFrame(33), true);
  for (int i = 36; i < 43; ++i) EXPECT_TRUE(IsConfigFrame(harness_.GetFrame(i))) << i;
  // The bytes were on disk when the notice was shown.
  ASSERT_EQ(fileAtNotice.size(), 528u);
  EXPECT_EQ(fileAtNotice, ReadFile("Settings.dat"));
  EXPECT_EQ(fileAtNotice[4], 5);
}

// Lowers the file-size limit for the life of the object, with SIGXFSZ ignored, so
// that writes beyond it fail with EFBIG (permissions do not stop root).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

// kReadOnlyFile: an operator's read-only Settings.dat, which a save must not replace.
enum class Failure { kFolderInTheWay, kDiskFull, kReadOnlyFile };

void PrintTo(Failure f, std::ostream* os) {
  *os << (f == Failure::kFolderInTheWay ? "FolderInTheWay"
          : f == Failure::kDiskFull     ? "DiskFull"
                                        : "ReadOnlyFile");
}

class FailedSaveTest : public SaveTest, public ::testing::WithParamInterface<Failure> {
 protected:
  void TearDown() override {
    // Windows does not delete read-only files.
    if (GetParam() == Failure::kReadOnlyFile) {
      testing_support::MakeWritable((work_ / "Settings.dat").string());
    }
    SaveTest::TearDown();
  }
};

TEST_P(FailedSaveTest, ShowsTheFailureAndLeavesTheFileAsItWas) {
  namespace fs = std::filesystem;
  std::string before;
  if (GetParam() == Failure::kFolderInTheWay) {
    fs::create_directory(work_ / "Settings.dat");
    std::ofstream(work_ / "Settings.dat" / "kept") << "kept";
  } else {
    SettingsRecord record = DefaultSettings();
    record.resetMinutes = 9;
    WriteSettingsFile(record);
    before = ReadFile("Settings.dat");
    if (GetParam() == Failure::kReadOnlyFile) {
      ASSERT_TRUE(testing_support::MakeReadOnly("Settings.dat"));
    }
  }

  EnterConfig();
  EditMinutesToFive();
  MoveTo(33, SavePoint());
  Press(33);
  const int next = AnswerDialog(33, OkButton());
  // Still editable afterwards.
  ClickAt(next + 1, SecondsPoint());
  Tap(next + 3, kit::key::kBackspace);
  Type(next + 4, "7");
  Tap(next + 5, kit::key::kEnter);
  Close(next + 8);
  std::optional<FileSizeLimit> limit;
  if (GetParam() == Failure::kDiskFull) limit.emplace(100);
  Run();
  limit.reset();

  EXPECT_EQ(CountDialogsOpened(), 1);
  ExpectNotice(harness_.GetFrame(33), false);
  EXPECT_EQ(settings.resetMinutes, 5);
  EXPECT_EQ(settings.resetSeconds, 7);
  if (GetParam() == Failure::kFolderInTheWay) {
    EXPECT_TRUE(fs::is_directory(work_ / "Settings.dat"));
    EXPECT_EQ(ReadFile((work_ / "Settings.dat" / "kept").string()), "kept");
  } else {
    EXPECT_EQ(ReadFile("Settings.dat"), before);
  }
  EXPECT_TRUE(TemporaryFilesLeft().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedSaveTest,
                         ::testing::Values(Failure::kFolderInTheWay, Failure::kDiskFull,
                                           Failure::kReadOnlyFile));

}  // namespace
