#pragma once
// The date value of the calendar library, for civil and Hebrew dates alike; the caller knows
// which calendar a value is in.

#include <cstdint>

struct HebrewDate {
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::int32_t year = 0;
};
