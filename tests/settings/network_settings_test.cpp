// Network.ini: what a file says, what a missing or broken one becomes, saves that keep
// the operator's lines, and the PIN's digits.
#include "settings/network_settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using settings_testing::Bytes;
using settings_testing::FolderEntries;
using settings_testing::ReadFile;
using settings_testing::ScratchFolderTest;
using settings_testing::WriteFile;

// The name is relative, so each test reaches the file in the scratch folder that its fixture makes
// the working folder.
constexpr char kFile[] = "Network.ini";

// The text is passed on as raw bytes because line ends and a byte order mark are part of what the
// cases check.
void WriteText(const std::string& text) { WriteFile(kFile, Bytes(text.begin(), text.end())); }

std::string ReadText() {
  const Bytes bytes = ReadFile(kFile);
  return std::string(bytes.begin(), bytes.end());
}

// Each case in a fresh working folder.
class NetworkFileTest : public ScratchFolderTest {};

// Compares with '0' to '9' byte by byte, so the bytes of a multi-byte character fail even when
// there are six of them. An empty PIN fails on its size.
bool IsSixDigits(const std::string& pin) {
  return pin.size() == 6 &&
         std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One file text and what loading it must give. Where the file has no valid line for a value, the
// case expects the default: lan off, port 8470.
struct ReadCase {
  const char* name;
  std::string file;
  bool lan;
  int port;
  std::string pin;  // empty: the file holds no valid PIN, a new one is drawn
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failures then show the case's name instead of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class NetworkReadTest : public ScratchFolderTest, public ::testing::WithParamInterface<ReadCase> {};

// Takes one of two paths: a valid PIN in the file must come back with the file untouched, while a
// missing or bad one must be replaced by a drawn PIN that is also saved.
TEST_P(NetworkReadTest, TakesTheValidValuesAndKeepsDefaultsForTheRest) {
  const ReadCase& c = GetParam();
  WriteText(c.file);
  const NetworkSettings network = LoadNetworkSettings();
  EXPECT_EQ(network.lan, c.lan);
  EXPECT_EQ(network.port, c.port);
  if (!c.pin.empty()) {
    EXPECT_EQ(network.pin, c.pin);
    // A file that holds a PIN is read, never written.
    EXPECT_EQ(ReadText(), c.file);
    return;
  }
  // A drawn PIN cannot be known beforehand, so only its form is checked here.
  ASSERT_TRUE(IsSixDigits(network.pin)) << network.pin;
  // The new PIN is saved with the values read, and reads back the same.
  const NetworkSettings again = LoadNetworkSettings();
  // Equal PINs show that the first load saved its draw: had the second load drawn again, the two
  // would agree about once in a million.
  EXPECT_EQ(again.pin, network.pin);
  EXPECT_EQ(again.lan, c.lan);
  EXPECT_EQ(again.port, c.port);
}

// Ports from 1024 to 65535 count. In LaterValidLineWins 9001 replaces 9000, and 80 is out of
// range, so 9001 stays. PortTooManyDigits is refused for its ten digits although its value would
// be 9000. PinFullWidthDigits holds two characters of three bytes each: six bytes, which a check
// of length alone would accept.
INSTANTIATE_TEST_SUITE_P(
    Files, NetworkReadTest,
    ::testing::Values(
        ReadCase{"LineFeeds", "lan = on\nport = 9000\npin = 012345\n", true, 9000, "012345"},
        ReadCase{"CarriageReturnLineFeeds", "lan = on\r\nport = 9000\r\npin = 012345\r\n", true,
                 9000, "012345"},
        ReadCase{"NoSpacesAndTabs", "lan=on\n\tport\t=\t1024 \npin=999999", true, 1024, "999999"},
        ReadCase{"LastLineWithoutLineEnd", "pin = 123456", false, 8470, "123456"},
        ReadCase{"CommentsAndUnknownLines",
                 "# lan = on\n; port = 9000\nname = x\njust words\n\npin = 111111\n", false, 8470,
                 "111111"},
        ReadCase{"KeysAndWordsInAnyCase", "LAN = On\nPort = 65535\nPIN = 222222\n", true, 65535,
                 "222222"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBFlan = on\npin = 333333\n", true, 8470, "333333"},
        ReadCase{"LaterValidLineWins", "port = 9000\nport = 9001\nport = 80\npin = 444444\n", false,
                 9001, "444444"},
        ReadCase{"BadLanKeepsDefault", "lan = yes\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PortBelowRange", "port = 1023\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PortAboveRange", "port = 65536\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PortNotANumber", "port = 84x0\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PortTooManyDigits", "port = 0000009000\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PortNegative", "port = -9000\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PortEmpty", "port =\npin = 555555\n", false, 8470, "555555"},
        ReadCase{"PinTooShort", "lan = on\nport = 9000\npin = 12345\n", true, 9000, ""},
        ReadCase{"PinTooLong", "pin = 1234567\n", false, 8470, ""},
        ReadCase{"PinWithLetters", "pin = 12a456\n", false, 8470, ""},
        ReadCase{"PinWithInnerSpace", "pin = 123 456\n", false, 8470, ""},
        ReadCase{"PinFullWidthDigits", "pin = \xEF\xBC\x91\xEF\xBC\x92\n", false, 8470, ""},
        ReadCase{"EmptyFile", "", false, 8470, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// With no file to take line ends from, the new one is written with CR LF and all three values.
TEST_F(NetworkFileTest, MissingFileGetsANewPinAndIsWritten) {
  const NetworkSettings network = LoadNetworkSettings();
  EXPECT_FALSE(network.lan);
  EXPECT_EQ(network.port, 8470);
  ASSERT_TRUE(IsSixDigits(network.pin)) << network.pin;
  const std::string text = ReadText();
  EXPECT_NE(text.find("lan = off\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("port = 8470\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pin = " + network.pin + "\r\n"), std::string::npos) << text;
  // No temporary file is left beside it.
  EXPECT_EQ(FolderEntries(work_), std::vector<std::string>{kFile});
  // The second load must find the PIN in the file just written, not draw another.
  EXPECT_EQ(LoadNetworkSettings().pin, network.pin);
}

// Loading still has to give a usable PIN when it cannot be saved; only the explicit save reports
// the failure, with -1.
TEST_F(NetworkFileTest, FolderNamedNetworkIniIsLeftAloneAndSavesFail) {
  fs::create_directory(kFile);
  const NetworkSettings network = LoadNetworkSettings();
  EXPECT_TRUE(IsSixDigits(network.pin)) << network.pin;
  EXPECT_TRUE(fs::is_directory(kFile));
  EXPECT_EQ(SaveNetworkSettings(network), -1);
  EXPECT_TRUE(fs::is_directory(kFile));
  EXPECT_EQ(FolderEntries(work_), std::vector<std::string>{kFile});
}

TEST_F(NetworkFileTest, FileTooLargeToBeOursIsNeverReplaced) {
  // The PIN of two digits is invalid, so loading has a reason to write a new one. The file is 9 +
  // 71680 bytes long, and the size alone must hold back both that write and the explicit save.
  const std::string large = "pin = 12\n" + std::string(70 * 1024, '#');
  WriteText(large);
  const NetworkSettings network = LoadNetworkSettings();
  EXPECT_TRUE(IsSixDigits(network.pin));
  EXPECT_EQ(SaveNetworkSettings(network), -1);
  EXPECT_EQ(ReadText(), large);
}

// A file before a save, the values saved, and the exact text expected afterwards, line ends
// included.
struct SaveCase {
  const char* name;
  std::string before;
  NetworkSettings network;
  std::string after;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class NetworkSaveTest : public ScratchFolderTest, public ::testing::WithParamInterface<SaveCase> {};

// Compares the whole text first, then loads it again, so a rewritten file must also give back the
// values that went in.
TEST_P(NetworkSaveTest, KeepsTheOperatorsLinesAndRewritesTheValuesInPlace) {
  const SaveCase& c = GetParam();
  WriteText(c.before);
  ASSERT_EQ(SaveNetworkSettings(c.network), 0);
  EXPECT_EQ(ReadText(), c.after);
  const NetworkSettings read = LoadNetworkSettings();
  EXPECT_EQ(read.lan, c.network.lan);
  EXPECT_EQ(read.port, c.network.port);
  EXPECT_EQ(read.pin, c.network.pin);
  EXPECT_EQ(FolderEntries(work_), std::vector<std::string>{kFile});
}

// Values missing from the file are appended in the order lan, port, pin, with the line ends the
// file already uses, or CR LF if it is empty. In DuplicatesKeepTheirFirstPlace the first pin and
// lan lines are rewritten, the second pin and LAN lines go, and port is added at the end. In
// BadValuesReplaced a line with an invalid value still keeps its place.
INSTANTIATE_TEST_SUITE_P(
    Files, NetworkSaveTest,
    ::testing::Values(
        SaveCase{"ValuesInPlaceCommentsKept",
                 "# mine\r\nport = 9000\r\nextra = 1\r\nlan = off\r\npin = 111111\r\n",
                 {true, 9001, "222222"},
                 "# mine\r\nport = 9001\r\nextra = 1\r\nlan = on\r\npin = 222222\r\n"},
        SaveCase{"LineFeedFileStaysLineFeed",
                 "; note\nlan = on\n",
                 {false, 8470, "333333"},
                 "; note\nlan = off\nport = 8470\npin = 333333\n"},
        SaveCase{"DuplicatesKeepTheirFirstPlace",
                 "pin = 1\nlan = on\npin = 2\nLAN = off\n",
                 {true, 8470, "444444"},
                 "pin = 444444\nlan = on\nport = 8470\n"},
        SaveCase{"BadValuesReplaced",
                 "port = 80\r\npin = abc\r\n",
                 {false, 2000, "555555"},
                 "port = 2000\r\npin = 555555\r\nlan = off\r\n"},
        SaveCase{"EmptyFile",
                 "",
                 {true, 8470, "666666"},
                 "lan = on\r\nport = 8470\r\npin = 666666\r\n"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

struct RefusedCase {
  const char* name;
  NetworkSettings network;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class NetworkSaveRefusedTest : public ScratchFolderTest,
                               public ::testing::WithParamInterface<RefusedCase> {};

// A single bad value refuses the whole save: EmptyPin has a valid port and lan off, yet the file
// must still say lan = on.
TEST_P(NetworkSaveRefusedTest, ValuesThatCouldNotBeReadBackAreNotWritten) {
  const std::string before = "lan = on\npin = 123456\n";
  WriteText(before);
  EXPECT_EQ(SaveNetworkSettings(GetParam().network), -1);
  EXPECT_EQ(ReadText(), before);
}

// The ports lie one below and one above the accepted range, so a limit moved by one shows up here.
INSTANTIATE_TEST_SUITE_P(Values, NetworkSaveRefusedTest,
                         ::testing::Values(RefusedCase{"EmptyPin", {false, 8470, ""}},
                                           RefusedCase{"ShortPin", {false, 8470, "12345"}},
                                           RefusedCase{"PinWithLetter", {false, 8470, "12345x"}},
                                           RefusedCase{"PortTooLow", {false, 1023, "123456"}},
                                           RefusedCase{"PortTooHigh", {false, 65536, "123456"}}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return info.param.name;
                         });

// Random bytes as input and the digits they must become, which makes the conversion testable
// without a random source.
struct DigitsCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::string pin;
};

void PrintTo(const DigitsCase& c, std::ostream* os) { *os << c.name; }

class NetworkPinDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

// The digit is the byte modulo 10: 132 gives 2 and 249 gives 9. The 250 accepted values give each
// digit exactly 25 times.
TEST_P(NetworkPinDigitsTest, TakesEveryByteBelow250AsItsLastDigit) {
  EXPECT_EQ(NetworkPinFromBytes(GetParam().bytes), GetParam().pin);
}

// The result can be shorter than six digits: TopSixBytesSkipped uses up eight bytes and yields
// only "78". A caller that needs a full PIN has to check the length or supply more bytes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, NetworkPinDigitsTest,
    ::testing::Values(DigitsCase{"LowBytes", {0, 1, 2, 3, 4, 5}, "012345"},
                      DigitsCase{"LastDigitOfEach", {10, 21, 132, 243, 249, 99}, "012399"},
                      // 250..255 would make 0..5 more likely than 6..9.
                      DigitsCase{"TopSixBytesSkipped", {250, 7, 251, 252, 253, 254, 255, 8}, "78"},
                      DigitsCase{"StopsAtSix", {1, 2, 3, 4, 5, 6, 7, 8}, "123456"},
                      DigitsCase{"NoBytes", {}, ""}),
    [](const ::testing::TestParamInfo<DigitsCase>& info) { return info.param.name; });

// Checks the real random source by statistics, with limits wide enough that a fair source
// practically never fails.
TEST(NetworkPinTest, NewPinsAreSixDigitsThatVary) {
  std::set<std::string> pins;
  std::array<int, 10> digitCounts{};
  for (int i = 0; i < 200; ++i) {
    const std::string pin = NewNetworkPin();
    // This must stop the test on failure, since the count below uses each character minus '0' as
    // an index into ten entries.
    ASSERT_TRUE(IsSixDigits(pin)) << "draw " << i;
    pins.insert(pin);
    for (const char c : pin) ++digitCounts[static_cast<std::size_t>(c - '0')];
  }
  // 200 draws of a million PINs: a repeat is possible, many are not.
  EXPECT_GE(pins.size(), 195u);
  // 1200 digits, 120 of each expected: a digit missing or doubled means a broken source.
  for (int d = 0; d < 10; ++d) {
    // The standard deviation of each count is about 10, so 60 and 200 lie more than five
    // deviations from the expected 120.
    EXPECT_GT(digitCounts[d], 60) << "digit " << d;
    EXPECT_LT(digitCounts[d], 200) << "digit " << d;
  }
}

}  // namespace
