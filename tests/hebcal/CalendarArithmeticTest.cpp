// Day numbers, leap years, year lengths and new-year postponements.

#include <gtest/gtest.h>

#include <cstdint>

#include "hebcal/CalendarArithmetic.h"

namespace {

TEST(CalendarArithmetic, CivilDayNumbersRunOnAcrossYearZeroAndTheReform) {
  struct Case {
    std::int32_t year;
    std::uint8_t month, day;
    std::int32_t dayNumber;
  };
  const Case cases[] = {
      {-3761, 10, 7, 1},       {1, 1, 1, 1373427},      {1582, 10, 4, 1951163},
      {1582, 10, 15, 1951164}, {1582, 12, 31, 1951241}, {1583, 1, 1, 1951242},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CivilDayNumber(c.year, c.month, c.day), c.dayNumber)
        << c.year << "-" << int(c.month) << "-" << int(c.day);
  // The last day before year 1 is the day before 1 January 1.
  EXPECT_EQ(CivilDayNumber(-1, 12, 31), 1373426);
}

TEST(CalendarArithmetic, CivilYearLengths) {
  struct Case {
    std::int32_t year;
    int days;
  };
  const Case cases[] = {{1582, 355}, {1500, 366}, {1600, 366}, {1700, 365},
                        {2000, 366}, {-1, 366},   {-5, 366},   {-4, 365}};
  for (const Case& c : cases) {
    EXPECT_EQ(CivilDaysBeforeMonth(c.year, 12), c.days) << c.year;
    EXPECT_EQ(IsCivilLeapYear(c.year), c.days == 366) << c.year;
  }
  EXPECT_EQ(CivilMonthLength(107240, 12), 19);
  EXPECT_EQ(CivilMonthLength(107240, 2), 29);
  EXPECT_EQ(CivilDaysBeforeMonth(107240, 12), 366);
}

TEST(CalendarArithmetic, FirstDayOfTheHebrewEra) {
  EXPECT_EQ(HebrewDayNumber(1, 1, 1), 1);
  EXPECT_EQ(MoladWeekday(1), 2);
  EXPECT_EQ(RoshHashanaWeekday(1), 2);  // a Monday, not postponed
  EXPECT_EQ(HebrewMonthsBeforeYear(1), 0u);
}

TEST(CalendarArithmetic, HebrewYears) {
  struct Case {
    std::int32_t year;
    std::uint8_t leap, moladWeekday, roshHashanaWeekday;
    int length;
  };
  const Case cases[] = {
      {5770, 0, 7, 7, 355},                        // molad Saturday 16 h 853 p, not postponed
      {5771, 1, 5, 5, 385}, {5772, 0, 3, 5, 354},  // molad Tuesday 23 h: Wednesday, then Thursday
      {5773, 0, 1, 2, 353},                        // molad Sunday: Monday
      {5777, 0, 7, 2, 353},                        // molad Saturday 20 h: Sunday, then Monday
      {5688, 0, 2, 3, 354},                        // molad Monday 16 h 271 p after a leap year
      {5620, 0, 3, 5, 354},                        // common year, molad Tuesday 10 h 798 p
      {5774, 1, 5, 5, 385}, {5776, 1, 1, 2, 385}, {5779, 1, 2, 2, 385}, {110999, 0, 0, 0, 355},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(IsHebrewLeapYear(c.year), c.leap);
    if (c.moladWeekday != 0) {
      EXPECT_EQ(MoladWeekday(c.year), c.moladWeekday);
      EXPECT_EQ(RoshHashanaWeekday(c.year), c.roshHashanaWeekday);
    }
    EXPECT_EQ(HebrewYearLength(c.year), c.length);
    EXPECT_EQ(HebrewYearType(c.year), c.length % 10 - 2);
  }
  // 1 Tishrei 5770 is Saturday 19 September 2009.
  EXPECT_EQ(HebrewDayNumber(5770, 1, 1), CivilDayNumber(2009, 9, 19));
  EXPECT_EQ(PesachWeekday(5770), 3);  // 30 March 2010 was a Tuesday
}

// The postponement rules must never give a year of a length the calendar does not have.
TEST(CalendarArithmetic, EveryYearHasAValidLengthAndMeetsTheNext) {
  for (std::int32_t year = 1; year <= 110999; ++year) {
    const int length = HebrewYearLength(year);
    const bool valid = IsHebrewLeapYear(year) ? (length >= 383 && length <= 385)
                                              : (length >= 353 && length <= 355);
    ASSERT_TRUE(valid) << year << ": " << length;
    ASSERT_EQ(HebrewDayNumber(year, 1, 1) + length, HebrewDayNumber(year + 1, 1, 1)) << year;
  }
}

}  // namespace
