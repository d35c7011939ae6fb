/*
 * Scans /proc/self/status for its resident-memory line and returns that number, which Linux gives
 * in kB.
 */
#include <fstream>
#include <string>

#include "support/process_memory.h"

namespace testing_support {

long long ResidentMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // stoll skips the blanks after the colon and stops before the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

}  // namespace testing_support
