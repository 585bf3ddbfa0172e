#pragma once
// Civil (Julian to 4 October 1582, Gregorian from 15 October 1582) and fixed Hebrew calendar
// arithmetic. Civil years have no year 0; Hebrew months count from Tishrei (leap year: Adar I = 6,
// Adar II = 7, Elul = 13); weekdays run 1 (Sunday) to 7 (Saturday). Day 1 is 1 Tishrei of Hebrew
// year 1, Monday 7 October 3761 before the common era.
//
// Defined for Hebrew years 1 to 110999 and civil dates from 7 October -3761 to 19 December 107240.

#include <cstdint>

// The ends of the range. The last civil year ends on 19 December, the eve of Hebrew year 111000.
inline constexpr std::int32_t kFirstCivilYear = -3761;
inline constexpr std::int32_t kLastCivilYear = 107240;
inline constexpr std::uint8_t kLastDayOfLastCivilYear = 19;  // of December
inline constexpr std::int32_t kLastHebrewYear = 110999;
// Hebrew year y begins in the autumn of civil year y - 3761 of the common era (5787 in 2026), and
// of civil year y - 3762 before it, there being no year 0 (year 1 in -3761).
inline constexpr std::int32_t kHebrewYearOffset = 3761;

bool IsCivilLeapYear(std::int32_t year);
// Days in the civil month; 19 for December 107240.
std::uint16_t CivilMonthLength(std::int32_t year, std::uint8_t month);
// Days in civil months 1 to index (0 to 12); index 12 is the year length.
std::uint16_t CivilDaysBeforeMonth(std::int32_t year, std::uint8_t index);
std::int32_t CivilDayNumber(std::int32_t year, std::uint8_t month, std::uint8_t day);

// 1 for a 13-month year, else 0.
std::uint8_t IsHebrewLeapYear(std::int32_t year);
// Months from the epoch to 1 Tishrei of the year (year >= 1).
std::uint32_t HebrewMonthsBeforeYear(std::int32_t year);
// Weekday of the molad of Tishrei.
std::uint8_t MoladWeekday(std::int32_t year);
// Weekday of 1 Tishrei: 2, 3, 5 or 7.
std::uint8_t RoshHashanaWeekday(std::int32_t year);
// 353, 354, 355, 383, 384 or 385.
std::uint16_t HebrewYearLength(std::int32_t year);
// 1 deficient, 2 regular, 3 complete.
std::uint8_t HebrewYearType(std::int32_t year);
std::uint8_t HebrewMonthLength(std::int32_t year, std::uint8_t month);
std::uint8_t HebrewMonthLength(std::int32_t year, std::uint8_t month, std::uint8_t yearType);
// Days in Hebrew months 1 to index (0 to 13) for table row (year type - 1) + 3 * leap.
std::uint16_t HebrewDaysBeforeMonth(std::uint8_t row, std::uint8_t index);
// The days-before row of a Hebrew year.
std::uint8_t HebrewYearRow(std::int32_t year);
std::int32_t HebrewDayNumber(std::int32_t year, std::uint8_t month, std::uint8_t day);
// Weekday of 15 Nisan.
std::uint8_t PesachWeekday(std::int32_t year);
