// Inside the kit: what keeps in step with the clock after each SleepMs. The clock sits
// at the bottom of the kit and knows nothing of the parts above it; the life cycle
// (window/window.cpp) puts the silent mixer's step here.
#pragma once

namespace kit::detail {

// `afterSleep` runs on the sleeping thread at the end of every SleepMs; nullptr: nothing.
void SetAfterSleep(void (*afterSleep)());

}  // namespace kit::detail
