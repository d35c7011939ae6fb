// Inside the kit: the system's wall clock in its local time zone
// (local_time_posix.cpp, local_time_windows.cpp).
#pragma once

#include "kit/clock.h"

namespace kit::detail {

LocalDateTime SystemLocalNow();

}  // namespace kit::detail
