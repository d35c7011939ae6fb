// Inside the kit: days since 1970-01-01 to and from a date of the Gregorian calendar
// (proleptic, any year), for turning clock readings into local dates.
#pragma once

#include <cstdint>

#include "kit/clock.h"

namespace kit::detail {

std::int64_t DaysFromCivil(int year, int month, int day);
// Seconds since 1970-01-01 00:00 UTC and an offset from UTC, as a local date and time.
LocalDateTime LocalDateTimeAt(std::int64_t unixSeconds, int utcOffsetMinutes);

}  // namespace kit::detail
