// Windows' local time: the system time turned into the zone's local time with its
// daylight-saving rules, the offset taken as the difference of the two.
#include <windows.h>

#include "core/civil_time.h"
#include "core/local_time.h"

namespace kit::detail {
namespace {

std::int64_t SecondsOf(const SYSTEMTIME& s) {
  return DaysFromCivil(s.wYear, s.wMonth, s.wDay) * 86400 + s.wHour * 3600 + s.wMinute * 60 +
         s.wSecond;
}

}  // namespace

LocalDateTime SystemLocalNow() {
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  GetSystemTime(&utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  const std::int64_t offsetSeconds = SecondsOf(local) - SecondsOf(utc);
  // Offsets are whole minutes; the division rounds a stray second of the two readings away.
  return LocalDateTimeAt(SecondsOf(utc),
                         static_cast<int>((offsetSeconds + (offsetSeconds < 0 ? -30 : 30)) / 60));
}

}  // namespace kit::detail
