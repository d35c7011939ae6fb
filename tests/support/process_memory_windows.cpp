/*
 * Asks Windows for this process's counters and converts the working set from bytes to KiB,
 * rounding down.
 */
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>

#include "support/process_memory.h"

namespace testing_support {

long long ResidentMemoryKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long long>(counters.WorkingSetSize / 1024);
}

}  // namespace testing_support
