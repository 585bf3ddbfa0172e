// Member fees, aliyah kinds and letters.

#include <gtest/gtest.h>

#include <set>

#include "ConvertedTarget.h"

using namespace testing_support;

namespace {

std::vector<MemoryTable> Sample() { return TablesFromJson(LoadJson(TestData("v1-sample.json"))); }

TEST(MemberFees, SampleFeesKeepTheirNumbers) {
  ConvertedTarget c;
  c.Convert(Sample(), {&ConvertMemberFees});
  // Rows 0, empty and negative are skipped; the repeated number 2 is refused by the key.
  EXPECT_EQ(c.Query("select id, desc, amount, remind_month, remind_day, remind_heb, remind, "
                    "typeof(amount) from member_fees order by id"),
            (Rows{{Cell("1"), Cell("חבר מלא"), Cell("1200.0"), Cell("1"), Cell("1"), Cell("1"),
                   Cell("1"), Cell("real")},
                  {Cell("2"), Cell("זוג צעיר"), Cell("600.0"), Cell("1"), Cell("1"), Cell("1"),
                   Cell("1"), Cell("real")},
                  {Cell("3"), Cell("פנסיונר"), Cell("360.0"), Cell("1"), Cell("1"), Cell("1"),
                   Cell("1"), Cell("real")},
                  {Cell("4"), Cell("חבר כבוד - פטור"), Cell("0.0"), Cell("1"), Cell("1"), Cell("1"),
                   Cell("1"), Cell("real")},
                  {Cell("5"), Cell("תעריף ג'וניור"), Cell("180.5"), Cell("1"), Cell("1"), Cell("1"),
                   Cell("1"), Cell("real")},
                  {Cell("6"), Cell("תעריף ריק"), Cell("0.0"), Cell("1"), Cell("1"), Cell("1"),
                   Cell("1"), Cell("real")}}));
  // Exactly one: rows the converter skips never become statements, so they do not count as
  // refusals.
  EXPECT_EQ(c.RefusedStatements(), 1);  // the repeated number
}

// The number is read first and decides whether the row is kept; the other columns are looked up
// after that. So number 0 passes without a price column, while number 3 throws.
TEST(MemberFees, ColumnsAfterIdAreReadOnlyForRowsThatAreKept) {
  // No price column: harmless while every row is skipped, fatal at the first kept row.
  const std::vector<Converter> convert = {&ConvertMemberFees};
  ConvertedTarget skipped;
  EXPECT_NO_THROW(
      skipped.Convert({Table("TBtarifdemihaver", {"ID", "שם"}, {Row({"0", "x"})})}, convert));
  ConvertedTarget kept;
  EXPECT_THROW(kept.Convert({Table("TBtarifdemihaver", {"ID", "שם"}, {Row({"3", "x"})})}, convert),
               CDBException);
  ConvertedTarget missing;
  EXPECT_THROW(missing.Convert({}, convert), CDBException);
}

TEST(AliyaTypes, KindsFromNineUpAreRenumbered) {
  ConvertedTarget c;
  c.Convert(Sample(), {&ConvertAliyaTypes});
  // The jump from 7 to 12 shows that an id follows from the source number and is not a running
  // count, which would have given 8.
  EXPECT_EQ(c.Query("select id, name from aliot_types order by id"),
            (Rows{{Cell("1"), Cell("אחרון")},
                  {Cell("2"), Cell("מוסיף")},
                  {Cell("3"), Cell("הגבהה")},
                  {Cell("4"), Cell("גלילה")},
                  {Cell("5"), Cell("פתיחת ההיכל")},
                  {Cell("6"), Cell("חתן תורה")},
                  {Cell("7"), Cell("חתן בראשית")},
                  {Cell("12"), Cell("עלייה לע\"נ ר' משה")}}));

  // Only built-in kinds: no row; and "Ups" is not read for them.
  ConvertedTarget builtIn;
  // 8 is the highest built-in kind, one below the first that is written.
  builtIn.Convert({Table("TBtypealiot", {"ID"}, {Row({"1"}), Row({"8"})})}, {&ConvertAliyaTypes});
  EXPECT_TRUE(builtIn.Query("select * from aliot_types").empty());
}

TEST(Letters, FirstLetterOfASubjectIsKept) {
  ConvertedTarget c;
  c.Convert(Sample(), {&ConvertLetters});
  EXPECT_EQ(c.run.counters.LetterBodyErrors, 0);
  const nlohmann::json truth = LoadJson(TestData("v1-sample.json"));
  nlohmann::json doc;
  // If the table were not found, doc would stay null, the loop below would run zero times and the
  // count of 7 would fail.
  for (const auto& t : truth["tables"])
    if (t["name"] == "TBdoc") doc = t;
  Rows expected;
  std::set<std::string> seen;
  for (const auto& row : doc["rows"]) {
    // A null subject counts as empty text, so a null and an empty one are the same key and only
    // the first is expected.
    std::string subject = row[1].is_null() ? "" : row[1].get<std::string>();
    // insert gives false in second for a subject already seen: the first letter wins, even if a
    // later one has another body.
    if (!seen.insert(subject).second) continue;
    expected.push_back(
        {Cell(subject), Cell(row[2].is_null() ? "" : row[2].get<std::string>()), Cell("1")});
  }
  EXPECT_EQ(expected.size(), 7u);
  // rowid order is the order of insertion, so this also checks that letters keep their source
  // order.
  EXPECT_EQ(c.Query("select subject, body, plain from letters order by rowid"), expected);
}

TEST(Letters, UnreadableBodyIsCountedAndStoredEmpty) {
  // The second letter has no body column to read: it is kept with an empty body, never
  // with the first letter's text.
  ConvertedTarget c;
  // The apostrophe would end an SQL literal if it were pasted in unescaped; the text has to come
  // back unchanged.
  c.Convert({Table("TBdoc", {"כותרת", "מכתב"}, {Row({"a", "it's"})})}, {&ConvertLetters});
  ConvertedTarget noBody;
  noBody.Convert({Table("TBdoc", {"כותרת"}, {Row({"a"}), Row({"b"})})}, {&ConvertLetters});
  // Counted once per letter, not once per table; the missing column does not throw here as it does
  // for fees.
  EXPECT_EQ(noBody.run.counters.LetterBodyErrors, 2);
  EXPECT_EQ(c.Query("select subject, body from letters"), (Rows{{Cell("a"), Cell("it's")}}));
  EXPECT_EQ(noBody.Query("select subject, body from letters"),
            (Rows{{Cell("a"), Cell("")}, {Cell("b"), Cell("")}}));
}

}  // namespace
