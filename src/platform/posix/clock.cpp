/*
 * Reads the system's wall clock once and splits that one instant into local calendar fields, so
 * the hundredths belong to the same second as the rest.
 */
#include "platform/clock.h"

#include <ctime>

namespace bausatz {

ClockReading ReadClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  ClockReading r;
  r.hour = static_cast<std::uint16_t>(local.tm_hour);
  r.minute = static_cast<std::uint16_t>(local.tm_min);
  r.second = static_cast<std::uint16_t>(local.tm_sec);
  // Nanoseconds to hundredths, cut off and not rounded: 987654321 gives 98.
  r.hundredths = static_cast<std::uint16_t>(now.tv_nsec / 10000000);
  r.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  r.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  r.day = static_cast<std::uint16_t>(local.tm_mday);
  r.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  return r;
}

}  // namespace bausatz
