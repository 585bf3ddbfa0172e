/*
 * Pins how text from the source becomes dates, numbers and SQL-ready strings, malformed input
 * included. Dates are checked in two stages, parsing into a SourceDate and writing that back as
 * target text, while the numeric cases put one text through the integer, real and flag readers so
 * that their differences show side by side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "TestSupport.h"
#include "converters/SourceReading.h"

using namespace testing_support;

namespace {

// The malformed cases fix exact results. Without a second hyphen the expected day is the number in
// the first two characters, so "2009-05" gives 20 and "17/05/2009" gives 17. A month is kept
// modulo 256: 300 becomes 44.
TEST(SourceReading, ParseSourceDate) {
  struct Case {
    std::u16string text;
    int year, month, day;
    std::string target;
  } cases[] = {
      {u"2009-05-17 00:00:00", 2009, 5, 17, "2009-05-17"},
      {u"", 0, 0, 0, "0000-00-00"},
      {u"2009-5-7", 2009, 5, 7, "2009-05-07"},
      {u"17/05/2009", 0, 0, 17, "0000-00-17"},
      {u"2009-05", 2009, 0, 20, "2009-00-20"},
      {u"2009-300-01", 2009, 44, 1, "2009-44-01"},
      {u"-", 0, 0, 0, "0000-00-00"},
      {u"0100-01-01 00:00:00", 100, 1, 1, "0100-01-01"},
      {u"12345-1-1", 12345, 1, 1, "12345-01-01"},
      {u"2009-05-", 2009, 5, 0, "2009-05-00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    SourceDate d = ParseSourceDate(c.text);
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(U8(TargetDate(d)), c.target);
  }
}

TEST(SourceReading, TargetDatesAsPrintfWritesThem) {
  for (const std::int32_t year : {std::numeric_limits<std::int32_t>::min(), -12345, -5, 0, 7, 100,
                                  2009, 9999, 12345, std::numeric_limits<std::int32_t>::max()})
    for (const int month : {0, 1, 12, 100, 255})
      for (const int day : {0, 5, 31, 255}) {
        // Month and day values stay within 0 to 255, so the narrowing casts lose nothing and
        // snprintf formats the same numbers. Precision counts digits without the sign: year -5 is
        // written -0005.
        SourceDate date;
        date.year = year;
        date.month = static_cast<std::uint8_t>(month);
        date.day = static_cast<std::uint8_t>(day);
        char expected[64];
        // The directives the date is written with, their 0 flag (ignored beside a precision)
        // included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        std::snprintf(expected, sizeof expected, "%0.4d-%0.2d-%0.2d", year, month, day);
#pragma GCC diagnostic pop
        EXPECT_EQ(U8(TargetDate(date)), expected);
      }
}

// Each single quote is doubled on its own, so an already doubled pair becomes four.
TEST(SourceReading, EscapeQuotes) {
  EXPECT_EQ(EscapeQuotes(u"it's"), u"it''s");
  EXPECT_EQ(EscapeQuotes(u"''"), u"''''");
  EXPECT_EQ(EscapeQuotes(u"no \"quotes\""), u"no \"quotes\"");
}

TEST(SourceReading, NumbersReadAsTheCLibraryReadsThem) {
  struct Case {
    std::u16string text;
    std::int32_t integer;
    double real;
    std::int32_t flag;
  } cases[] = {
      {u"12abc", 12, 12, 1},
      {u"1.9", 1, 1.9, 1},
      {u"", 0, 0, 0},
      {u"  -3", -3, -3, 1},
      {u"\t+7\n", 7, 7, 1},
      {u"12,5", 12, 12, 1},
      {u"12.5000", 12, 12.5, 1},
      {u"-1", -1, -1, 1},
      {u"0", 0, 0, 0},
      {u"99999999999", 2147483647, 99999999999.0, 1},
      {u"2147483648", 2147483647, 2147483648.0, 1},
      {u"-2147483648", -2147483647 - 1, -2147483648.0, 1},
      {u"-2147483649", -2147483647 - 1, -2147483649.0, 1},
      {u"- 5", 0, 0, 0},
      {u"--3", 0, 0, 0},
      {u"0012\u05D034", 12, 12, 1},
      {u"-99999999999999999999999", -2147483647 - 1, -1e23, 1},
      {u"0x1A", 0, 26, 0},
      {u"1e3", 1, 1000, 1},
      {u"\u00a012", 0, 0, 0},  // a no-break space is not C white space
  };
  // The flag follows the integer reading, not the real one: "0x1A" reads as 26 but its integer
  // stops at the x, giving 0 and flag 0. Out-of-range integers clamp to the nearest 32-bit limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(ToInt(c.text), c.integer);
    EXPECT_DOUBLE_EQ(ToReal(c.text), c.real);
    EXPECT_EQ(ToFlag(c.text), c.flag);
  }
  EXPECT_TRUE(std::isinf(ToReal(u"inf")));
  // NaN compares unequal even to itself, so the table's equality check could not cover it.
  EXPECT_TRUE(std::isnan(ToReal(u"nan")));
}

}  // namespace
