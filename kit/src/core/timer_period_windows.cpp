// The multimedia timer's resolution, which also sets how finely Sleep wakes. Each end
// must match a request Windows granted, so refused requests are not ended.
#include <windows.h>

#include <map>

#include "kit/clock.h"

namespace kit {
namespace {

std::map<int, int>& GrantedPeriods() {
  static std::map<int, int> granted;  // period -> requests not yet ended
  return granted;
}

}  // namespace

void BeginTimerPeriod(int ms) {
  if (ms > 0 && timeBeginPeriod(static_cast<UINT>(ms)) == TIMERR_NOERROR) ++GrantedPeriods()[ms];
}

void EndTimerPeriod(int ms) {
  auto it = GrantedPeriods().find(ms);
  if (it == GrantedPeriods().end() || it->second == 0) return;
  --it->second;
  timeEndPeriod(static_cast<UINT>(ms));
}

}  // namespace kit
