#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "converters/SourceReading.h"

using namespace testing_support;

namespace {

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
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(ToInt(c.text), c.integer);
    EXPECT_DOUBLE_EQ(ToReal(c.text), c.real);
    EXPECT_EQ(ToFlag(c.text), c.flag);
  }
  EXPECT_TRUE(std::isinf(ToReal(u"inf")));
  EXPECT_TRUE(std::isnan(ToReal(u"nan")));
}

// Integers are written without printf where that is plain; every directive still writes what
// printf writes.
TEST(SourceReading, IntegersAreWrittenAsPrintfWritesThem) {
  for (const char* directive :
       {"%d", "%0.4d", "%0.2d", "%.0d", "%0.0d", "%.10d", "%.12d", "%0.123d", "%5d", "%05d", "%-3d",
        "%-05d", "%5.3d", "%0d", "%00.2d"})
    for (std::int32_t value : {0, 7, -5, 42, 2026, -12345, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()}) {
      char expected[256];
      // The directives of the table, printf's own answer to each.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::snprintf(expected, sizeof expected, directive, value);
#pragma GCC diagnostic pop
      const FormatArg arg = value;
      EXPECT_EQ(ToUtf8(FormatArgs(FromUtf8(directive), {&arg, 1})), expected)
          << directive << " of " << value;
    }
}

// Reals by "%f" likewise, exact ties between two six-decimal texts included.
TEST(SourceReading, RealsAreWrittenAsPrintfWritesThem) {
  std::vector<double> values = {0.0,
                                -0.0,
                                12.5,
                                -0.0001,
                                1e20,
                                1e300,
                                5e-7,
                                -5e-7,
                                0.1 + 0.2,
                                123456.789012345,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
  for (int k = -300; k <= 300; ++k) values.push_back(std::ldexp(k, -7));   // ties at the 7th place
  for (int k = -300; k <= 300; ++k) values.push_back(std::ldexp(k, -20));  // and further down
  for (double value : values) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%f", value);
    const FormatArg arg = value;
    EXPECT_EQ(ToUtf8(FormatArgs(u"%f", {&arg, 1})), expected) << value;
  }
}

TEST(SourceReading, FormatFollowsPrintfInTheCLocale) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale, where one is installed
  EXPECT_EQ(Format(u"%f", 12.5), u"12.500000");
  EXPECT_EQ(Format(u"%f", -0.0001), u"-0.000100");
  EXPECT_EQ(Format(u"%f", 1e20), u"100000000000000000000.000000");
  EXPECT_EQ(Format(u"%f", ToReal(u"inf")), u"inf");
  EXPECT_EQ(Format(u"%f", ToReal(u"-inf")), u"-inf");
  EXPECT_EQ(Format(u"%f", ToReal(u"nan")), u"nan");
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(Format(u"%d and %d%%", std::int32_t{-5}, std::int32_t{7}), u"-5 and 7%");
  EXPECT_EQ(Format(u"%0.4d-%0.2d-%0.2d", std::int32_t{9}, std::int32_t{5}, std::int32_t{7}),
            u"0009-05-07");
  EXPECT_EQ(Format(u"%0.4d", std::int32_t{-5}), u"-0005");
  // A text placed by %s ends at its first U+0000.
  CString withNul = u"ab";
  withNul += u'\0';
  withNul += u"cd";
  EXPECT_EQ(Format(u"'%s'", withNul), u"'ab'");
  EXPECT_EQ(Format(u"'%s'", CString(u"%d 😀")), u"'%d 😀'");
  // Every integer type that fits in 32 bits, every kind of text, and an array filling a run.
  EXPECT_EQ(Format(u"%d %d %d %d", std::uint8_t{255}, std::int16_t{-32768}, std::uint16_t{65535},
                   std::numeric_limits<std::int32_t>::min()),
            u"255 -32768 65535 -2147483648");
  const char16_t* pointer = u"pointer";
  EXPECT_EQ(Format(u"%s %s %s", u"literal", std::u16string_view(u"view"), pointer),
            u"literal view pointer");
  EXPECT_EQ(Format(u"%0.2d: '%s', '%s', %-3d|", 7, std::array<CString, 2>{u"a", withNul}, 4),
            u"07: 'a', 'ab', 4  |");
}

}  // namespace
