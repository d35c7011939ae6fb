// The network screen in the whole program: opened with N on the menu, left with Esc or
// its button, its switch and its new PIN saved to Network.ini.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "kit/input.h"
#include "program_fixture.h"
#include "scenes/network.h"
#include "settings/network_settings.h"
#include "web/web_server.h"

namespace {

using kit::headless::Frame;
using testing_support::ProgramTest;

constexpr int kN = kit::key::kN;
constexpr int kEsc = kit::key::kEscape;
// N at frame 3: the enter sound plays to its end and the menu fades over 19 presents;
// the network screen is shown from about frame 24 on.
constexpr int kOnScreen = 35;

std::string ReadNetworkIni() {
  std::ifstream in("Network.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteNetworkIni(const std::string& text) {
  std::ofstream out("Network.ini", std::ios::binary | std::ios::trunc);
  out << text;
}

// One line of the file is exactly `line` (comments hold "lan = on|off").
bool HasLine(const std::string& text, const std::string& line) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string got = text.substr(start, end - start);
    if (!got.empty() && got.back() == '\r') got.pop_back();
    if (got == line) return true;
    start = end + 1;
  }
  return false;
}

std::string PinInFile() {
  const std::string text = ReadNetworkIni();
  const std::size_t at = text.find("\npin = ");
  return at == std::string::npos ? "" : text.substr(at + 7, 6);
}

// The screen's two panels, in their own blue.
bool IsNetworkFrame(const Frame& f) {
  return f.Pixel(22, 40) == 0x000078u && f.Pixel(617, 153) == 0x000078u;
}

// The menu with its first item marked: a white pixel of "■" beside "タイマー".
bool IsMenuFrame(const Frame& f) {
  if (IsNetworkFrame(f)) return false;
  for (int y = 240; y < 260; ++y) {
    for (int x = 250; x < 272; ++x) {
      if (f.Pixel(x, y) == 0xFFFFFFu) return true;
    }
  }
  return false;
}

std::vector<std::uint32_t> Area(const Frame& f, int x1, int y1, int x2, int y2) {
  std::vector<std::uint32_t> pixels;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) pixels.push_back(f.Pixel(x, y));
  }
  return pixels;
}

// Where the PIN's digits are drawn.
std::vector<std::uint32_t> PinArea(const Frame& f) { return Area(f, 30, 112, 220, 154); }

class NetworkScreenTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Tap(3, kN);
  }
  void Click(int frame, int x, int y) {
    Move(frame, x, y);
    Press(frame + 1);
    Release(frame + 2);
  }
  void TearDown() override {
    // QUILLMOOR_NETWORK_SHOTS=<folder>: the last picture of each test, to look at.
    if (const char* folder = std::getenv("QUILLMOOR_NETWORK_SHOTS")) {
      harness_.LastFrame().SavePng(std::string(folder) + "/" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   ".png");
    }
    ProgramTest::TearDown();
  }
};

TEST_F(NetworkScreenTest, NOpensTheScreenAndEscReturnsToTheMenu) {
  harness_.KeepFrames(true);
  Tap(kOnScreen + 5, kEsc);
  Close(kOnScreen + 30);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(IsMenuFrame(harness_.GetFrame(2)));
  EXPECT_FALSE(IsNetworkFrame(harness_.GetFrame(2)));
  EXPECT_TRUE(IsNetworkFrame(harness_.GetFrame(kOnScreen)));
  EXPECT_TRUE(IsMenuFrame(harness_.LastFrame()));
  EXPECT_FALSE(IsNetworkFrame(harness_.LastFrame()));
  // The menu's enter sound for N, as for its items; none for leaving the screen.
  EXPECT_EQ(CountPlays("sound/system/enter.mp3"), 1);
  // Entering made Network.ini with a PIN.
  EXPECT_EQ(PinInFile().size(), 6u) << ReadNetworkIni();
}

TEST_F(NetworkScreenTest, BackButtonReturnsToTheMenu) {
  Click(kOnScreen, networkBackButton.x1 + 60, networkBackButton.y1 + 15);
  Close(kOnScreen + 30);
  Run();
  EXPECT_TRUE(IsMenuFrame(harness_.LastFrame()));
}

TEST_F(NetworkScreenTest, MenuKeysDoNothingOnTheScreen) {
  for (int key : {kit::key::kEnter, kit::key::kUp, kit::key::kDown, kN}) {
    Tap(kOnScreen, key);
  }
  Close(kOnScreen + 20);
  Run();
  EXPECT_TRUE(IsNetworkFrame(harness_.LastFrame()));
  EXPECT_EQ(CountPlays("sound/system/enter.mp3"), 1);
}

struct SwitchCase {
  const char* name;
  std::string fileBefore;
  std::vector<int> keys;  // tapped five frames apart
  int clickX;             // 0: no click
  bool lan;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class NetworkSwitchTest : public NetworkScreenTest,
                          public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(NetworkSwitchTest, SavesTheChoiceAndRestartsTheServerWithIt) {
  const SwitchCase& c = GetParam();
  if (!c.fileBefore.empty()) WriteNetworkIni(c.fileBefore);
  int frame = kOnScreen;
  for (int key : c.keys) {
    Tap(frame, key);
    frame += 5;
  }
  if (c.clickX != 0) {
    Click(frame, c.clickX, networkLanSwitch.y + networkLanSwitch.height / 2);
    frame += 5;
  }
  bool lanOnAtEnd = !c.lan;
  harness_.OnPresent([&](const Frame& f) {
    if (f.index == frame + 5) lanOnAtEnd = web::LanOn();
  });
  Close(frame + 10);
  Run();
  const std::string text = ReadNetworkIni();
  EXPECT_TRUE(HasLine(text, c.lan ? "lan = on" : "lan = off")) << text;
  EXPECT_FALSE(HasLine(text, c.lan ? "lan = off" : "lan = on")) << text;
  EXPECT_EQ(lanOnAtEnd, c.lan);
  EXPECT_EQ(networkLanSwitch.value, c.lan ? 1 : 0);
}

// The switch's halves: ON on the left, OFF on the right.
constexpr int kOnX = 430 + 45;
constexpr int kOffX = 430 + 135;

INSTANTIATE_TEST_SUITE_P(
    Ways, NetworkSwitchTest,
    ::testing::Values(
        SwitchCase{"ClickOn", "", {}, kOnX, true}, SwitchCase{"KeyL", "", {kit::key::kL}, 0, true},
        SwitchCase{"KeyLTwice", "", {kit::key::kL, kit::key::kL}, 0, false},
        SwitchCase{"ClickOffWhenOn", "lan = on\npin = 123456\n", {}, kOffX, false},
        SwitchCase{"ClickOnWhenOnStaysOn", "lan = on\npin = 123456\n", {}, kOnX, true},
        SwitchCase{"KeyLWhenOn", "lan = on\npin = 123456\n", {kit::key::kL}, 0, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

struct PinCase {
  const char* name;
  bool click;  // the button, else the P key
};

void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class NetworkNewPinTest : public NetworkScreenTest,
                          public ::testing::WithParamInterface<PinCase> {};

TEST_P(NetworkNewPinTest, DrawsSavesAndShowsANewPin) {
  WriteNetworkIni("# mine\nlan = off\npin = 111111\n");
  harness_.KeepFrames(true);
  if (GetParam().click) {
    Click(kOnScreen, networkNewPinButton.x1 + 90, networkNewPinButton.y1 + 17);
  } else {
    Tap(kOnScreen, kit::key::kP);
  }
  Close(kOnScreen + 15);
  Run();
  const std::string pin = PinInFile();
  ASSERT_EQ(pin.size(), 6u) << ReadNetworkIni();
  EXPECT_NE(pin, "111111");
  EXPECT_NE(ReadNetworkIni().find("# mine\n"), std::string::npos) << ReadNetworkIni();
  const std::vector<std::uint32_t> before = PinArea(harness_.GetFrame(kOnScreen - 1));
  const std::vector<std::uint32_t> after = PinArea(harness_.LastFrame());
  EXPECT_NE(before, after);

  // The new PIN looks as the screen shows a file's PIN: the same picture.
  kit::headless::Harness second;
  ResetProgramWideState();
  second.AnswerMessageBoxes({kit::kAnswerNo});
  second.AtFrame(3, [](kit::headless::Input& in) { in.KeyDown(kN); });
  second.AtFrame(4, [](kit::headless::Input& in) { in.KeyUp(kN); });
  second.AtFrame(kOnScreen, [](kit::headless::Input& in) { in.CloseWindow(); });
  QuillmoorMain();
  EXPECT_EQ(PinInFile(), pin);
  EXPECT_EQ(PinArea(second.LastFrame()), after);
}

INSTANTIATE_TEST_SUITE_P(Ways, NetworkNewPinTest,
                         ::testing::Values(PinCase{"Button", true}, PinCase{"KeyP", false}),
                         [](const ::testing::TestParamInfo<PinCase>& info) {
                           return info.param.name;
                         });

// The in-game dialog's caption bar.
bool IsDialogFrame(const Frame& f) {
  return f.Pixel(90, 130) == 0x002C78u && f.Pixel(550, 155) == 0x002C78u;
}

TEST_F(NetworkScreenTest, FileThatCannotBeSavedIsSaidAndTheChoiceStillTakesEffect) {
  std::filesystem::create_directory(work_ / "Network.ini");
  harness_.KeepFrames(true);
  Tap(kOnScreen, kit::key::kL);
  // The dialog's first pass shows a frame; "了解" is clicked in the next.
  Move(kOnScreen + 3, 320, 265);
  Press(kOnScreen + 4);
  Release(kOnScreen + 5);
  bool lanOn = false;
  harness_.OnPresent([&](const Frame& f) {
    if (f.index == kOnScreen + 10) lanOn = web::LanOn();
  });
  Close(kOnScreen + 12);
  Run();
  int dialogs = 0;
  bool before = false;
  for (int i = 0; i < harness_.PresentCount(); ++i) {
    const bool now = IsDialogFrame(harness_.GetFrame(i));
    dialogs += now && !before;
    before = now;
  }
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(lanOn);
  EXPECT_TRUE(IsNetworkFrame(harness_.LastFrame()));
  EXPECT_TRUE(std::filesystem::is_directory(work_ / "Network.ini"));
}

TEST_F(NetworkScreenTest, MenuNamesTheKeyInItsCorner) {
  Close(3);
  Run();
  const Frame& f = harness_.LastFrame();
  int hintPixels = 0;
  for (int y = 455; y < 474; ++y) {
    for (int x = 500; x < 636; ++x) {
      hintPixels +=
          f.Red(x, y) > 150 && f.Red(x, y) == f.Green(x, y) && f.Red(x, y) == f.Blue(x, y);
    }
  }
  EXPECT_GT(hintPixels, 30);
}

}  // namespace
