// The record's defaults and how a path field is turned into text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "scratch_folder.h"
#include "settings/settings.h"

namespace {

using settings_testing::Bytes;
using settings_testing::RecordBytes;

// Built from the field offsets, independent of the struct's declaration.
Bytes ExpectedDefaultBytes() {
  Bytes bytes(528, 0);
  bytes[4] = 3;  // resetMinutes, little-endian
  for (int path : {16, 271}) std::memcpy(&bytes[path], "sound/", 6);
  bytes[526] = 1;  // redOnLeft
  return bytes;
}

TEST(SettingsRecordTest, HoldsTheDefaultsFromProgramStart) {
  EXPECT_EQ(RecordBytes(settings), ExpectedDefaultBytes());
  EXPECT_EQ(RecordBytes(DefaultSettings()), ExpectedDefaultBytes());
}

TEST(SettingsRecordTest, DefaultSettingsIsAFreshCopy) {
  settings.resetMinutes = 7;
  settings.musicPath[0] = 'x';
  EXPECT_EQ(RecordBytes(DefaultSettings()), ExpectedDefaultBytes());
}

struct PathTextCase {
  const char* name;
  std::string field;  // the field's bytes; the rest of the 255 is zero
  std::string text;
};

void PrintTo(const PathTextCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

class SettingsPathTextTest : public ::testing::TestWithParam<PathTextCase> {};

TEST_P(SettingsPathTextTest, GivesTerminatedTextOfAtMost254Bytes) {
  const PathTextCase& c = GetParam();
  ASSERT_LE(c.field.size(), 255u);
  // Exactly 255 bytes on the heap, so a read past the field is caught by the sanitizer.
  auto field = std::make_unique<char[][255]>(1);
  std::memset(field[0], 0, 255);
  std::memcpy(field[0], c.field.data(), c.field.size());
  char out[255];
  std::memset(out, 'Z', sizeof out);
  SettingsPathText(field[0], out);
  ASSERT_NE(std::memchr(out, '\0', sizeof out), nullptr);
  EXPECT_EQ(std::string(out), c.text);
}

// "あ" is 82 A0; "亜" is 88 9F, whose trail byte is also a lead byte.
INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsPathTextTest,
    ::testing::Values(
        PathTextCase{"terminated", "sound/曲.mp3", "sound/曲.mp3"},
        PathTextCase{"exactly254", Repeat("a", 254), Repeat("a", 254)},
        PathTextCase{"noZeroSingleBytes", Repeat("a", 255), Repeat("a", 254)},
        PathTextCase{"noZeroCharacterOverByte254", Repeat("a", 253) + "あ", Repeat("a", 253)},
        PathTextCase{"noZeroEndsAfterWholeCharacters", Repeat("あ", 127) + "b", Repeat("あ", 127)},
        PathTextCase{"trailBytesLookLikeLeads", "a" + Repeat("亜", 127), "a" + Repeat("亜", 126)},
        PathTextCase{"leadByteBeforeTerminator", "sound/\x82", "sound/"}),
    [](const ::testing::TestParamInfo<PathTextCase>& info) { return info.param.name; });

}  // namespace
