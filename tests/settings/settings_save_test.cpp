// Saving Settings.dat: the stored form, round trips, and saves that fail without
// harming the file already there.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <random>

#include "scratch_folder.h"
#include "settings/settings.h"
#include "support/file_access.h"

namespace {

namespace fs = std::filesystem;
using settings_testing::Bytes;
using settings_testing::FolderEntries;
using settings_testing::ReadFile;
using settings_testing::RecordBytes;
using settings_testing::RecordFromBytes;
using settings_testing::ScratchFolderTest;
using settings_testing::SentinelRecord;
using settings_testing::WriteFile;

using Names = std::vector<std::string>;

// Saves `record`, loads it back over a different record, and expects it whole.
void ExpectRoundTrip(const SettingsRecord& record) {
  settings = record;
  // A failed ASSERT leaves only this helper, not the test that called it, so a caller that loops
  // goes on with its next record.
  ASSERT_EQ(SaveSettings(), 0);
  // Without this step `settings` would still hold `record`, and a load that returned true but
  // changed nothing would pass the comparison below.
  settings = SentinelRecord();
  ASSERT_TRUE(LoadSettings());
  EXPECT_EQ(RecordBytes(settings), RecordBytes(record));
}

// The file is 528 bytes plus one for each 0x0A byte in the two times, and `timeBytes` is the 8
// bytes of the times grown by the same number: 10 minutes and 10 seconds give 530 and 10.
struct StoredFormCase {
  const char* name;
  std::int32_t minutes;
  std::int32_t seconds;
  std::size_t fileSize;
  Bytes timeBytes;  // file bytes from offset 4 on
};

void PrintTo(const StoredFormCase& c, std::ostream* os) { *os << c.name; }

class SaveStoredFormTest : public ScratchFolderTest,
                           public ::testing::WithParamInterface<StoredFormCase> {};

TEST_P(SaveStoredFormTest, StoresLineFeedsAsPairsAndLoadsBack) {
  const StoredFormCase& c = GetParam();
  SettingsRecord record = DefaultSettings();
  record.resetMinutes = c.minutes;
  record.resetSeconds = c.seconds;
  std::strcpy(record.musicPath, "sound/曲.mp3");
  std::strcpy(record.victorySoundPath, "sound/勝利.mp3");
  // This differs from the default of 1, so the check of this field in the file sees the value set
  // here and not a default.
  record.redOnLeft = 0;
  settings = record;
  ASSERT_EQ(SaveSettings(), 0);
  Bytes file = ReadFile("Settings.dat");
  // This check has to be fatal: the range and the indexes below are computed from `c.fileSize` and
  // would run past the end of a shorter file.
  ASSERT_EQ(file.size(), c.fileSize);
  EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 4 + static_cast<long>(c.timeBytes.size())),
            c.timeBytes);
  // The fields after the times sit right behind them.
  std::size_t shift = c.fileSize - 528;
  // For ten minutes the shift is 529 - 528 = 1, so the first letter of musicPath is at 17 and
  // redOnLeft at 527. The paths add no shift, as a CP932 trail byte is never 0x0A.
  EXPECT_EQ(file[16 + shift], 's');
  EXPECT_EQ(file[526 + shift], 0);
  ExpectRoundTrip(record);
}

// The times are little-endian, so 10 starts with 0x0A and gains a 0x0D in front. 26 starts with
// 0x1A, which a Windows text-mode read takes for the end of the file; it has to stay a single byte
// and still load back.
INSTANTIATE_TEST_SUITE_P(
    Times, SaveStoredFormTest,
    ::testing::Values(
        StoredFormCase{"threeMinutes", 3, 0, 528, {3, 0, 0, 0, 0, 0, 0, 0}},
        StoredFormCase{"tenMinutes", 10, 0, 529, {0x0D, 0x0A, 0, 0, 0, 0, 0, 0, 0}},
        StoredFormCase{"twentySixSeconds", 0, 26, 528, {0, 0, 0, 0, 0x1A, 0, 0, 0}},
        StoredFormCase{
            "tenMinutesTenSeconds", 10, 10, 530, {0x0D, 0x0A, 0, 0, 0, 0x0D, 0x0A, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<StoredFormCase>& info) { return info.param.name; });

TEST_F(ScratchFolderTest, SaveWritesBackReservedBytesAndPaddingAsLoaded) {
  Bytes record = RecordBytes(DefaultSettings());
  Bytes odd = {0x01, 0x0A, 0x0D, 0x1A};
  std::copy(odd.begin(), odd.end(), record.begin());         // reserved1
  // Reversed, the bytes are 1A 0D 0A 01, which puts a real 0x0D right before the 0x0A. The file
  // then holds 1A 0D 0D 0A 01, and a load has to drop just one of the two 0x0D. In reserved1 the
  // 0x0D stands before 0x1A and must be kept.
  std::copy(odd.rbegin(), odd.rend(), record.begin() + 12);  // reserved2
  record[527] = 0x0A;                                        // padding
  Bytes file;
  for (std::uint8_t byte : record) {
    if (byte == 0x0A) file.push_back(0x0D);
    file.push_back(byte);
  }
  WriteFile("Settings.dat", file);
  ASSERT_TRUE(LoadSettings());
  ASSERT_EQ(SaveSettings(), 0);
  // The expected file is 531 bytes: 528 and one more for the 0x0A in each reserved field and in
  // the padding.
  EXPECT_EQ(ReadFile("Settings.dat"), file);
}

TEST_F(ScratchFolderTest, SaveRoundTripsRecordsFullOfSpecialBytes) {
  // The fixed seed gives the same 200 records on every run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  const std::uint8_t special[] = {0x0A, 0x0D, 0x1A, 0x00};
  for (int round = 0; round < 200; ++round) {
    Bytes bytes(528);
    for (std::uint8_t& byte : bytes) {
      unsigned pick = random() % 8;
      // Half of the bytes come from `special`, an eighth for each value, so runs such as 0D 0D 0A
      // turn up often. The fields get arbitrary values too, such as negative times or paths
      // without a zero, and these must come back unchanged as well.
      byte = pick < 4 ? special[pick] : static_cast<std::uint8_t>(random());
    }
    SCOPED_TRACE(round);
    ExpectRoundTrip(RecordFromBytes(bytes));
  }
}

TEST_F(ScratchFolderTest, SaveKeepsThePermissionsOfTheReplacedFile) {
  // A fixed umask makes the mode of the newly created file independent of the shell that starts
  // the test: 0666 without 022 is 0644.
  umask(022);
  settings.resetMinutes = 5;
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(fs::status("Settings.dat").permissions(), fs::perms(0644));
  // 0600 is not what the umask gives a new file, so a save that put a fresh file in place without
  // copying the mode would show up as 0644.
  ASSERT_EQ(chmod("Settings.dat", 0600), 0);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(fs::status("Settings.dat").permissions(), fs::perms(0600));
}

// The file a failed save must leave alone: 10 minutes, so 529 bytes.
Bytes PreviousFile() {
  SettingsRecord previous = DefaultSettings();
  previous.resetMinutes = 10;
  Bytes file = RecordBytes(previous);
  // Offset 4 is the low byte of resetMinutes, here 0x0A, so the inserted 0x0D completes its pair.
  file.insert(file.begin() + 4, 0x0D);
  return file;
}

TEST_F(ScratchFolderTest, FailingWriteReturnsMinusOneAndKeepsTheFile) {
  WriteFile("Settings.dat", PreviousFile());
  settings.resetSeconds = 42;
  // The write fails for real: a file size limit of 100 bytes makes write() stop at 100
  // bytes and then fail with EFBIG (SIGXFSZ ignored, so the process lives on).
  signal(SIGXFSZ, SIG_IGN);
  rlimit original;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  rlimit small = original;
  // Only the soft limit is lowered. The hard limit stays as it was, which lets an unprivileged
  // process raise the soft one again afterwards.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = SaveSettings();
  // The limit holds for every file this process writes, so it is lifted before the result is
  // judged; a failed check must not leave it in force for later tests.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadFile("Settings.dat"), PreviousFile());
  // A partly written temporary file must not stay behind either.
  EXPECT_EQ(FolderEntries("."), Names{"Settings.dat"});
}

TEST_F(ScratchFolderTest, FailingWriteInPlacePutsTheOldBytesBack) {
  // In a folder that takes no new file, Settings.dat is written over in place; a write
  // that stops at 100 bytes (the file size limit, as above) must not leave a mix of new
  // and old bytes.
  WriteFile("Settings.dat", PreviousFile());
  fs::permissions("Settings.dat", fs::perms::all, fs::perm_options::add);
  settings.resetSeconds = 42;
  std::string why;
  const std::optional<int> result = testing_support::RunWhileFolderRefusesNewFiles(
      work_.string(),
      [] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100;
        // 100 is neither of the results expected from a save, 0 or -1, so a limit that could not
        // be set fails the check below instead of passing for a failed save.
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 100;
        return SaveSettings();
      },
      why);
  if (!result) GTEST_SKIP() << why;
  EXPECT_EQ(*result, -1);
  // The limit is in force during the whole save, so only the first 100 bytes can be written again.
  // The other 429 survive only if the file is not truncated before the new bytes go in.
  EXPECT_EQ(ReadFile("Settings.dat"), PreviousFile());
  EXPECT_EQ(FolderEntries("."), Names{"Settings.dat"});
}

TEST_F(ScratchFolderTest, SaveOverAFolderFailsAndLeavesItAlone) {
  // rename() cannot put a file in place of a folder.
  ASSERT_EQ(mkdir("Settings.dat", 0755), 0);
  WriteFile("Settings.dat/inside", {1, 2, 3});
  EXPECT_EQ(SaveSettings(), -1);
  EXPECT_TRUE(fs::is_directory("Settings.dat"));
  EXPECT_EQ(FolderEntries("Settings.dat"), Names{"inside"});
  EXPECT_EQ(FolderEntries("."), Names{"Settings.dat"});
}

TEST_F(ScratchFolderTest, SaveWhereNoFileCanBeCreatedFails) {
  // The working folder is gone, so nothing can be created in it.
  fs::path gone = work_ / "gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  fs::current_path(gone);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  EXPECT_EQ(SaveSettings(), -1);
  // The listing goes through `work_` because the current folder no longer exists and "." has
  // nothing to list.
  EXPECT_EQ(FolderEntries(work_), Names{});
}

TEST_F(ScratchFolderTest, SaveThroughALinkLoopFails) {
  // symlink() takes the target first: Settings.dat leads to Other.dat and the next line leads
  // back, so following the link never reaches a file.
  ASSERT_EQ(symlink("Other.dat", "Settings.dat"), 0);
  ASSERT_EQ(symlink("Settings.dat", "Other.dat"), 0);
  EXPECT_EQ(SaveSettings(), -1);
  EXPECT_EQ(FolderEntries("."), (Names{"Other.dat", "Settings.dat"}));
}

struct LinkCase {
  const char* name;
  bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SaveThroughLinkTest : public ScratchFolderTest,
                            public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SaveThroughLinkTest, ReplacesTheFileTheLinkLeadsToAndKeepsTheLink) {
  ASSERT_EQ(mkdir("shared", 0755), 0);
  // Without a target the link dangles, and the save has to create the file at the far end instead
  // of treating the link as broken.
  if (GetParam().targetExists) WriteFile("shared/quillmoor.dat", PreviousFile());
  ASSERT_EQ(symlink("shared/quillmoor.dat", "Settings.dat"), 0);
  settings.resetMinutes = 7;
  ASSERT_EQ(SaveSettings(), 0);
  // A rename onto the name Settings.dat itself would put an ordinary file where the link was, so
  // the link's own name must not be the one replaced.
  EXPECT_TRUE(fs::is_symlink("Settings.dat"));
  EXPECT_EQ(fs::read_symlink("Settings.dat"), "shared/quillmoor.dat");
  EXPECT_EQ(RecordFromBytes(ReadFile("shared/quillmoor.dat")).resetMinutes, 7);
  EXPECT_EQ(FolderEntries("."), (Names{"Settings.dat", "shared"}));
  // Neither the link's folder nor the target's may keep a temporary file.
  EXPECT_EQ(FolderEntries("shared"), Names{"quillmoor.dat"});
}

INSTANTIATE_TEST_SUITE_P(Links, SaveThroughLinkTest,
                         ::testing::Values(LinkCase{"toAFile", true},
                                           LinkCase{"toNoFileYet", false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           return info.param.name;
                         });

}  // namespace
