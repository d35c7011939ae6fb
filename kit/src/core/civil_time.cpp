// The arithmetic of http://howardhinnant.github.io/date_algorithms.html: eras of 400
// years, so it holds for any date without tables.
#include "core/civil_time.h"

namespace kit::detail {
namespace {

// Division rounding towards minus infinity, for times before 1970.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division truncates towards zero, so one is taken off when a remainder is left and the
  // signs differ: -1 / 86400 gives -1, not 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years run from March, so a leap day falls at the year's end and shifts no later month; January
  // and February count to the year before.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t m = month;
  // Days before the month, counted from March: 0 for March, 31 for April, 61 for May.
  const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 days lie between 0000-03-01 and 1970-01-01, which thus gives 0.
  return era * 146097 + dayOfEra - 719468;
}

LocalDateTime LocalDateTimeAt(std::int64_t unixSeconds, int utcOffsetMinutes) {
  const std::int64_t local = unixSeconds + static_cast<std::int64_t>(utcOffsetMinutes) * 60;
  const std::int64_t days = FloorDiv(local, 86400);
  // In 0..86399 even before 1970, thanks to the floored division.
  const std::int64_t secondOfDay = local - days * 86400;

  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days first: the era's last day, 146096, gives year 399, where plain
  // division by 365 gives 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;

  LocalDateTime t;
  t.year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  t.month = static_cast<int>(month);
  t.day = static_cast<int>(day);
  t.hour = static_cast<int>(secondOfDay / 3600);
  t.minute = static_cast<int>(secondOfDay / 60 % 60);
  t.second = static_cast<int>(secondOfDay % 60);
  t.utcOffsetMinutes = utcOffsetMinutes;
  return t;
}

}  // namespace kit::detail
