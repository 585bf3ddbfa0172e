/*
 * Fills small in-memory aliyah tables, converts them into a fresh target file and compares what
 * SQL reads back from aliot, debts and credits with rows written out here. Cells belong to columns
 * by position, so each row has to follow its column list. The converters run in the order given to
 * Convert: the linking test puts receipts and credits before the aliyot, because an aliyah writes
 * its number into a debt row that must already exist.
 */
#include <gtest/gtest.h>

#include "ConvertedTarget.h"

namespace testing_support {
namespace {

using Cells = std::vector<Cell>;

const std::initializer_list<std::string> kAliyahColumns = {"ID",      "IDחבר", "עליהID",
                                                           "IDתרומה", "תאריך", "הערה"};

// Kinds up to 8 pass unchanged, zero and negative ones too, and an empty or NULL kind reads as 0.
// From 9 on, 4 is added: 9 gives 13 and 20 gives 24.
TEST(ConvertAliyot, KeepsKindsOneToEightAndShiftsLaterKindsByFour) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> kinds = {
      {"1", "1"}, {"8", "8"},   {"9", "13"}, {"20", "24"},
      {"0", "0"}, {"-3", "-3"}, {"", "0"},   {std::nullopt, "0"},
  };
  std::vector<SourceRow> rows;
  Rows expected;
  int id = 1;
  for (const auto& [kind, type] : kinds) {
    rows.push_back(Row({std::to_string(id), "1", kind, "", "2009-01-01 00:00:00", ""}));
    expected.push_back(Cells{std::to_string(id), type});
    ++id;
  }
  ConvertedTarget target;
  target.Convert({Table("TBaliot", kAliyahColumns, std::move(rows))}, {&ConvertAliyot});
  EXPECT_EQ(target.Query("SELECT id, type FROM aliot ORDER BY id"), expected);
}

// The time part of the date is dropped and a NULL date becomes 0000-00-00. Kind 9 of aliyah 4 is
// stored as 13, by the same shift as above.
TEST(ConvertAliyot, CopiesEachAliyahUnderItsNumber) {
  ConvertedTarget target;
  target.Convert({Table("TBaliot", kAliyahColumns,
                        {
                            Row({"3", "85", "3", "1", "2008-08-23 00:00:00", "בר מצווה"}),
                            Row({"4", "47", "9", std::nullopt, std::nullopt, "it's"}),
                            // A repeated number: the first aliyah stays.
                            Row({"3", "12", "1", std::nullopt, "2010-01-01 00:00:00", "later"}),
                        })},
                 {&ConvertAliyot});
  EXPECT_EQ(target.Query("SELECT id, member_id, type, date, comment FROM aliot ORDER BY id"),
            (Rows{
                Cells{"3", "85", "3", "2008-08-23", "בר מצווה"},
                Cells{"4", "47", "13", "0000-00-00", "it's"},
            }));
}

TEST(ConvertAliyot, LinksUnpaidDonationsToTheLastAliyahNamingThem) {
  // The paid flag decides where the donation goes: "0" makes it a debt, which an aliyah can link,
  // and "1" a credit, which has no aliyah column to fill.
  const auto donation = [](const std::string& id, const std::string& paid) {
    return Row({id, "1", "1", "", paid, "", "2009-01-01 00:00:00", "2009-01-01 00:00:00", "1", "",
                "0", "", ""});
  };
  const auto aliyah = [](const std::string& id, std::optional<std::string> donationId) {
    return Row({id, "1", "1", donationId, "2009-01-01 00:00:00", ""});
  };
  ConvertedTarget target;
  target.Convert(
      {Table("TBteromot",
             {"ID", "IDחבר", "סכום", "סיבה", "שולם", "באמצעות", "תאריך_תשלום", "תאריך_התחייבות",
              "type", "מספר_קבלה", "בנק", "אסמכתא"},
             {donation("0", "0"), donation("1", "0"), donation("2", "0"), donation("3", "1"),
              donation("4", "0")}),
       Table("TBkabalot", {"ID", "תאריך", "IDחבר", "סכום", "מקור", "בוטל", "עבור", "לכבוד"}, {}),
       Table("TBaliot", kAliyahColumns,
             {
                 aliyah("10", "1"), aliyah("11", "2"),
                 aliyah("12", "1"),           // the later aliyah wins debt 1
                 aliyah("13", "3"),           // a paid donation: nothing to link
                 aliyah("14", std::nullopt),  // an empty number names debt 0
                 aliyah("10", "4"),           // a repeated aliyah still links its debt
             })},
      {&ConvertReceipts, &ConvertCredits, &ConvertAliyot});

  // The last row in source order wins, not the highest aliyah number: debt 1 is named by aliyot 10
  // and 12 and keeps 12, while debt 4 gets 10 from the repeated row that aliot itself refuses.
  EXPECT_EQ(target.Query("SELECT id, alia_id FROM debts ORDER BY id"),
            (Rows{Cells{"0", "14"}, Cells{"1", "12"}, Cells{"2", "11"}, Cells{"4", "10"}}));
  EXPECT_EQ(target.Query("SELECT id FROM credits"), (Rows{Cells{"3"}}));
}

}  // namespace
}  // namespace testing_support
