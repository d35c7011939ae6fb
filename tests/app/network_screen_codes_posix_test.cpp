// The network screen's QR codes as a phone would see them: in a network namespace of
// the test's own, whose only interface holds two addresses, each code's modules are
// where MakeQrCode puts them and zbarimg reads the pages' addresses back off the frame.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kit/input.h"
#include "kit/qr_code.h"
#include "program_fixture.h"
#include "support/private_network_posix.h"
#include "support/qr_reader.h"
#include "widgets/qr_picture.h"

namespace {

using kit::headless::Frame;
using testing_support::ProgramTest;

constexpr char kFirst[] = "198.51.100.7";
constexpr char kSecond[] = "203.0.113.9";
// A fresh namespace has every port free: the server gets the one asked for.
constexpr char kPort[] = "8471";
constexpr int kOnScreen = 35;

// The screen's layout: each code in a square of up to 230 pixels whose top is at 190,
// centred on x = 165 (the audience page) and 475 (the remote).
constexpr int kCodeSide = 230;
constexpr int kCodeTop = 190;

std::string Url(const std::string& address, const char* path) {
  return "http://" + address + ":" + kPort + path;
}

// Every module's centre pixel, the quiet zone's included: black where the code is dark,
// white elsewhere.
void ExpectCodeDrawn(const Frame& f, const std::string& url, int moduleSize, int centreX) {
  const kit::QrCode qr = kit::MakeQrCode(url);
  ASSERT_GT(qr.size, 0);
  const int side = QrPictureSide(qr, moduleSize);
  const int left = centreX - side / 2;
  int wrong = 0;
  for (int my = -kit::kQrQuietZone; my < qr.size + kit::kQrQuietZone; ++my) {
    for (int mx = -kit::kQrQuietZone; mx < qr.size + kit::kQrQuietZone; ++mx) {
      const int x = left + (mx + kit::kQrQuietZone) * moduleSize + moduleSize / 2;
      const int y = kCodeTop + (my + kit::kQrQuietZone) * moduleSize + moduleSize / 2;
      const std::uint32_t expected = qr.Dark(mx, my) ? 0x000000u : 0xFFFFFFu;
      if (f.Pixel(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << url << ": module (" << mx << ", " << my << ") at (" << x << ", " << y
                      << ") is " << std::hex << f.Pixel(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << url;
}

int ModuleSizeOf(const std::string& address) {
  return std::min(QrModuleSizeFor(kit::MakeQrCode(Url(address, "/")), kCodeSide),
                  QrModuleSizeFor(kit::MakeQrCode(Url(address, "/remote")), kCodeSide));
}

class NetworkCodesTest : public ProgramTest {
 protected:
  void SetUp() override {
    const std::string trouble = testing_support::EnterPrivateNetwork({kFirst, kSecond});
    if (!trouble.empty()) GTEST_SKIP() << trouble;
    ProgramTest::SetUp();
    started_ = true;
    Tap(3, kit::key::kN);
  }
  void TearDown() override {
    if (!started_) return;
    // QUILLMOOR_NETWORK_SHOTS=<folder>: the last picture of each test, to look at.
    if (const char* folder = std::getenv("QUILLMOOR_NETWORK_SHOTS")) {
      harness_.LastFrame().SavePng(std::string(folder) + "/" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   ".png");
    }
    ProgramTest::TearDown();
  }
  void WriteNetworkIni(const std::string& text) {
    std::ofstream out(work_ / "Network.ini", std::ios::binary | std::ios::trunc);
    out << text;
  }

  bool started_ = false;
};

TEST_F(NetworkCodesTest, CodesOfTheShownAddressAreDrawnAndReadBack) {
  WriteNetworkIni(std::string("lan = on\nport = ") + kPort + "\npin = 123456\n");
  harness_.KeepFrames(true);
  Tap(kOnScreen + 5, kit::key::kRight);
  Tap(kOnScreen + 10, kit::key::kLeft);
  Close(kOnScreen + 15);
  Run();
  struct Shown {
    int frame;
    const char* address;
  };
  for (const Shown s :
       {Shown{kOnScreen, kFirst}, Shown{kOnScreen + 9, kSecond}, Shown{kOnScreen + 14, kFirst}}) {
    SCOPED_TRACE(std::string("frame ") + std::to_string(s.frame));
    const Frame& f = harness_.GetFrame(s.frame);
    const int moduleSize = ModuleSizeOf(s.address);
    // Large enough for a phone across a table: at least 5 pixels a module.
    EXPECT_GE(moduleSize, 5);
    ExpectCodeDrawn(f, Url(s.address, "/"), moduleSize, 165);
    ExpectCodeDrawn(f, Url(s.address, "/remote"), moduleSize, 475);
    EXPECT_EQ(testing_support::ReadQrCodes(f),
              (std::vector<std::string>{Url(s.address, "/"), Url(s.address, "/remote")}));
  }
}

TEST_F(NetworkCodesTest, TurningTheNetworkOnShowsTheCodesAndOffTakesThemAway) {
  WriteNetworkIni(std::string("lan = off\nport = ") + kPort + "\npin = 123456\n");
  harness_.KeepFrames(true);
  Tap(kOnScreen + 5, kit::key::kL);
  Tap(kOnScreen + 10, kit::key::kL);
  Close(kOnScreen + 15);
  Run();
  // Off: no code invites a phone to 127.0.0.1, which would be the phone itself.
  EXPECT_TRUE(testing_support::ReadQrCodes(harness_.GetFrame(kOnScreen)).empty());
  EXPECT_EQ(testing_support::ReadQrCodes(harness_.GetFrame(kOnScreen + 9)),
            (std::vector<std::string>{Url(kFirst, "/"), Url(kFirst, "/remote")}));
  EXPECT_TRUE(testing_support::ReadQrCodes(harness_.LastFrame()).empty());
}

TEST_F(NetworkCodesTest, ClickOnTheAddressButtonShowsTheNextAddress) {
  WriteNetworkIni(std::string("lan = on\nport = ") + kPort + "\npin = 123456\n");
  Move(kOnScreen, 320, 459);
  Press(kOnScreen + 1);
  Release(kOnScreen + 2);
  Close(kOnScreen + 8);
  Run();
  EXPECT_EQ(testing_support::ReadQrCodes(harness_.LastFrame()),
            (std::vector<std::string>{Url(kSecond, "/"), Url(kSecond, "/remote")}));
}

}  // namespace
