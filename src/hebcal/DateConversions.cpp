/*
 * Converts between the civil and Hebrew calendars through one shared day number, counted from 1
 * Tishrei of year 1. Each conversion guesses the target year, moves it until the day falls inside,
 * then finds the month from running totals of days. Civil input is clamped and carried into range
 * first, while Hebrew input is used as given. The steps build on one another: the next day uses
 * the next month, which at a year's end uses the year step.
 */
#include "hebcal/DateConversions.h"

#include "hebcal/CalendarArithmetic.h"

namespace {

// The upper end of the civil range: 19 December 107240.
void ClampToLastCivilYear(std::int32_t& y, std::uint8_t& m, std::uint8_t& d) {
  if (y >= kLastCivilYear) {
    y = kLastCivilYear;
    if (m >= 12) {
      m = 12;
      if (d > kLastDayOfLastCivilYear) d = kLastDayOfLastCivilYear;
    }
  }
}

bool IsLastHebrewDay(HebrewDate date) {
  return date.year == kLastHebrewYear && date.month == 12 && date.day == 29;
}

}  // namespace

HebrewDate NormalizeCivilDate(HebrewDate civil) {
  std::int32_t y = civil.year;
  std::uint8_t m = civil.month;
  std::uint8_t d = civil.day;
  ClampToLastCivilYear(y, m, d);
  // In the first year, months up to October become October: 3 May -3761 gives 7 October, 20 May
  // gives 20 October.
  if (y <= kFirstCivilYear) {
    y = kFirstCivilYear;
    if (m <= 10) {
      m = 10;
      if (d < 7) d = 7;
    }
  }
  if (m > 12) m = 12;
  if (m == 0) m = 1;
  // Surplus days carry into the next months; the upper clamp again after each move, so the
  // carry stops at the range's last day.
  while (d > CivilMonthLength(y, m)) {
    // 31 February 2026 becomes 3 March.
    d = static_cast<std::uint8_t>(d - CivilMonthLength(y, m));
    if (++m > 12) {
      m = 1;
      ++y;
    }
    ClampToLastCivilYear(y, m, d);
  }
  if (d == 0) d = 1;
  // The ten days skipped by the change of calendar all become the 15th.
  if (y == 1582 && m == 10 && d >= 5 && d <= 14) d = 15;
  return HebrewDate{d, m, y};
}

HebrewDate GregorianToHebrew(HebrewDate civil) {
  const HebrewDate date = NormalizeCivilDate(civil);
  const std::int32_t dayNumber = CivilDayNumber(date.year, date.month, date.day);

  // The Hebrew year usually running on 1 January: 5786 for 2026. For -3761 the sum is 0, hence the
  // floor of 1.
  std::int32_t hy = date.year + 3760 + (date.year < 1 ? 1 : 0);
  if (hy == 0) hy = 1;
  std::int32_t diff = dayNumber - HebrewDayNumber(hy, 1, 1);
  // The Hebrew new year drifts later over the millennia: 19 December 107240 starts from 111000,
  // which begins a day later, and steps back to 110999.
  while (diff < 0) {
    --hy;
    diff = dayNumber - HebrewDayNumber(hy, 1, 1);
  }
  while (diff >= HebrewYearLength(hy)) {
    ++hy;
    diff = dayNumber - HebrewDayNumber(hy, 1, 1);
  }

  // diff counts from 0, so the month is the first whose running total exceeds it: 30 passes
  // Tishrei's 30 days and gives day 1 of month 2.
  const std::uint8_t row = HebrewYearRow(hy);
  std::uint8_t month = 1;
  if (diff > 0) {
    while (diff >= HebrewDaysBeforeMonth(row, month)) ++month;
  }
  const auto day = static_cast<std::uint8_t>(diff + 1 - HebrewDaysBeforeMonth(row, month - 1));
  return HebrewDate{day, month, hy};
}

HebrewDate HebrewToGregorian(HebrewDate hebrew) {
  const std::int32_t dayNumber = HebrewDayNumber(hebrew.year, hebrew.month, hebrew.day);

  // There is no civil year 0.
  std::int32_t cy = hebrew.year - kHebrewYearOffset - (hebrew.year <= kHebrewYearOffset ? 1 : 0);
  std::int32_t diff = dayNumber - CivilDayNumber(cy, 1, 1);
  while (diff < 0) {
    cy = cy == 1 ? -1 : cy - 1;
    diff = dayNumber - CivilDayNumber(cy, 1, 1);
  }
  // The guess is the civil year of 1 Tishrei, so 15 Nisan 5787 starts from 2026 and moves on to
  // 2027.
  while (diff >= CivilDaysBeforeMonth(cy, 12)) {
    cy = cy == -1 ? 1 : cy + 1;
    diff = dayNumber - CivilDayNumber(cy, 1, 1);
  }

  std::uint8_t month = 1;
  if (diff > 0) {
    while (diff >= CivilDaysBeforeMonth(cy, month)) ++month;
  }
  auto day = static_cast<std::uint8_t>(diff + 1 - CivilDaysBeforeMonth(cy, month - 1));
  // The fifth day counted in October 1582 is the 15th.
  if (cy == 1582 && month == 10 && day > 4) day = static_cast<std::uint8_t>(day + 10);
  return HebrewDate{day, month, cy};
}

std::uint8_t HebrewWeekday(HebrewDate hebrew) {
  // Day 1 is a Monday: 1 % 7 + 1 = 2.
  return static_cast<std::uint8_t>(HebrewDayNumber(hebrew.year, hebrew.month, hebrew.day) % 7 + 1);
}

HebrewDate NextHebrewDay(HebrewDate hebrew) {
  // Without this, NextHebrewMonth would return the same month and the day would fall back to 1
  // Elul.
  if (IsLastHebrewDay(hebrew)) return hebrew;
  if (hebrew.day == HebrewMonthLength(hebrew.year, hebrew.month)) {
    HebrewDate next = NextHebrewMonth(hebrew);
    next.day = 1;
    return next;
  }
  ++hebrew.day;
  return hebrew;
}

HebrewDate NextHebrewMonth(HebrewDate hebrew) {
  if (hebrew.year == kLastHebrewYear && hebrew.month == 12) return hebrew;
  HebrewDate next = hebrew;
  if (hebrew.month == 12 + IsHebrewLeapYear(hebrew.year)) {
    next = AddHebrewYears(1, hebrew);
    next.month = 1;
  } else {
    ++next.month;
  }
  const std::uint8_t length = HebrewMonthLength(next.year, next.month);
  if (next.day > length) next.day = length;
  return next;
}

HebrewDate AddHebrewYears(std::int32_t years, HebrewDate hebrew) {
  // Wide sum: a count near the 32-bit limits must not overflow.
  const std::int64_t target = static_cast<std::int64_t>(hebrew.year) + years;
  // Out of range, the sign of years tells which end was passed.
  if (target > kLastHebrewYear || target < 1)
    return years > 0 ? HebrewDate{29, 12, kLastHebrewYear} : HebrewDate{1, 1, 1};

  const bool wasLeap = IsHebrewLeapYear(hebrew.year) != 0;
  hebrew.year = static_cast<std::int32_t>(target);
  const bool isLeap = IsHebrewLeapYear(hebrew.year) != 0;
  // Months after Adar shift when a leap month appears or goes.
  if (hebrew.month > 6) {
    if (!wasLeap && isLeap) ++hebrew.month;
    if (wasLeap && !isLeap) --hebrew.month;
  }
  const std::uint8_t length = HebrewMonthLength(hebrew.year, hebrew.month);
  if (hebrew.day > length) hebrew.day = length;
  return hebrew;
}

void ToTargetHebrewMonthDay(HebrewDate civil, std::int32_t& month, std::int32_t& day) {
  const HebrewDate hebrew = GregorianToHebrew(civil);
  month = hebrew.month;
  // Common years, and months 1 to 5 of leap years, already have the target's numbers.
  if (IsHebrewLeapYear(hebrew.year)) {
    if (hebrew.month == 6)
      month = 20;
    else if (hebrew.month == 7)
      month = 30;
    else if (hebrew.month >= 8)
      month = hebrew.month - 1;
  }
  day = hebrew.day;
}
