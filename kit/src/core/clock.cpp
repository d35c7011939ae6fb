// The millisecond clocks. Both come from the active backend, so tests get a virtual
// clock; the 31-bit one is the 32-bit count with its top bit cleared.
#include "kit/clock.h"

#include <atomic>

#include "core/after_sleep.h"
#include "core/backend.h"

namespace kit {
namespace {
std::atomic<void (*)()> g_afterSleep{nullptr};
}

void detail::SetAfterSleep(void (*afterSleep)()) { g_afterSleep.store(afterSleep); }

std::uint32_t TimerMs() { return detail::ActiveBackend().Ticks(); }

int NowMs() { return static_cast<int>(TimerMs() & 0x7FFFFFFFu); }

int DiffMs(int later, int earlier) {
  // Differences are taken modulo 2^31 and brought into -2^30 .. 2^30.
  std::uint32_t d =
      (static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier)) & 0x7FFFFFFFu;
  return d >= 0x40000000u ? static_cast<int>(d) - 0x80000000LL : static_cast<int>(d);
}

LocalDateTime LocalNow() { return detail::ActiveBackend().LocalNow(); }

void SleepMs(int ms) {
  if (ms > 0) detail::ActiveBackend().Sleep(ms);
  if (auto* afterSleep = g_afterSleep.load()) afterSleep();
}

}  // namespace kit
