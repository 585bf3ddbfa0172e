// Hebrew numerals, the portion of a Shabbat and the Shabbat of a portion.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "TestSupport.h"
#include "hebcal/CalendarArithmetic.h"
#include "hebcal/DateConversions.h"
#include "hebcal/HebrewNumerals.h"
#include "hebcal/ParashaNames.h"
#include "hebcal/WeeklyPortions.h"

using testing_support::U8;

namespace {

HebrewDate D(std::int32_t year, int month, int day) {
  return HebrewDate{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), year};
}

void ExpectDate(const HebrewDate& actual, const HebrewDate& expected, const std::string& what) {
  EXPECT_EQ(actual.year, expected.year) << what;
  EXPECT_EQ(actual.month, expected.month) << what;
  EXPECT_EQ(actual.day, expected.day) << what;
}

// Number (1 to 120) of a name handed out by ParashaNameOf: the entry it points into.
int NumberOf(std::u16string_view name) {
  for (int i = 0; i < ParashaNameCount; ++i)
    if (ParashaNames[i].data() == name.data()) return i + 1;
  return 0;
}

HebrewDate FirstShabbat(std::int32_t year) {
  HebrewDate date = D(year, 1, 1);
  while (HebrewWeekday(date) != 7) date = NextHebrewDay(date);
  return date;
}

// The search done day by day, as the reading is defined: from the first Shabbat of the year, a
// week at a time, until a Shabbat reads the portion or the year is left.
HebrewDate ShabbatOfPortionDayByDay(std::int32_t year, std::u16string_view portion) {
  HebrewDate date = FirstShabbat(year);
  while (date.year == year && ParashaNameOf(date) != portion)
    for (int i = 0; i < 7; ++i) date = NextHebrewDay(date);
  return HebrewToGregorian(date);
}

// A number below 1000 in Hebrew letters.
std::u16string Letters(std::int32_t n) {
  std::u16string text(n / 400, u'ת');
  n %= 400;
  const std::u16string_view hundreds = u" קרש", tens = u" יכלמנסעפצ", ones = u" אבגדהוזחט";
  if (n >= 100) text += hundreds[n / 100];
  if (n % 100 >= 10) text += tens[n % 100 / 10];
  if (n % 10 > 0) text += ones[n % 10];
  return text;
}

// A Hebrew year as the old data writes it: without the 5000, thousands before an apostrophe.
std::u16string YearText(std::int32_t year) {
  const std::int32_t rest = year - 5000;
  return rest >= 1000 ? Letters(rest / 1000) + u"'" + Letters(rest % 1000) : Letters(rest);
}

TEST(HebrewNumerals, ParseHebrewNumeral) {
  struct Case {
    std::u16string_view text;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"תשסט", 769},       {u"תשס\"ט", 769}, {u"ה'תשסט", 5769}, {u"תשעא", 771},
      {u"ט'", 9000},        {u"א'ב'ג", 1005}, {u"ךםןףץ", 280},   {u"ה\u05F3תשע", 775},
      {u"תשס\u05F4ט", 769}, {u"abc", 0},      {u"", 0},          {u"תש 12 ע", 770},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHebrewNumeral(c.text), c.value) << U8(CString(c.text));
}

TEST(WeeklyPortions, ParashaNameOf) {
  struct Case {
    HebrewDate hebrew;
    std::u16string_view name;
  };
  const Case cases[] = {
      {D(5770, 1, 1), u"שבת ראש השנה"},
      {GregorianToHebrew(D(2009, 10, 17)), u"בראשית"},
      {GregorianToHebrew(D(2010, 9, 4)), u"ניצבים-וילך"},  // the last Shabbat of 5770
      {D(5770, 12, 29), u"האזינו - שבת שובה"},             // named for 5771's first Shabbat
  };
  for (const Case& c : cases) EXPECT_EQ(U8(CString(ParashaNameOf(c.hebrew))), U8(CString(c.name)));
}

TEST(WeeklyPortions, ShabbatOfPortion) {
  struct Case {
    std::u16string_view year, portion;
    HebrewDate civil;
  };
  const Case cases[] = {
      {u"תשע", u"נח", D(2009, 10, 24)},
      {u"תשע", u"בשלח - שבת שירה", D(2010, 1, 30)},
      {u"תשע", u"בשלח", D(2010, 9, 11)},  // not a name: 5771's first Shabbat
      {u"תשס\"ט", u"נח", D(2008, 11, 1)},
      {u"תשעא", u"ויקהל", D(2011, 2, 26)},
      {u"תשעא", u"ויקהל - שקלים", D(2011, 10, 1)},  // not read in 5771
      {u"", u"נח", D(1239, 10, 1)},                 // year 5000
      {u"abc", u"נח", D(1239, 10, 1)},
      // Years at and past the calendar's last year give its last day at once.
      {u"קה'תתקצט", u"נח", D(107240, 12, 19)},
      {u"קו'", u"נח", D(107240, 12, 19)},
      {u"תתתתתתתתתתתתתתתתתתתת'", u"נח", D(107240, 12, 19)},
  };
  for (const Case& c : cases)
    ExpectDate(ShabbatOfPortion(c.year, c.portion), c.civil,
               U8(CString(c.year)) + " " + U8(CString(c.portion)));

  // A year written with its thousands counts them on top of the 5000.
  const HebrewDate noach = GregorianToHebrew(ShabbatOfPortion(u"ה'תשע", u"נח"));
  ExpectDate(noach, D(10770, noach.month, noach.day), "ה'תשע");
  EXPECT_EQ(HebrewWeekday(noach), 7);
  EXPECT_EQ(U8(CString(ParashaNameOf(noach))), "נח");
}

TEST(WeeklyPortions, ShabbatOfPortionOnAnyYearText) {
  // A text far longer than any numeral: its value saturates, the search ends at the last day.
  const std::u16string huge(100000, u'ת');
  ExpectDate(ShabbatOfPortion(huge + u"'" + huge, u"נח"), D(107240, 12, 19), "huge year");
  ExpectDate(ShabbatOfPortion(huge, u"נח"), D(107240, 12, 19), "long year");
  // The last year that can be searched: a missing name gives the first Shabbat of 110999.
  ExpectDate(ShabbatOfPortion(u"קה'תתקצח", u"?"), HebrewToGregorian(FirstShabbat(110999)),
             "110998");
}

// Every name, a name read in no year and the empty name, over a whole cycle of years, the present
// and the last years: the week-by-week search over days of the year finds the same Shabbat as
// stepping day by day.
TEST(WeeklyPortions, ShabbatOfPortionMatchesTheDayByDayWalk) {
  std::set<std::int32_t> years = {10770};
  for (std::int32_t year = 5000; year < 5019; ++year) years.insert(year);
  for (std::int32_t year = 5760; year < 5790; ++year) years.insert(year);
  for (std::int32_t year = 110990; year <= 110998; ++year) years.insert(year);
  std::u16string_view portions[ParashaNameCount + 2] = {u"בשלח", u""};
  for (int i = 0; i < ParashaNameCount; ++i) portions[i + 2] = ParashaNames[i];

  for (const std::int32_t year : years) {
    const std::u16string text = YearText(year);
    ASSERT_EQ(ParseHebrewNumeral(text) + 5000, year) << U8(text);
    for (const std::u16string_view portion : portions)
      ExpectDate(ShabbatOfPortion(text, portion), ShabbatOfPortionDayByDay(year, portion),
                 std::to_string(year) + " " + U8(CString(portion)));
  }
}

// Every year has a reading schedule, and the days after a year's last Shabbat carry the name of
// the following year's first Shabbat.
TEST(WeeklyPortions, EveryYearHasASchedule) {
  for (std::int32_t year = 1; year < 110999; ++year) {
    ASSERT_GE(HebrewYearPattern(year), 1) << year;
    ASSERT_LE(HebrewYearPattern(year), 14) << year;
    const HebrewDate lastDay = D(year, 12 + IsHebrewLeapYear(year), 29);
    const int nextFirstShabbat = 1 + (7 - RoshHashanaWeekday(year + 1)) % 7;
    ASSERT_EQ(ParashaNameOf(lastDay), ParashaNameOf(D(year + 1, 1, nextFirstShabbat))) << year;
  }
}

// Every day of one year of each kind is named from the table; no week is nameless, and the names
// of festivals and of Vayelech alone never name a week. (Number 83 has the very text of 85, so
// the two cannot be told apart here.)
TEST(WeeklyPortions, EveryWeekIsNamedFromTheTable) {
  const std::set<int> neverRead = {52, 113, 114, 115, 116, 117, 118, 119, 120};
  std::set<int> patternsSeen;
  for (std::int32_t year = 5700; patternsSeen.size() < 14 && year < 8000; ++year) {
    if (!patternsSeen.insert(HebrewYearPattern(year)).second) continue;
    for (HebrewDate date = D(year, 1, 1); date.year == year; date = NextHebrewDay(date)) {
      const int number = NumberOf(ParashaNameOf(date));
      ASSERT_NE(number, 0) << year << "/" << int(date.month) << "/" << int(date.day);
      EXPECT_EQ(neverRead.count(number), 0u) << number;
    }
  }
  EXPECT_EQ(patternsSeen.size(), 14u);
}

}  // namespace
