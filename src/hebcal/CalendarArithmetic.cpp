#include "hebcal/CalendarArithmetic.h"

#include <cstdlib>

namespace {

// Rows: common year, leap year, the last year of the range (December ends on the 19th).
constexpr std::uint8_t kCivilMonthLengths[3][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, kLastDayOfLastCivilYear},
};

// Rows: common year, leap year, 1582 (October lost ten days).
constexpr std::uint16_t kCivilDaysBeforeMonth[3][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 294, 324, 355},
};

// Rows: (year type - 1) + 3 * leap; columns months 1 to 13.
constexpr std::uint8_t kHebrewMonthLengths[6][13] = {
    {30, 29, 29, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {30, 30, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 0},
    {30, 29, 29, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
    {30, 29, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
    {30, 30, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29},
};

// Same rows; entry i is the number of days in months 1 to i.
constexpr std::uint16_t kHebrewDaysBeforeMonth[6][14] = {
    {0, 30, 59, 88, 117, 147, 176, 206, 235, 265, 294, 324, 353, 0},
    {0, 30, 59, 89, 118, 148, 177, 207, 236, 266, 295, 325, 354, 0},
    {0, 30, 60, 90, 119, 149, 178, 208, 237, 267, 296, 326, 355, 0},
    {0, 30, 59, 88, 117, 147, 177, 206, 236, 265, 295, 324, 354, 383},
    {0, 30, 59, 89, 118, 148, 178, 207, 237, 266, 296, 325, 355, 384},
    {0, 30, 60, 90, 119, 149, 179, 208, 238, 267, 297, 326, 356, 385},
};

// Time is counted in hours and parts of an hour (chalakim).
constexpr std::uint32_t kPartsPerHour = 1080;
// A month between moladot is 29 days, 12 hours and 793 parts; the hours and whole days are
// counted apart, so 793 parts and 12 hours a month.
constexpr std::uint32_t kMonthParts = 793;
constexpr std::uint32_t kMonthHours = 12;
// The first molad (of Tishrei of year 1) fell on day 2 (Monday) at 5 hours and 204 parts after
// the evening that began it (BaHaRaD).
constexpr std::uint32_t kFirstMoladParts = 204;
constexpr std::uint32_t kFirstMoladHours = 5;
// The molad's hour counts from 6 p.m. of the evening before; 18 is noon.
constexpr std::uint32_t kNoon = 18;
// A molad later than these, in parts since the evening, moves 1 Tishrei to the next day: on a
// Monday after a leap year, 15 hours 588 parts (BeTU'TaKPaT is 15 hours 589 parts); on a Tuesday
// of a common year, 9 hours 203 parts (GaTaRaD is 9 hours 204 parts).
constexpr std::uint32_t kMondayLimitAfterLeap = 15 * kPartsPerHour + 588;
constexpr std::uint32_t kTuesdayLimitInCommon = 9 * kPartsPerHour + 203;
// A 19-year cycle has 235 months: 12 years of 12 and 7 leap years of 13.
constexpr std::uint32_t kCycleYears = 19;
constexpr std::uint32_t kCycleMonths = 235;
// Bit (y + 18) % 19 is set for the leap years of the cycle: 3, 6, 8, 11, 14, 17 and 19.
constexpr std::uint32_t kLeapYearsOfCycle = 0x524A4u;

// The molad of Tishrei of a year, in the parts and hours counted from the first molad.
struct Molad {
  std::uint32_t months;  // months before the year
  std::uint32_t parts;   // 793 a month, from the first molad's 204
  std::uint32_t hours;   // 12 a month, and the whole hours of the parts, from the first's 5
};

Molad MoladOf(std::int32_t year) {
  Molad molad;
  molad.months = HebrewMonthsBeforeYear(year);
  molad.parts = kMonthParts * molad.months + kFirstMoladParts;
  molad.hours = kMonthHours * molad.months + molad.parts / kPartsPerHour + kFirstMoladHours;
  return molad;
}

// 29 days are four weeks and one day, so each month moves the weekday by one. Year 1 gives (0 + 0
// + 1) % 7 + 1 = 2, Monday.
std::uint8_t WeekdayOf(const Molad& molad) {
  return static_cast<std::uint8_t>((molad.months + molad.hours / 24 + 1) % 7 + 1);
}

}  // namespace

bool IsCivilLeapYear(std::int32_t year) {
  if (year <= 0) return (year + 1) % 4 == 0;  // 1 BCE (-1) was leap, as every fourth before it
  if (year <= 1581) return year % 4 == 0;
  if (year == 1582) return false;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint16_t CivilMonthLength(std::int32_t year, std::uint8_t month) {
  const int row = (IsCivilLeapYear(year) ? 1 : 0) + (year == kLastCivilYear ? 1 : 0);
  return kCivilMonthLengths[row][month - 1];
}

std::uint16_t CivilDaysBeforeMonth(std::int32_t year, std::uint8_t index) {
  const int row = (IsCivilLeapYear(year) ? 1 : 0) + (year == 1582 ? 2 : 0);
  return kCivilDaysBeforeMonth[row][index];
}

std::int32_t CivilDayNumber(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  // Years run on across the missing year 0.
  const std::int32_t y = year + kHebrewYearOffset + (year <= 0 ? 1 : 0);
  const bool gregorian = year > 1582 || (year == 1582 && month == 10 && day >= 15);
  const std::int32_t g = gregorian ? 10 + (year - 1601) / 100 - (year - 1601) / 400 : 0;
  return 365 * (y - 2) + std::abs(y - 2) / 4 - (y == 1 ? 1 : 0) +
         CivilDaysBeforeMonth(year, month - 1) + day + 86 - g;
}

std::uint8_t IsHebrewLeapYear(std::int32_t year) {
  const std::uint32_t position = (static_cast<std::uint32_t>(year) + kCycleYears - 1) % kCycleYears;
  return static_cast<std::uint8_t>((kLeapYearsOfCycle >> position) & 1);
}

std::uint32_t HebrewMonthsBeforeYear(std::int32_t year) {
  const std::uint32_t q = static_cast<std::uint32_t>(year - 1) / kCycleYears;
  const std::uint32_t r = static_cast<std::uint32_t>(year - 1) % kCycleYears;
  // r / 2.7 + 0.04 counts the leap years among the first r of a cycle.
  return kCycleMonths * q + 12 * r + static_cast<std::uint32_t>(r / 2.7 + 0.04);
}

std::uint8_t MoladWeekday(std::int32_t year) { return WeekdayOf(MoladOf(year)); }

std::uint8_t RoshHashanaWeekday(std::int32_t year) {
  const Molad molad = MoladOf(year);
  std::uint8_t w = WeekdayOf(molad);
  const std::uint32_t h = molad.hours % 24;
  const std::uint32_t t = kPartsPerHour * h + molad.parts % kPartsPerHour;
  if (h >= kNoon || (IsHebrewLeapYear(year - 1) && w == 2 && t > kMondayLimitAfterLeap) ||
      (!IsHebrewLeapYear(year) && w == 3 && t > kTuesdayLimitInCommon))
    ++w;
  if (w > 7) w -= 7;
  // Never on Sunday, Wednesday or Friday (Lo ADU Rosh).
  if (w == 1 || w == 4 || w == 6) ++w;
  return w;
}

std::uint16_t HebrewYearLength(std::int32_t year) {
  // The two weekdays fix the length modulo 7, and 351 leaves remainder 1, so 6 is added to take
  // that day off. Monday to Thursday in a common year gives 351 + (5 + 6 - 2) % 7 = 353.
  return static_cast<std::uint16_t>(351 + 28 * IsHebrewLeapYear(year) +
                                    (RoshHashanaWeekday(year + 1) + 6 - RoshHashanaWeekday(year)) %
                                        7);
}

std::uint8_t HebrewYearType(std::int32_t year) {
  return static_cast<std::uint8_t>(HebrewYearLength(year) % 10 - 2);
}

std::uint8_t HebrewMonthLength(std::int32_t year, std::uint8_t month) {
  return HebrewMonthLength(year, month, HebrewYearType(year));
}

std::uint8_t HebrewMonthLength(std::int32_t year, std::uint8_t month, std::uint8_t yearType) {
  return kHebrewMonthLengths[(yearType - 1) + 3 * IsHebrewLeapYear(year)][month - 1];
}

std::uint16_t HebrewDaysBeforeMonth(std::uint8_t row, std::uint8_t index) {
  return kHebrewDaysBeforeMonth[row][index];
}

std::uint8_t HebrewYearRow(std::int32_t year) {
  return static_cast<std::uint8_t>((HebrewYearType(year) - 1) + 3 * IsHebrewLeapYear(year));
}

std::int32_t HebrewDayNumber(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  const Molad molad = MoladOf(year);
  const std::int32_t postponement = (RoshHashanaWeekday(year) - WeekdayOf(molad) + 7) % 7;
  return static_cast<std::int32_t>(29 * molad.months + molad.hours / 24) + postponement +
         HebrewDaysBeforeMonth(HebrewYearRow(year), month - 1) + day;
}

// In a regular common year 15 Nisan comes 177 + 14 = 191 days after 1 Tishrei, remainder 2 modulo
// 7, which equals the year type. A leap year adds 30 days, hence 2 more.
std::uint8_t PesachWeekday(std::int32_t year) {
  return static_cast<std::uint8_t>(
      (RoshHashanaWeekday(year) + HebrewYearType(year) + 2 * IsHebrewLeapYear(year) - 1) % 7 + 1);
}
