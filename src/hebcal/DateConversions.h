#pragma once
// Whole-date operations: civil and Hebrew conversions both ways, stepping Hebrew dates, and the
// target database's Hebrew month and day of a civil date.
//
// Range: civil 7 October -3761 to 19 December 107240, Hebrew 1 Tishrei 1 to 29 Elul 110999.
// Only GregorianToHebrew (and ToTargetHebrewMonthDay) accept an arbitrary date; the others expect
// a valid Hebrew date.

#include <cstdint>

#include "hebcal/HebrewDate.h"

// Clamps and carries an arbitrary civil date into the calendar's range.
HebrewDate NormalizeCivilDate(HebrewDate civil);
HebrewDate GregorianToHebrew(HebrewDate civil);
HebrewDate HebrewToGregorian(HebrewDate hebrew);
// 1 (Sunday) to 7 (Saturday).
std::uint8_t HebrewWeekday(HebrewDate hebrew);
// The following day; 29 Elul 110999 stays.
HebrewDate NextHebrewDay(HebrewDate hebrew);
// The same day in the following month, cut to the month's length.
HebrewDate NextHebrewMonth(HebrewDate hebrew);
// The date years later (or earlier); clamped to the calendar's ends.
HebrewDate AddHebrewYears(std::int32_t years, HebrewDate hebrew);
// Hebrew month and day of a civil date, months in the target numbering: a leap year's Adar I is
// 20, Adar II 30, Nisan to Elul 7 to 12.
void ToTargetHebrewMonthDay(HebrewDate civil, std::int32_t& month, std::int32_t& day);
