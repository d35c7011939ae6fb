// Loading Settings.dat: the stored form decoded over `settings`, and files that cannot
// be loaded.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <ostream>

#include "scratch_folder.h"
#include "settings/settings.h"

namespace {

using settings_testing::Bytes;
using settings_testing::RecordBytes;
using settings_testing::ScratchFolderTest;
using settings_testing::SentinelRecord;
using settings_testing::WriteFile;

// Writes byte-exact Settings.dat files, loads them and compares the whole 528-byte record, not
// single fields. `settings` is filled with a sentinel just before each load, so a byte the loader
// should have left alone shows up if it changes. Files that can be read return true even when
// short or empty, with CR LF pairs decoded to one LF; files that cannot be read return false and
// change nothing.
Bytes Fill(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }
// Takes `a` by value, so the append works on its own copy and the caller's bytes stay as they
// were.
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DecodeCase {
  const char* name;
  Bytes file;
  Bytes recordStart;  // the record bytes the file yields; the rest stays as it was
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of a dump
// of its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class LoadDecodeTest : public ScratchFolderTest,
                       public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(LoadDecodeTest, ReplacesOnlyTheRecordBytesTheFileYields) {
  const DecodeCase& c = GetParam();
  WriteFile("Settings.dat", c.file);
  settings = SentinelRecord();
  EXPECT_TRUE(LoadSettings());
  // Starts from the sentinel and overlays the decoded bytes. For the file 0D 0A 41 the first two
  // bytes become 0A 41 and the other 526 stay EE.
  Bytes expected = RecordBytes(SentinelRecord());
  std::copy(c.recordStart.begin(), c.recordStart.end(), expected.begin());
  EXPECT_EQ(RecordBytes(settings), expected);
}

// Only a CR directly before an LF is dropped. The last three cases sit at the end of the record:
// after 527 bytes, a CR LF pair supplies byte 528 as one LF, while in CR CR LF the first CR is
// itself byte 528 and the rest is ignored. The names become part of the test names, so they must
// be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadDecodeTest,
    ::testing::Values(DecodeCase{"empty", {}, {}},
                      DecodeCase{"crLfIsOneLineFeed", {0x0D, 0x0A, 0x41}, {0x0A, 0x41}},
                      DecodeCase{"loneCrKept", {0x0D, 0x41, 0x0D}, {0x0D, 0x41, 0x0D}},
                      DecodeCase{"crBeforeCrLf", {0x0D, 0x0D, 0x0A, 0x42}, {0x0D, 0x0A, 0x42}},
                      DecodeCase{"lfAloneKept", {0x0A, 0x0A}, {0x0A, 0x0A}},
                      DecodeCase{"byte1AIsNotAnEnd", {0x1A, 0x43, 0x1A}, {0x1A, 0x43, 0x1A}},
                      DecodeCase{"hundredBytes", Fill(100, 0x55), Fill(100, 0x55)},
                      DecodeCase{"pairAtTheLastRecordByte",
                                 Join(Fill(527, 0x11), {0x0D, 0x0A, 0x77}),
                                 Join(Fill(527, 0x11), {0x0A})},
                      DecodeCase{"crAsLastRecordByte", Join(Fill(527, 0x11), {0x0D, 0x0D, 0x0A}),
                                 Join(Fill(527, 0x11), {0x0D})},
                      DecodeCase{"contentAfterTheRecordIgnored",
                                 Join(Fill(528, 0x22), Fill(300, 0x33)), Fill(528, 0x22)}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

Bytes AllPairs() {
  Bytes file;
  for (int i = 0; i < 528; ++i) file.insert(file.end(), {0x0D, 0x0A});
  return file;
}

// Guards against a loader that reads just 528 bytes from the file: it would decode 264 line feeds
// and leave the other half of the record at the sentinel.
TEST_F(ScratchFolderTest, LoadTakesAWholeRecordOfLineFeedPairs) {
  // 1056 file bytes, the most a record can take.
  WriteFile("Settings.dat", AllPairs());
  settings = SentinelRecord();
  EXPECT_TRUE(LoadSettings());
  EXPECT_EQ(RecordBytes(settings), Fill(528, 0x0A));
}

// The monotonic clock is used because a change of the system time during the test cannot distort
// the measured span.
double MonotonicSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_F(ScratchFolderTest, LoadReadsOnlyTheStartOfAHugeFile) {
  // A sparse file of 1 TiB: reading all of it would take minutes (and holding it,
  // more memory than the machine has).
  WriteFile("Settings.dat", Fill(600, 0x44));
  // Extending with truncate leaves a hole that reads as zeros and takes almost no disk space. The
  // 600 bytes written before it cover the whole record, so no zero may appear in the result.
  ASSERT_EQ(truncate("Settings.dat", off_t{1} << 40), 0);
  settings = SentinelRecord();
  double start = MonotonicSeconds();
  EXPECT_TRUE(LoadSettings());
  EXPECT_LT(MonotonicSeconds() - start, 5.0);
  EXPECT_EQ(RecordBytes(settings), Fill(528, 0x44));
}

struct UnloadableCase {
  const char* name;
  // Runs inside the test body, not when the cases are registered, because the scratch folder it
  // writes to exists only after SetUp.
  std::function<void()> make;
};

void PrintTo(const UnloadableCase& c, std::ostream* os) { *os << c.name; }

class LoadRefusedTest : public ScratchFolderTest,
                        public ::testing::WithParamInterface<UnloadableCase> {};

// The record must come through untouched, so a loader cannot clear or partly fill `settings`
// before it knows that the read worked.
TEST_P(LoadRefusedTest, ReturnsFalseAndLeavesSettingsAlone) {
  GetParam().make();
  settings = SentinelRecord();
  EXPECT_FALSE(LoadSettings());
  EXPECT_EQ(RecordBytes(settings), RecordBytes(SentinelRecord()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadRefusedTest,
    ::testing::Values(
        UnloadableCase{"missing", [] {}},
        UnloadableCase{"folder", [] { ASSERT_EQ(mkdir("Settings.dat", 0755), 0); }},
        // A pipe opened for reading would wait for a writer for ever.
        UnloadableCase{"pipe", [] { ASSERT_EQ(mkfifo("Settings.dat", 0644), 0); }},
        UnloadableCase{"danglingLink",
                       [] { ASSERT_EQ(symlink("nowhere/none.dat", "Settings.dat"), 0); }},
        // Opens as a regular file, but reading it at offset 0 fails with EIO (address 0
        // of this process is not mapped).
        UnloadableCase{"readError",
                       [] { ASSERT_EQ(symlink("/proc/self/mem", "Settings.dat"), 0); }}),
    [](const ::testing::TestParamInfo<UnloadableCase>& info) { return info.param.name; });

TEST_F(ScratchFolderTest, LoadFollowsALinkToAFile) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  WriteFile("elsewhere/mine.dat", Fill(10, 0x66));
  ASSERT_EQ(symlink("elsewhere/mine.dat", "Settings.dat"), 0);
  settings = SentinelRecord();
  EXPECT_TRUE(LoadSettings());
  // The ten bytes of 66 cover all four bytes of this field, so the value is the same in either
  // byte order.
  EXPECT_EQ(settings.resetMinutes, 0x66666666);
}

}  // namespace
