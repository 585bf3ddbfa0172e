// Civil and Hebrew dates converted both ways, clamped into range and stepped.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "hebcal/CalendarArithmetic.h"
#include "hebcal/DateConversions.h"

bool operator==(const HebrewDate& a, const HebrewDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
std::ostream& operator<<(std::ostream& out, const HebrewDate& d) {
  return out << d.year << "/" << int(d.month) << "/" << int(d.day);
}

namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

HebrewDate D(std::int32_t year, int month, int day) {
  return HebrewDate{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), year};
}

TEST(DateConversions, GregorianToHebrew) {
  struct Case {
    HebrewDate civil, hebrew;
  };
  const Case cases[] = {
      {D(2009, 9, 19), D(5770, 1, 1)},
      {D(2010, 1, 1), D(5770, 4, 15)},
      {D(2011, 2, 14), D(5771, 6, 10)},  // Adar I
      {D(2011, 3, 16), D(5771, 7, 10)},  // Adar II
      {D(1582, 10, 15), D(5343, 1, 19)},
      // Days lost to the reform convert like 15 October 1582.
      {D(1582, 10, 5), D(5343, 1, 19)},
      {D(1582, 10, 14), D(5343, 1, 19)},
      // Surplus days carry forward; zeros become ones.
      {D(2009, 2, 31), D(5769, 6, 7)},
      {D(2009, 3, 3), D(5769, 6, 7)},
      {D(2009, 0, 0), D(5769, 4, 5)},
      {D(2009, 1, 1), D(5769, 4, 5)},
      {D(2009, 12, 32), D(5770, 4, 15)},
      // The upper end: the carry stops at 19 December 107240.
      {D(107240, 12, 19), D(110999, 12, 29)},
      {D(107240, 12, 20), D(110999, 12, 29)},
      {D(107240, 12, 255), D(110999, 12, 29)},
      {D(107240, 11, 255), D(110999, 12, 29)},
      {D(200000, 12, 25), D(110999, 12, 29)},
      {D(200000, 12, 1), D(110999, 12, 11)},  // only the day is clamped, not the year
      {D(kMaxInt, 255, 255), D(110999, 12, 29)},
      // The lower end.
      {D(-3761, 10, 7), D(1, 1, 1)},
      {D(-3761, 1, 1), D(1, 1, 1)},
      {D(-5000, 10, 7), D(1, 1, 1)},
      {D(kMinInt, 0, 0), D(1, 1, 1)},
      {D(-5000, 3, 20), D(1, 1, 14)},
      {D(-3761, 10, 20), D(1, 1, 14)},
  };
  for (const Case& c : cases) EXPECT_EQ(GregorianToHebrew(c.civil), c.hebrew) << c.civil;
}

TEST(DateConversions, NormalizeCivilDateClampsCoarsely) {
  struct Case {
    HebrewDate in, out;
  };
  const Case cases[] = {
      {D(-3761, 3, 20), D(-3761, 10, 20)},
      {D(-5000, 11, 5), D(-3761, 11, 5)},
      {D(107241, 1, 1), D(107240, 1, 1)},
      {D(kMaxInt, 1, 1), D(107240, 1, 1)},
      {D(107240, 11, 255), D(107240, 12, 19)},
      {D(2009, 2, 31), D(2009, 3, 3)},
      {D(2009, 13, 40), D(2010, 1, 9)},
      // December of year -1 carries into "year 0", which counts like year 1.
      {D(-1, 12, 40), D(0, 1, 9)},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeCivilDate(c.in), c.out) << c.in;
  EXPECT_EQ(GregorianToHebrew(D(-1, 12, 40)), GregorianToHebrew(D(1, 1, 9)));
}

TEST(DateConversions, HebrewToGregorian) {
  struct Case {
    HebrewDate hebrew, civil;
  };
  const Case cases[] = {
      {D(5770, 1, 1), D(2009, 9, 19)},
      {D(3761, 1, 1), D(-1, 9, 18)},
      {D(3762, 1, 1), D(1, 9, 8)},
      {D(1, 1, 1), D(-3761, 10, 7)},
      {D(110999, 12, 29), D(107240, 12, 19)},
      {D(5343, 1, 19), D(1582, 10, 15)},
      {D(5343, 1, 18), D(1582, 10, 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(HebrewToGregorian(c.hebrew), c.civil) << c.hebrew;
  EXPECT_EQ(HebrewWeekday(D(5770, 1, 1)), 7);
}

TEST(DateConversions, ToTargetHebrewMonthDay) {
  struct Case {
    HebrewDate civil;
    std::int32_t month, day;
  };
  const Case cases[] = {
      {D(2011, 2, 14), 20, 10},                          // Adar I
      {D(2011, 3, 16), 30, 10},                          // Adar II
      {D(2011, 4, 1), 30, 26},  {D(2011, 9, 1), 12, 2},  // Elul of a leap year
      {D(2010, 3, 1), 6, 15},                            // Adar of a common year
      {D(2011, 4, 19), 7, 15},                           // Nisan of a leap year
  };
  for (const Case& c : cases) {
    std::int32_t month = -1;
    std::int32_t day = -1;
    ToTargetHebrewMonthDay(c.civil, month, day);
    EXPECT_EQ(month, c.month) << c.civil;
    EXPECT_EQ(day, c.day) << c.civil;
  }
}

TEST(DateConversions, AddHebrewYears) {
  struct Case {
    std::int32_t years;
    HebrewDate from, to;
  };
  const Case cases[] = {
      {13, D(5771, 6, 30), D(5784, 6, 30)},  // Adar I to Adar I
      {1, D(5771, 6, 30), D(5772, 6, 29)},   // Adar I to a 29-day Adar
      {1, D(5771, 7, 15), D(5772, 6, 15)},   // Adar II to Adar
      {1, D(5770, 7, 10), D(5771, 8, 10)},   // Nisan keeps its place
      {2, D(5770, 2, 30), D(5772, 2, 29)},   // long Heshvan into a short one
      {1, D(110999, 1, 1), D(110999, 12, 29)}, {kMaxInt, D(5770, 1, 1), D(110999, 12, 29)},
      {-1, D(1, 12, 29), D(1, 1, 1)},          {kMinInt, D(110999, 12, 29), D(1, 1, 1)},
      {0, D(5771, 13, 29), D(5771, 13, 29)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddHebrewYears(c.years, c.from), c.to) << c.years << " after " << c.from;
}

TEST(DateConversions, NextHebrewDay) {
  struct Case {
    HebrewDate from, to;
  };
  const Case cases[] = {
      {D(5769, 12, 29), D(5770, 1, 1)},
      {D(5771, 6, 30), D(5771, 7, 1)},   // Adar I to Adar II
      {D(5771, 13, 29), D(5772, 1, 1)},  // Elul of a leap year
      {D(110999, 12, 29), D(110999, 12, 29)},
  };
  for (const Case& c : cases) EXPECT_EQ(NextHebrewDay(c.from), c.to) << c.from;
}

// Day by day through the stretches where the rules change: the epoch, the missing year 0, the
// reform of 1582, the present and the calendar's end. Each day must convert to the next civil day
// and back to itself.
TEST(DateConversions, ConsecutiveDaysRoundTrip) {
  const std::int32_t stretches[][2] = {
      {1, 3}, {3759, 3763}, {5341, 5344}, {5768, 5773}, {110997, 110999}};
  for (const auto& stretch : stretches) {
    HebrewDate hebrew = D(stretch[0], 1, 1);
    std::int32_t civilDay = CivilDayNumber(-3761, 10, 7) + HebrewDayNumber(hebrew.year, 1, 1) - 1;
    while (hebrew.year <= stretch[1]) {
      const HebrewDate civil = HebrewToGregorian(hebrew);
      ASSERT_EQ(CivilDayNumber(civil.year, civil.month, civil.day), civilDay) << hebrew;
      ASSERT_EQ(GregorianToHebrew(civil), hebrew) << civil;
      ASSERT_EQ(HebrewWeekday(hebrew), civilDay % 7 + 1) << hebrew;
      if (hebrew == D(110999, 12, 29)) break;
      hebrew = NextHebrewDay(hebrew);
      ++civilDay;
    }
  }
}

}  // namespace
