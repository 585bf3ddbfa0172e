// The text forms of stored Access values, decoded from their raw bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "access/AccessValues.h"

namespace {

// What a spelling function writes into a text that held another value before.
template <typename Spell, typename... Args>
CString Spelled(Spell spell, Args... args) {
  CString out = u"an earlier, longer value";
  spell(args..., out);
  return out;
}

template <typename Spell, typename... Args>
std::string U8(Spell spell, Args... args) {
  return ToUtf8(Spelled(spell, args...));
}

ByteView Bytes(std::initializer_list<unsigned char> bytes, std::basic_string<unsigned char>& keep) {
  keep.assign(bytes);
  return ByteView(keep);
}

TEST(AccessValuesTest, DatesOfAnyYearToTheSecond) {
  const struct {
    double days;
    const char* text;
  } cases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {0.0 + 18.5 / 24, "1899-12-30 18:30:00"},  // a time of day alone
      {1.25, "1899-12-31 06:00:00"},
      {-1.25, "1899-12-29 06:00:00"},  // before 1899-12-30 the fraction keeps its sign
      {-(18187 + 18.5 / 24), "1850-03-15 18:30:00"},
      {-36522.0, "1800-01-01 00:00:00"},
      {-657434.0, "0100-01-01 00:00:00"},
      {2958465.0, "9999-12-31 00:00:00"},
      {39950.0, "2009-05-17 00:00:00"},
      {86399.6 / 86400, "1899-12-30 23:59:59"},  // never 24:00:00
      {1.0 / 86400, "1899-12-30 00:00:01"},
      {-700000.0, "-0017-06-18 00:00:00"},  // beyond Access's years: the sign before the year
      {1e8, "275690-09-11 00:00:00"},
      {-1e8, "-271891-04-18 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(FormatAccessDate, c.days), c.text) << c.days;
}

TEST(AccessValuesTest, RealsAreTheShortestTextThatReadsBack) {
  EXPECT_EQ(U8(FormatDouble, 0.1), "0.1");
  EXPECT_EQ(U8(FormatDouble, 1.99), "1.99");
  EXPECT_EQ(U8(FormatDouble, -0.51), "-0.51");
  EXPECT_EQ(U8(FormatDouble, 0.0), "0");
  EXPECT_EQ(U8(FormatDouble, 1e10), "10000000000");
  EXPECT_EQ(U8(FormatDouble, 0.1 + 0.2), "0.30000000000000004");  // 16 digits would not read back
  EXPECT_EQ(U8(FormatDouble, 1e300), "1e+300");
  EXPECT_EQ(U8(FormatDouble, std::numeric_limits<double>::denorm_min()), "5e-324");
  EXPECT_EQ(U8(FormatSingle, 1.99f), "1.99");
  EXPECT_EQ(U8(FormatSingle, 0.1f), "0.1");
  EXPECT_EQ(U8(FormatSingle, 16777216.0f), "16777216");
}

TEST(AccessValuesTest, IntegersAsToStringWritesThem) {
  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1}, std::int64_t{255}, std::int64_t{-32768},
        std::int64_t{1000000}, std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min()})
    EXPECT_EQ(U8(FormatInteger, value), std::to_string(value));
}

TEST(AccessValuesTest, CurrencyHasExactlyFourDecimals) {
  EXPECT_EQ(U8(FormatCurrency, 125000), "12.5000");
  EXPECT_EQ(U8(FormatCurrency, 0), "0.0000");
  EXPECT_EQ(U8(FormatCurrency, -1), "-0.0001");
  EXPECT_EQ(U8(FormatCurrency, std::numeric_limits<std::int64_t>::max()), "922337203685477.5807");
  EXPECT_EQ(U8(FormatCurrency, std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808");
}

TEST(AccessValuesTest, Jet4TextKeepsEveryUnit) {
  std::basic_string<unsigned char> keep;
  // Plain UTF-16LE: a Hebrew letter, U+0000, and an emoji as a surrogate pair.
  EXPECT_EQ(Spelled(DecodeJet4Text, Bytes({0xD0, 0x05, 0x00, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, keep)),
            CString(u"\u05D0") + u'\0' + u"\U0001F600");
  // Compressed: single bytes, a 00 switching to UTF-16 units and back.
  EXPECT_EQ(
      Spelled(DecodeJet4Text, Bytes({0xFF, 0xFE, 'a', 'b', 0x00, 0xD0, 0x05, 0x00, 'c'}, keep)),
      u"ab\u05D0c");
  EXPECT_EQ(Spelled(DecodeJet4Text, Bytes({0xFF, 0xFE, 0xE4}, keep)), u"\u00E4");
  EXPECT_EQ(Spelled(DecodeJet4Text, Bytes({}, keep)), u"");
}

TEST(AccessValuesTest, Jet3TextInItsCodePageKeepsTheLastLetter) {
  std::basic_string<unsigned char> keep;
  EXPECT_EQ(Spelled(DecodeCodePageText, Bytes({0xF9, 0xEC, 0xE5, 0xED}, keep), 1255), u"שלום");
  EXPECT_EQ(Spelled(DecodeCodePageText, Bytes({0xE0, 0xC9, 0x80, 'x'}, keep), 1255),
            u"\u05D0\u05B9\u20ACx");
  EXPECT_EQ(Spelled(DecodeCodePageText, Bytes({0xE4, 0x80, 0x81}, keep), 1252),
            u"\u00E4\u20AC\u0081");
  // Another code page (Cyrillic) through the system's converter.
  EXPECT_EQ(Spelled(DecodeCodePageText, Bytes({0xCC, 0xE8, 0xF0}, keep), 1251), u"Мир");
}

TEST(AccessValuesTest, GuidInBraces) {
  std::basic_string<unsigned char> keep;
  EXPECT_EQ(U8(FormatGuid, Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA,
                                  0xBB, 0xCC, 0xDD, 0xEE, 0xFF},
                                 keep)),
            "{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

// Usage maps, with pages of 8 bytes: a map page holds 4 bytes of bits, 32 pages a run.
TEST(AccessValuesTest, UsageMapsOfBothTypesListTheirPagesInOrder) {
  using Pages = std::vector<std::uint64_t>;
  constexpr std::uint64_t kPages = 0x10000;  // the length of the file
  std::basic_string<unsigned char> keep;
  std::vector<std::uint32_t> mapPagesRead;
  const std::basic_string<unsigned char> page7 = {5, 1, 0, 0, 0b1000, 0, 0, 0x80};
  const std::basic_string<unsigned char> page9 = {5, 1, 0, 0, 1, 0, 0, 0};
  auto mapPage = [&](std::uint32_t page) {
    mapPagesRead.push_back(page);
    return ByteView(page == 7 ? page7 : page9);
  };

  // Type 0: the first page (10), then bits 0 and 2 of the first byte and bit 1 of the second.
  EXPECT_EQ(UsedPages(Bytes({0, 10, 0, 0, 0, 0b101, 0b10}, keep), 8, kPages, mapPage),
            Pages({10, 12, 19}));
  // A bitmap starting at page 0 never names the header page.
  EXPECT_EQ(UsedPages(Bytes({0, 0, 0, 0, 0, 0b11}, keep), 8, kPages, mapPage), Pages({1}));
  // Type 1: run 0 has no map page, run 1 is on page 7 (bits 3 and 31), run 2 on page 9 (bit 0).
  EXPECT_EQ(UsedPages(Bytes({1, 0, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}, keep), 8, kPages, mapPage),
            Pages({32 + 3, 32 + 31, 64}));
  EXPECT_EQ(mapPagesRead, std::vector<std::uint32_t>({7, 9}));
  // A page number too large for 32 bits stays whole.
  EXPECT_EQ(UsedPages(Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0b10}, keep), 8, kPages, mapPage),
            Pages({0x100000000}));

  // A damaged map marking pages past the end of the file is listed up to the first of them.
  EXPECT_EQ(UsedPages(Bytes({0, 0xFD, 0xFF, 0, 0, 0xFF, 0xFF}, keep), 8, kPages, mapPage),
            Pages({0xFFFD, 0xFFFE, 0xFFFF, 0x10000}));
  mapPagesRead.clear();
  EXPECT_EQ(UsedPages(Bytes({1, 7, 0, 0, 0, 9, 0, 0, 0}, keep), 8, 1, mapPage), Pages({3}));
  EXPECT_EQ(mapPagesRead, std::vector<std::uint32_t>({7}));  // the second map page is not read

  // Another type, or a type 0 map without its first page: no pages to trust.
  EXPECT_EQ(UsedPages(Bytes({2, 0, 0, 0, 0}, keep), 8, kPages, mapPage), std::nullopt);
  EXPECT_EQ(UsedPages(Bytes({0, 1, 0}, keep), 8, kPages, mapPage), std::nullopt);
  EXPECT_EQ(UsedPages(Bytes({}, keep), 8, kPages, mapPage), std::nullopt);
}

}  // namespace
