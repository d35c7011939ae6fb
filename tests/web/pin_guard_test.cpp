// The PIN and the limit on guessing it.
#include "web/pin_guard.h"

#include <gtest/gtest.h>

namespace {

using Verdict = web::PinGuard::Verdict;
using std::chrono::seconds;

TEST(PinGuard, PinsMatchOnlyWhenEqual) {
  EXPECT_TRUE(web::PinsMatch("123456", "123456"));
  EXPECT_FALSE(web::PinsMatch("123457", "123456"));
  EXPECT_FALSE(web::PinsMatch("12345", "123456"));
  EXPECT_FALSE(web::PinsMatch("1234567", "123456"));
  EXPECT_FALSE(web::PinsMatch("", "123456"));
  // No PIN set lets nothing through.
  EXPECT_FALSE(web::PinsMatch("", ""));
}

struct Attempt {
  int atSeconds;
  const char* address;
  const char* pin;
  Verdict expected;
};

void Replay(const std::vector<Attempt>& attempts) {
  web::PinGuard guard("123456");
  const auto start = web::PinGuard::Clock::time_point{} + seconds(1000);
  int step = 0;
  for (const Attempt& a : attempts) {
    SCOPED_TRACE("attempt " + std::to_string(++step) + " at " + std::to_string(a.atSeconds) +
                 " s from " + a.address);
    EXPECT_EQ(guard.Check(a.address, a.pin, start + seconds(a.atSeconds)), a.expected);
  }
}

TEST(PinGuard, SixthWrongPinInAMinuteShutsTheAddressOutForAMinute) {
  Replay({
      {0, "10.0.0.2", "000000", Verdict::kWrong},
      {1, "10.0.0.2", "", Verdict::kWrong},
      {2, "10.0.0.2", "111111", Verdict::kWrong},
      {3, "10.0.0.2", "222222", Verdict::kWrong},
      {4, "10.0.0.2", "333333", Verdict::kWrong},
      {5, "10.0.0.2", "444444", Verdict::kShutOut},
      // Shut out: even the right PIN waits, so that guessing gains nothing.
      {6, "10.0.0.2", "123456", Verdict::kShutOut},
      // Another address is not held back by it.
      {6, "10.0.0.3", "123456", Verdict::kAccepted},
      {64, "10.0.0.2", "123456", Verdict::kShutOut},
      {65, "10.0.0.2", "123456", Verdict::kAccepted},
  });
}

TEST(PinGuard, WrongPinsSpreadOverMoreThanAMinuteNeverShutOut) {
  std::vector<Attempt> attempts;
  for (int i = 0; i < 20; ++i) attempts.push_back({i * 13, "10.0.0.2", "999999", Verdict::kWrong});
  attempts.push_back({20 * 13, "10.0.0.2", "123456", Verdict::kAccepted});
  Replay(attempts);
}

TEST(PinGuard, RightPinsDoNotCountAgainstTheAddress) {
  std::vector<Attempt> attempts;
  for (int i = 0; i < 50; ++i) attempts.push_back({i, "10.0.0.2", "123456", Verdict::kAccepted});
  for (int i = 0; i < 5; ++i) attempts.push_back({50, "10.0.0.2", "1", Verdict::kWrong});
  attempts.push_back({50, "10.0.0.2", "123456", Verdict::kAccepted});
  Replay(attempts);
}

TEST(PinGuard, AFloodOfAddressesIsBoundedAndStillShutsOut) {
  web::PinGuard guard("123456");
  const auto now = web::PinGuard::Clock::time_point{} + seconds(10);
  for (std::size_t i = 0; i < web::PinGuard::kAddressesKept; ++i) {
    ASSERT_EQ(guard.Check("a" + std::to_string(i), "0", now), Verdict::kWrong);
  }
  // Every place is taken by an address still inside its minute.
  EXPECT_EQ(guard.Check("newcomer", "0", now), Verdict::kShutOut);
  EXPECT_EQ(guard.Check("newcomer", "123456", now), Verdict::kAccepted);
  // A minute on, the old ones are forgotten and make room.
  EXPECT_EQ(guard.Check("newcomer", "0", now + seconds(61)), Verdict::kWrong);
}

}  // namespace
