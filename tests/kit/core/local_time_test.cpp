// Local dates from clock readings, and the headless backend's wall clock.
#include <gtest/gtest.h>

#include "core/civil_time.h"
#include "kit/clock.h"
#include "kit/headless.h"

namespace {

TEST(LocalTimeTest, ClockReadingsBecomeLocalDates) {
  struct Case {
    std::int64_t unixSeconds;
    int offset;
    kit::LocalDateTime expected;
  };
  for (const Case& c : {
           Case{0, 0, {1970, 1, 1, 0, 0, 0, 0}},
           Case{-1, 0, {1969, 12, 31, 23, 59, 59, 0}},
           // 2028-02-29 15:00 UTC, a leap day, is 2028-03-01 00:00 in Japan.
           Case{1835449200, 540, {2028, 3, 1, 0, 0, 0, 540}},
           // 2027-01-01 02:00 UTC is still New Year's Eve at -05:00.
           Case{1798768800, -300, {2026, 12, 31, 21, 0, 0, -300}},
           Case{4102444800, 0, {2100, 1, 1, 0, 0, 0, 0}},
       }) {
    EXPECT_EQ(kit::detail::LocalDateTimeAt(c.unixSeconds, c.offset), c.expected) << c.unixSeconds;
    EXPECT_EQ(
        kit::detail::DaysFromCivil(c.expected.year, c.expected.month, c.expected.day) * 86400 +
            c.expected.hour * 3600 + c.expected.minute * 60 + c.expected.second - c.offset * 60,
        c.unixSeconds);
  }
}

TEST(LocalTimeTest, HeadlessWallClockIsFixedAndMovesWithVirtualTime) {
  kit::headless::Harness h;
  EXPECT_EQ(kit::LocalNow(), (kit::LocalDateTime{2027, 1, 2, 10, 0, 0, 540}));
  h.SetWallClock(1798768800, -300);
  kit::SleepMs(61500);
  EXPECT_EQ(kit::LocalNow(), (kit::LocalDateTime{2026, 12, 31, 21, 1, 1, -300}));
  // Moving the millisecond clock (across its wrap) leaves the wall clock where it was.
  h.SetClock(0xFFFFFF00u);
  kit::SleepMs(1000);
  EXPECT_EQ(kit::LocalNow(), (kit::LocalDateTime{2026, 12, 31, 21, 1, 2, -300}));
}

}  // namespace
