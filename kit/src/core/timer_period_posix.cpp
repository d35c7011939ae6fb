// Linux sleeps to the millisecond (and finer) without being asked.
#include "kit/clock.h"

namespace kit {

void BeginTimerPeriod(int) {}
void EndTimerPeriod(int) {}

}  // namespace kit
