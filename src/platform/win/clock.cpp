/*
 * Reads the local date and time in one GetLocalTime call, so all fields belong to the same
 * instant.
 */
#include "platform/clock.h"

#include <windows.h>

namespace bausatz {

ClockReading ReadClock() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  ClockReading r;
  r.hour = local.wHour;
  r.minute = local.wMinute;
  r.second = local.wSecond;
  // Cut, not rounded: 999 gives 99.
  r.hundredths = static_cast<std::uint16_t>(local.wMilliseconds / 10);
  r.year = local.wYear;
  r.month = local.wMonth;
  r.day = local.wDay;
  r.dayOfWeek = local.wDayOfWeek;  // 0 is Sunday, as the layer counts
  return r;
}

}  // namespace bausatz
