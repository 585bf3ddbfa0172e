// Every case of calendar-vectors.json, computed by an independent implementation of the calendar.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TestSupport.h"
#include "hebcal/CalendarArithmetic.h"
#include "hebcal/DateConversions.h"
#include "hebcal/HebrewNumerals.h"
#include "hebcal/ParashaNames.h"
#include "hebcal/WeeklyPortions.h"

using testing_support::LoadJson;
using testing_support::TestData;
using testing_support::U;
using testing_support::U8;

namespace {

// Parsed on the first call and kept for all later ones; the references that Cases returns point
// into this object.
const nlohmann::json& Vectors() {
  static const nlohmann::json vectors = LoadJson(TestData("calendar-vectors.json"));
  return vectors;
}

// An empty list would let a test's loop pass without checking anything, so it counts as a failure.
// A missing key throws from at().
const nlohmann::json& Cases(const char* key) {
  const nlohmann::json& cases = Vectors().at(key);
  EXPECT_FALSE(cases.empty()) << key;
  return cases;
}

// Rows hold year, month, day from column first on, while HebrewDate is initialized as day, month,
// year. The same struct carries civil dates.
HebrewDate Date(const nlohmann::json& row, int first) {
  return HebrewDate{static_cast<std::uint8_t>(row[first + 2].get<int>()),
                    static_cast<std::uint8_t>(row[first + 1].get<int>()),
                    row[first].get<std::int32_t>()};
}

// Compares a computed date with columns first..first+2 (year, month, day) of the row.
void ExpectDate(const HebrewDate& actual, const nlohmann::json& row, int first) {
  EXPECT_EQ(actual.year, row[first].get<std::int32_t>()) << row.dump();
  EXPECT_EQ(actual.month, row[first + 1].get<int>()) << row.dump();
  EXPECT_EQ(actual.day, row[first + 2].get<int>()) << row.dump();
}

TEST(CalendarVectors, ParashaNames) {
  const nlohmann::json& names = Cases("ParashaNames");
  // Must stop the test on a mismatch, because the loop indexes names up to ParashaNameCount.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(ParashaNameCount));
  for (int i = 0; i < ParashaNameCount; ++i)
    EXPECT_EQ(U8(CString(ParashaNames[i])), names[i].get<std::string>()) << "number " << i + 1;
}

// Columns: 0 to 2 the civil date, 3 to 5 the Hebrew date, 6 its weekday, 7 to 9 the civil date it
// converts back to. That last one can differ from the first: 5 October 1582 gives 19 Tishrei 5343,
// which comes back as 15 October.
TEST(CalendarVectors, GregorianToHebrewAndBack) {
  for (const auto& row : Cases("GregorianToHebrew")) {
    const HebrewDate hebrew = GregorianToHebrew(Date(row, 0));
    ExpectDate(hebrew, row, 3);
    EXPECT_EQ(HebrewWeekday(hebrew), row[6].get<int>()) << row.dump();
    // Starts from the expected Hebrew date, not the computed one, so an error in one direction
    // does not spill into the other.
    ExpectDate(HebrewToGregorian(Date(row, 3)), row, 7);
  }
}

TEST(CalendarVectors, ToTargetHebrewMonthDay) {
  for (const auto& row : Cases("ToTargetHebrewMonthDay")) {
    // Starting from -1 makes an output that was never written show up as a mismatch.
    std::int32_t month = -1;
    std::int32_t day = -1;
    ToTargetHebrewMonthDay(Date(row, 0), month, day);
    EXPECT_EQ(month, row[3].get<int>()) << row.dump();
    EXPECT_EQ(day, row[4].get<int>()) << row.dump();
  }
}

// Unlike the test above of both directions, each step here feeds its computed result to the next:
// civil date, Hebrew date, that date moved on by the years in column 3, and back to civil.
TEST(CalendarVectors, BarMitzvah) {
  for (const auto& row : Cases("BarMitzvah")) {
    const HebrewDate hebrew = GregorianToHebrew(Date(row, 0));
    ExpectDate(hebrew, row, 4);
    const HebrewDate later = AddHebrewYears(row[3].get<std::int32_t>(), hebrew);
    ExpectDate(later, row, 7);
    ExpectDate(HebrewToGregorian(later), row, 10);
  }
}

TEST(CalendarVectors, AddHebrewYears) {
  for (const auto& row : Cases("AddHebrewYears"))
    ExpectDate(AddHebrewYears(row[0].get<std::int32_t>(), Date(row, 1)), row, 4);
}

TEST(CalendarVectors, NextHebrewDay) {
  for (const auto& row : Cases("NextHebrewDay")) ExpectDate(NextHebrewDay(Date(row, 0)), row, 3);
}

TEST(CalendarVectors, ParashaNameOf) {
  for (const auto& row : Cases("ParashaNameOf")) {
    const std::u16string_view name = ParashaNameOf(Date(row, 0));
    EXPECT_EQ(U8(CString(name)), row[4].get<std::string>()) << row.dump();
    // The name is the table's own entry of that number, not merely an equal text.
    EXPECT_EQ(name.data(), ParashaNames[row[3].get<int>() - 1].data()) << row.dump();
  }
}

// Columns 0 and 1 are the year and portion as text; the expected date from column 2 on is civil,
// not Hebrew.
TEST(CalendarVectors, ShabbatOfPortion) {
  for (const auto& row : Cases("ShabbatOfPortion"))
    ExpectDate(ShabbatOfPortion(U(row[0].get<std::string>()), U(row[1].get<std::string>())), row,
               2);
}

TEST(CalendarVectors, ParseHebrewNumeral) {
  for (const auto& row : Cases("ParseHebrewNumeral"))
    EXPECT_EQ(ParseHebrewNumeral(U(row[0].get<std::string>())), row[1].get<std::int32_t>())
        << row.dump();
}

}  // namespace
