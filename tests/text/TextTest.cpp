#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "text/Text.h"

namespace {

// Integers are written without printf where that is plain; every directive still writes what
// printf writes.
TEST(Text, IntegersAreWrittenAsPrintfWritesThem) {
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
TEST(Text, RealsAreWrittenAsPrintfWritesThem) {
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

TEST(Text, FormatFollowsPrintfInTheCLocale) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale, where one is installed
  EXPECT_EQ(Format(u"%f", 12.5), u"12.500000");
  EXPECT_EQ(Format(u"%f", -0.0001), u"-0.000100");
  EXPECT_EQ(Format(u"%f", 1e20), u"100000000000000000000.000000");
  EXPECT_EQ(Format(u"%f", TextToReal(u"inf")), u"inf");
  EXPECT_EQ(Format(u"%f", TextToReal(u"-inf")), u"-inf");
  EXPECT_EQ(Format(u"%f", TextToReal(u"nan")), u"nan");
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

// What a quoted SQL text reads as, a lone quote kept and told.
TEST(Text, DoubledQuotesAreReadAsOne) {
  struct Case {
    std::u16string quoted;
    std::u16string read;
    bool paired;
  } cases[] = {
      {u"", u"", true},          {u"plain", u"plain", true}, {u"it''s", u"it's", true},
      {u"''''", u"''", true},    {u"''", u"'", true},        {u"a''b''c", u"a'b'c", true},
      {u"'", u"'", false},       {u"a'b", u"a'b", false},    {u"a'''b", u"a''b", false},
      {u"end'", u"end'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.quoted));
    CString read;
    const bool paired = UndoubleQuotes(c.quoted, [&read](std::u16string_view run) { read += run; });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(paired, c.paired);
  }
}

}  // namespace
