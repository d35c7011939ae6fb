// The C library's local time, which follows TZ and /etc/localtime; glibc gives the
// offset from UTC with it.
#include <time.h>

#include "core/local_time.h"

namespace kit::detail {

LocalDateTime SystemLocalNow() {
  const time_t now = time(nullptr);
  tm local = {};
  LocalDateTime t;
  if (localtime_r(&now, &local) == nullptr) return t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second reads as the second before it, so the text stays a valid time.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  return t;
}

}  // namespace kit::detail
