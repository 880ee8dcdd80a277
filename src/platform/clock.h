// The wall clock as the tool reads it: local time with hundredths.
#pragma once

#include <cstdint>

namespace bausatz {

struct ClockReading {
  std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  std::uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;  // dayOfWeek 0 is Sunday
};

ClockReading ReadClock();

}  // namespace bausatz
