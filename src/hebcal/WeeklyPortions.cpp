#include "hebcal/WeeklyPortions.h"

#include "hebcal/CalendarArithmetic.h"
#include "hebcal/DateConversions.h"
#include "hebcal/HebrewNumerals.h"
#include "hebcal/ParashaNames.h"

namespace {

constexpr int kMaxWeeks = 56;

// One kind of Hebrew year and the name numbers of its weeks; week 1 holds 1 Tishrei and the last
// week carries the name of the next year's first Shabbat.
struct ReadingSchedule {
  std::uint8_t roshHashanaWeekday;
  std::uint8_t yearType;
  std::uint8_t pesachWeekday;
  std::uint8_t names[kMaxWeeks];
};

// By weekday of 1 Tishrei, year type and weekday of 15 Nisan.
constexpr ReadingSchedule kSchedules[14] = {
    {2,
     1,
     3,  // 51 weeks
     {75, 53, 110, 1,  2,  3,  4,  5,   6,  7,  8,   9,  10,  11,  12, 13,  14,
      15, 16, 17,  54, 19, 59, 62, 67,  24, 72, 112, 26, 100, 101, 31, 102, 34,
      35, 36, 37,  38, 39, 40, 41, 103, 44, 45, 46,  47, 48,  49,  50, 104, 76}},
    {2,
     1,
     5,  // 55 weeks
     {75, 53, 110, 1,  2,  3,  4,  5,   6,  7,  8,  9,  10,  11, 12, 13,  14, 15, 16,
      17, 18, 19,  20, 21, 56, 23, 60,  65, 70, 27, 73, 112, 29, 30, 31,  32, 33, 34,
      89, 91, 92,  93, 94, 95, 41, 103, 44, 45, 46, 47, 48,  49, 50, 104, 105}},
    {2,
     3,
     5,  // 51 weeks
     {75, 53, 110, 1,  2,  3,  4,  5,   6,  7,  8,   9,  10,  11,  12, 13,  14,
      15, 16, 17,  54, 19, 59, 62, 67,  24, 72, 112, 26, 100, 101, 31, 102, 34,
      89, 91, 92,  93, 94, 95, 41, 103, 44, 45, 46,  47, 48,  49,  50, 104, 105}},
    {2,
     3,
     7,  // 56 weeks
     {75, 53, 110, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11, 12, 13, 14, 15, 16,
      17, 18, 19,  20, 21, 56, 23, 60, 25, 66, 71, 73, 109, 77, 79, 81, 85, 86, 87,
      90, 91, 92,  93, 94, 96, 97, 98, 99, 44, 45, 46, 47,  48, 49, 50, 51, 75}},
    {3,
     2,
     5,  // 51 weeks
     {75, 53, 110, 1,  2,  3,  4,  5,   6,  7,  8,   9,  10,  11,  12, 13,  14,
      15, 16, 17,  54, 19, 59, 62, 67,  24, 72, 112, 26, 100, 101, 31, 102, 34,
      89, 91, 92,  93, 94, 95, 41, 103, 44, 45, 46,  47, 48,  49,  50, 104, 105}},
    {3,
     2,
     7,  // 56 weeks
     {75, 53, 110, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11, 12, 13, 14, 15, 16,
      17, 18, 19,  20, 21, 56, 23, 60, 25, 66, 71, 73, 109, 77, 79, 81, 85, 86, 87,
      90, 91, 92,  93, 94, 96, 97, 98, 99, 44, 45, 46, 47,  48, 49, 50, 51, 75}},
    {5,
     2,
     7,  // 52 weeks
     {76, 106, 110, 1,  2,  3,  4,   5,  6,  7,   8,  9,  10, 11, 12, 13, 14, 15,
      16, 17,  54,  19, 59, 21, 64,  69, 72, 109, 78, 80, 82, 84, 85, 88, 34, 35,
      36, 37,  38,  39, 40, 41, 103, 44, 45, 46,  47, 48, 49, 50, 51, 75}},
    {5,
     1,
     1,  // 56 weeks
     {76, 106, 110, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12, 13, 14, 15, 16,
      17, 18,  19,  20, 21, 22, 57, 60, 25, 66, 71, 28, 74, 111, 30, 31, 32, 33, 34,
      35, 36,  37,  38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,  49, 50, 51, 75}},
    {5,
     3,
     1,  // 52 weeks
     {76, 106, 110, 1,  2,  3,  4,   5,  6,  7,  8,   9,  10,  11,  12, 13,  14, 15,
      16, 17,  18,  55, 59, 21, 63,  68, 24, 72, 111, 26, 100, 101, 31, 102, 34, 35,
      36, 37,  38,  39, 40, 41, 103, 44, 45, 46, 47,  48, 49,  50,  51, 75}},
    {5,
     3,
     3,  // 56 weeks
     {76, 106, 110, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12, 13, 14,  15, 16,
      17, 18,  19,  20, 21, 22, 57, 24, 61, 66, 71, 28, 74, 112, 30, 31, 32,  33, 34,
      35, 36,  37,  38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,  49, 50, 104, 76}},
    {7,
     1,
     1,  // 52 weeks
     {105, 76, 107, 108, 1,  2,  3,   4,  5,  6,  7,   8,  9,   10,  11, 12,  13, 14,
      15,  16, 17,  54,  58, 20, 62,  67, 24, 72, 111, 26, 100, 101, 31, 102, 34, 35,
      36,  37, 38,  39,  40, 41, 103, 44, 45, 46, 47,  48, 49,  50,  51, 75}},
    {7,
     1,
     3,  // 56 weeks
     {105, 76, 107, 108, 1,  2,  3,  4,  5,   6,  7,  8,  9,  10,  11, 12, 13,  14, 15,
      16,  17, 18,  19,  20, 21, 56, 23, 60,  65, 70, 27, 73, 112, 29, 30, 31,  32, 33,
      34,  35, 36,  37,  38, 39, 40, 41, 103, 44, 45, 46, 47, 48,  49, 50, 104, 76}},
    {7,
     3,
     3,  // 52 weeks
     {105, 76, 107, 108, 1,  2,  3,   4,  5,  6,  7,   8,  9,   10,  11,  12,  13, 14,
      15,  16, 17,  54,  19, 59, 62,  67, 24, 72, 112, 26, 100, 101, 31,  102, 34, 35,
      36,  37, 38,  39,  40, 41, 103, 44, 45, 46, 47,  48, 49,  50,  104, 76}},
    {7,
     3,
     5,  // 56 weeks
     {105, 76, 107, 108, 1,  2,  3,  4,  5,   6,  7,  8,  9,  10,  11, 12, 13,  14, 15,
      16,  17, 18,  19,  20, 21, 56, 23, 60,  65, 70, 27, 73, 112, 29, 30, 31,  32, 33,
      34,  89, 91,  92,  93, 94, 95, 41, 103, 44, 45, 46, 47, 48,  49, 50, 104, 105}},
};

constexpr HebrewDate kLastCivilDay{kLastDayOfLastCivilYear, 12, kLastCivilYear};

// Day of the year (1 Tishrei is day 1) of the first Saturday, given the weekday of 1 Tishrei.
int FirstShabbatOfYear(std::uint8_t roshHashanaWeekday) { return 1 + (7 - roshHashanaWeekday) % 7; }

// The Hebrew date of a day of the year, for the year's days-before row.
HebrewDate DateOfDayInYear(std::int32_t year, std::uint8_t row, int day) {
  std::uint8_t month = 1;
  while (day > HebrewDaysBeforeMonth(row, month)) ++month;
  return HebrewDate{static_cast<std::uint8_t>(day - HebrewDaysBeforeMonth(row, month - 1)), month,
                    year};
}

}  // namespace

std::uint8_t HebrewYearPattern(std::int32_t year) {
  const std::uint8_t roshHashana = RoshHashanaWeekday(year);
  const std::uint8_t yearType = HebrewYearType(year);
  const std::uint8_t pesach = PesachWeekday(year);
  for (std::uint8_t k = 0; k < 14; ++k) {
    const ReadingSchedule& schedule = kSchedules[k];
    if (schedule.roshHashanaWeekday == roshHashana && schedule.yearType == yearType &&
        schedule.pesachWeekday == pesach)
      return static_cast<std::uint8_t>(k + 1);
  }
  return 0;  // never reached: the calendar builds only these fourteen kinds of year
}

std::u16string_view ParashaNameOf(HebrewDate hebrew) {
  const std::uint8_t k = HebrewYearPattern(hebrew.year);
  const int dayOfYear =
      HebrewDaysBeforeMonth(HebrewYearRow(hebrew.year), hebrew.month - 1) + hebrew.day;
  const int week = (dayOfYear + RoshHashanaWeekday(hebrew.year) - 2) / 7 + 1;
  return ParashaNames[kSchedules[k - 1].names[week - 1] - 1];
}

HebrewDate ShabbatOfPortion(std::u16string_view yearText, std::u16string_view portion) {
  const std::int64_t target = static_cast<std::int64_t>(ParseHebrewNumeral(yearText)) + 5000;
  // The calendar ends in the year 110999: a walk from there would never leave it.
  if (target >= kLastHebrewYear) return kLastCivilDay;
  const auto year = static_cast<std::int32_t>(target);

  // Walk the year's Shabbatot by their day of the year (1 Tishrei is day 1); the year's facts are
  // the same for every Shabbat, so they are computed once.
  const std::uint8_t roshHashana = RoshHashanaWeekday(year);
  const std::uint8_t row = HebrewYearRow(year);
  const ReadingSchedule& schedule = kSchedules[HebrewYearPattern(year) - 1];
  const int yearLength = HebrewYearLength(year);
  for (int day = FirstShabbatOfYear(roshHashana); day <= yearLength; day += 7) {
    const int week = (day + roshHashana - 2) / 7 + 1;
    if (ParashaNames[schedule.names[week - 1] - 1] == portion)
      return HebrewToGregorian(DateOfDayInYear(year, row, day));
  }
  // No Shabbat of the year reads it: the first Shabbat of the following year.
  const std::int32_t next = year + 1;
  return HebrewToGregorian(
      HebrewDate{static_cast<std::uint8_t>(FirstShabbatOfYear(RoshHashanaWeekday(next))), 1, next});
}
