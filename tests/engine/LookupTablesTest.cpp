// Member fees, aliyah kinds and letters.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/ErrorCounters.h"
#include "engine/KolvexConvDlg.h"

using namespace testing_support;

namespace {

// A new database with its schema, and the source tables in memory.
struct Conversion {
  TempDir dir;
  std::string path = dir / "Kolvex2.dat";
  SQLite::Database target;
  CDatabase source;
  CKolvexConvDlg dlg;

  explicit Conversion(std::vector<MemoryTable> tables) {
    EXPECT_EQ(target.Open(U(path)), 0);
    dlg.CreateSchema(target);
    source.Open(MakeMemorySource(std::move(tables)));
  }
  Rows Query(const std::string& sql) {
    target.Close();
    return QueryRows(path, sql);
  }
};

MemoryTable SampleTable(const std::string& name) {
  for (const MemoryTable& t : TablesFromJson(LoadJson(TestData("v1-sample.json"))))
    if (U8(t.name) == name) return t;
  throw std::runtime_error("no table " + name);
}

TEST(MemberFees, SampleFeesKeepTheirNumbers) {
  Conversion c({SampleTable("TBtarifdemihaver")});
  c.dlg.ConvertMemberFees(c.source, c.target);
  // Rows 0, empty and negative are skipped; the repeated number 2 is refused by the key.
  EXPECT_EQ(c.Query("select id, desc, amount, remind_month, remind_day, remind_heb, remind, "
                    "typeof(amount) from member_fees order by id"),
            (Rows{{Cell("1"), Cell("חבר מלא"), Cell("1200.0"), Cell("1"), Cell("1"), Cell("1"), Cell("1"), Cell("real")},
                  {Cell("2"), Cell("זוג צעיר"), Cell("600.0"), Cell("1"), Cell("1"), Cell("1"), Cell("1"), Cell("real")},
                  {Cell("3"), Cell("פנסיונר"), Cell("360.0"), Cell("1"), Cell("1"), Cell("1"), Cell("1"), Cell("real")},
                  {Cell("4"), Cell("חבר כבוד - פטור"), Cell("0.0"), Cell("1"), Cell("1"), Cell("1"), Cell("1"), Cell("real")},
                  {Cell("5"), Cell("תעריף ג'וניור"), Cell("180.5"), Cell("1"), Cell("1"), Cell("1"), Cell("1"), Cell("real")},
                  {Cell("6"), Cell("תעריף ריק"), Cell("0.0"), Cell("1"), Cell("1"), Cell("1"), Cell("1"), Cell("real")}}));
  EXPECT_EQ(c.target.RefusedStatements(), 1);  // the repeated number
}

TEST(MemberFees, ColumnsAfterIdAreReadOnlyForRowsThatAreKept) {
  // No price column: harmless while every row is skipped, fatal at the first kept row.
  Conversion skipped({{u"TBtarifdemihaver", {u"ID", u"שם"}, {{CString(u"0"), CString(u"x")}}}});
  EXPECT_NO_THROW(skipped.dlg.ConvertMemberFees(skipped.source, skipped.target));
  Conversion kept({{u"TBtarifdemihaver", {u"ID", u"שם"}, {{CString(u"3"), CString(u"x")}}}});
  EXPECT_THROW(kept.dlg.ConvertMemberFees(kept.source, kept.target), CDBException);
  Conversion missing({});
  EXPECT_THROW(missing.dlg.ConvertMemberFees(missing.source, missing.target), CDBException);
}

TEST(AliyaTypes, KindsFromNineUpAreRenumbered) {
  Conversion c({SampleTable("TBtypealiot")});
  c.dlg.ConvertAliyaTypes(c.source, c.target);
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
  Conversion builtIn({{u"TBtypealiot", {u"ID"}, {{CString(u"1")}, {CString(u"8")}}}});
  builtIn.dlg.ConvertAliyaTypes(builtIn.source, builtIn.target);
  EXPECT_TRUE(builtIn.Query("select * from aliot_types").empty());
}

TEST(Letters, FirstLetterOfASubjectIsKept) {
  Conversion c({SampleTable("TBdoc")});
  ErrorCounters::LetterBodyErrors = 0;
  c.dlg.ConvertLetters(c.source, c.target);
  EXPECT_EQ(ErrorCounters::LetterBodyErrors, 0);
  const nlohmann::json truth = LoadJson(TestData("v1-sample.json"));
  nlohmann::json doc;
  for (const auto& t : truth["tables"])
    if (t["name"] == "TBdoc") doc = t;
  Rows expected;
  std::set<std::string> seen;
  for (const auto& row : doc["rows"]) {
    std::string subject = row[1].is_null() ? "" : row[1].get<std::string>();
    if (!seen.insert(subject).second) continue;
    expected.push_back({Cell(subject), Cell(row[2].is_null() ? "" : row[2].get<std::string>()), Cell("1")});
  }
  EXPECT_EQ(expected.size(), 7u);
  EXPECT_EQ(c.Query("select subject, body, plain from letters order by rowid"), expected);
}

TEST(Letters, UnreadableBodyIsCountedAndStoredEmpty) {
  // The second letter has no body column to read: it is kept with an empty body, never
  // with the first letter's text.
  Conversion c({{u"TBdoc", {u"כותרת", u"מכתב"}, {{CString(u"a"), CString(u"it's")}}}});
  c.dlg.ConvertLetters(c.source, c.target);
  Conversion noBody({{u"TBdoc", {u"כותרת"}, {{CString(u"a")}, {CString(u"b")}}}});
  ErrorCounters::LetterBodyErrors = 0;
  noBody.dlg.ConvertLetters(noBody.source, noBody.target);
  EXPECT_EQ(ErrorCounters::LetterBodyErrors, 2);
  EXPECT_EQ(c.Query("select subject, body from letters"), (Rows{{Cell("a"), Cell("it's")}}));
  EXPECT_EQ(noBody.Query("select subject, body from letters"),
            (Rows{{Cell("a"), Cell("")}, {Cell("b"), Cell("")}}));
}

}  // namespace
