// Time: the millisecond clocks and sleeping.
#pragma once

#include <cstdint>

namespace kit {

// Milliseconds, 31-bit (the top bit of the 32-bit count cleared), monotonic, wrapping.
// Take differences wrap-safely: DiffMs(later, earlier).
int NowMs();
// The 32-bit multimedia count, monotonic, wrapping at 2^32.
std::uint32_t TimerMs();
// later - earlier on the 31-bit clock, wrap-safe (result in -2^30 .. 2^30).
int DiffMs(int later, int earlier);
// Sleeps the given number of milliseconds (nothing for 0 or less). Also lets the
// silent mixer catch up with the clock.
void SleepMs(int ms);
// Asks the system for sleeps and timers as fine as `ms` (frame pacing needs 1-ms
// sleeps), until the matching EndTimerPeriod. Windows sleeps in steps of about 16 ms
// otherwise; Linux always sleeps this finely and nothing is done there.
void BeginTimerPeriod(int ms);
void EndTimerPeriod(int ms);

// A reading of the wall clock as local time: the date and time the operator's clock
// shows, and how far that is ahead of UTC (+540 for Japan). The headless backend gives a
// fixed, settable time instead (Harness::SetWallClock), whatever the machine's zone.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int utcOffsetMinutes = 0;
  bool operator==(const LocalDateTime&) const = default;
};
LocalDateTime LocalNow();

}  // namespace kit
