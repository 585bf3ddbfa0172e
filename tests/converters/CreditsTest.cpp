/*
 * Converts small receipt and donation tables and reads back credits, debts and receipts with SQL.
 * A donation with a non-zero paid flag becomes a credit, any other a debt, and a stored credit
 * writes its number into the receipt it names. That link needs the receipt row to exist, so the
 * receipts converter runs first in these tests. Donation cells follow the order of
 * kDonationColumns.
 */
#include <gtest/gtest.h>

#include "ConvertedTarget.h"

namespace testing_support {
namespace {

using Cells = std::vector<Cell>;

const std::initializer_list<std::string> kDonationColumns = {
    "ID",   "IDחבר",     "סכום", "סיבה",   "שולם", "באמצעות", "תאריך_תשלום", "תאריך_התחייבות",
    "type", "מספר_קבלה", "בנק",  "אסמכתא", "הערות"};

// The receipts differ in their number alone, which is all the link tests look at. An empty list
// still gives a table with its columns, so the receipts converter finds its source even when a
// test needs no receipt.
MemoryTable Receipts(std::initializer_list<std::string> numbers) {
  std::vector<SourceRow> rows;
  for (const auto& number : numbers)
    rows.push_back(
        Row({number, "2009-01-01 00:00:00", "1", "1.0000", "1", "0", "", "", std::nullopt}));
  return Table("TBkabalot",
               {"ID", "תאריך", "IDחבר", "סכום", "מקור", "בוטל", "עבור", "לכבוד", "תאריך_ביטול"},
               std::move(rows));
}

// The order matters: run the other way round, the credits would find no receipt row to write their
// number into.
const std::vector<Converter> kReceiptsThenCredits = {&ConvertReceipts, &ConvertCredits};

// Rows 1 and 4 show that both 1 and -1 count as paid; rows 2 and 3 show that 0 and NULL do not.
TEST(ConvertCredits, SplitsByThePaidFlagWithTheMatchingDate) {
  ConvertedTarget target;
  target.Convert({Receipts({"100"}),
                  Table("TBteromot", kDonationColumns,
                        {
                            Row({"1", "5", "18.0000", "it's", "1", "שק", "2009-03-04 00:00:00",
                                 "2009-01-02 00:00:00", "3", "100", "1", "cheque 'A'", "note"}),
                            Row({"2", "6", "36.5000", "pledge", "0", "שק", "2009-03-04 00:00:00",
                                 "2009-01-02 00:00:00", "1", "100", "1", "ref", std::nullopt}),
                            // No paid flag, no type, no dates: a debt of type -1 dated 0000-00-00.
                            Row({"3", "7", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 "2009-03-04 00:00:00", std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt}),
                            Row({"4", "8", "1", "", "-1", "", std::nullopt, "2009-01-02 00:00:00",
                                 "2", std::nullopt, "0", std::nullopt, std::nullopt}),
                        })},
                 kReceiptsThenCredits);

  // printf gives the amount a fixed number of decimals, so the comparison as text does not depend
  // on how SQLite prints a real number. Bank 0 becomes -1, a missing receipt number becomes 0, and
  // credit 4 has no payment date, so its other date is not used in its place.
  EXPECT_EQ(target.Query("SELECT id, member_id, printf('%.6f', amount), comment, receipt_id, "
                         "date, bank_id, means, reference FROM credits ORDER BY id"),
            (Rows{
                Cells{"1", "5", "18.000000", "it's", "100", "2009-03-04", "1", "1", "cheque 'A'"},
                Cells{"4", "8", "1.000000", "", "0", "0000-00-00", "-1", "0", ""},
            }));
  // The type is stored one lower than in the source: 1 gives 0, and NULL, read as 0, gives -1.
  // Debt 3 does have a payment date, yet gets 0000-00-00, as an unpaid row takes the other date.
  // alia_id stays -1 because no aliyah converter runs here.
  EXPECT_EQ(target.Query("SELECT id, member_id, printf('%.6f', amount), comment, date, type, "
                         "alia_id FROM debts ORDER BY id"),
            (Rows{
                Cells{"2", "6", "36.500000", "pledge", "2009-01-02", "0", "-1"},
                Cells{"3", "7", "0.000000", "", "0000-00-00", "-1", "-1"},
            }));
  // Donations 1 and 2 both name receipt 100, but 2 is a debt and must not take the link.
  EXPECT_EQ(target.Query("SELECT id, credit_id FROM receipts"), (Rows{Cells{"100", "1"}}));
}

// The means text is compared whole and untrimmed: one blank before or after the word, or two
// blanks inside it, already gives code 0, as do other words, empty text and NULL.
TEST(ConvertCredits, MeansCodeByExactWord) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {"שק", "1"},    {"הוראת קבע", "2"}, {"שק ", "0"},        {" שק", "0"},
      {"מזומן", "0"}, {"", "0"},          {std::nullopt, "0"}, {"הוראת  קבע", "0"},
  };
  std::vector<SourceRow> rows;
  Rows expected;
  int id = 1;
  for (const auto& [means, code] : cases) {
    rows.push_back(Row({std::to_string(id), "1", "1", "", "1", means, "2009-01-01 00:00:00", "",
                        "1", "", "0", "", ""}));
    expected.push_back(Cells{std::to_string(id), code});
    ++id;
  }
  ConvertedTarget target;
  target.Convert({Receipts({}), Table("TBteromot", kDonationColumns, std::move(rows))},
                 kReceiptsThenCredits);
  EXPECT_EQ(target.Query("SELECT id, means FROM credits ORDER BY id"), expected);
}

// Receipt 100 is named by credits 1 and 3 and ends with 3; receipt 300 is named by none and keeps
// its initial -1.
TEST(ConvertCredits, LinksReceiptsToTheLastCreditNamingThem) {
  ConvertedTarget target;
  const auto paid = [](const std::string& id, const std::string& receipt) {
    return Row({id, "1", "1", "", "1", "", "2009-01-01 00:00:00", "", "1", receipt, "0", "", ""});
  };
  target.Convert({Receipts({"100", "200", "300"}),
                  Table("TBteromot", kDonationColumns,
                        {paid("1", "100"), paid("2", "200"), paid("3", "100"), paid("4", "999")})},
                 kReceiptsThenCredits);

  EXPECT_EQ(target.Query("SELECT id, credit_id FROM receipts ORDER BY id"),
            (Rows{Cells{"100", "3"}, Cells{"200", "2"}, Cells{"300", "-1"}}));
  // The credit side keeps the number from its source row whatever happens to the receipt: credit 1
  // still names 100 after credit 3 took the link, and credit 4 names 999, which has no receipt.
  EXPECT_EQ(target.Query("SELECT id, receipt_id FROM credits ORDER BY id"),
            (Rows{Cells{"1", "100"}, Cells{"2", "200"}, Cells{"3", "100"}, Cells{"4", "999"}}));
}

// A refused credit must not link its receipt through the row id of an earlier insert.
TEST(ConvertCredits, RefusedCreditLeavesItsReceiptUnlinked) {
  ConvertedTarget target;
  const auto donation = [](const std::string& id, const std::string& paid,
                           const std::string& receipt) {
    return Row({id, "1", "1", "", paid, "", "2009-01-01 00:00:00", "2009-01-01 00:00:00", "1",
                receipt, "0", "", ""});
  };
  // Donation 1 links receipt 100, then debt 7 is inserted, then the repeated donation 1 is
  // refused. At that point the last inserted row id is still 7, so a link made through it would
  // put 7 into receipt 200 instead of leaving -1.
  target.Convert(
      {Receipts({"100", "200"}),
       Table("TBteromot", kDonationColumns,
             {donation("1", "1", "100"), donation("7", "0", ""), donation("1", "1", "200")})},
      kReceiptsThenCredits);

  EXPECT_EQ(target.Query("SELECT id, credit_id FROM receipts ORDER BY id"),
            (Rows{Cells{"100", "1"}, Cells{"200", "-1"}}));
  EXPECT_EQ(target.Query("SELECT id, receipt_id FROM credits"), (Rows{Cells{"1", "100"}}));
}

// Only the date column that the paid flag selects is read.
TEST(ConvertCredits, ReadsOnlyTheDateColumnOfTheRowsKind) {
  // Drops a column and its cell at the same index, so the remaining cells stay under their own
  // names. The column must be in the list. The cell is erased first, because its index is computed
  // from the iterator, which erasing the column invalidates.
  const auto withoutColumn = [](const std::string& missing, const std::string& paid) {
    // The two dates differ so that the result shows which column was read: 1 January is the
    // payment, 2 February the commitment.
    MemoryTable table = Table("TBteromot", kDonationColumns,
                              {Row({"1", "1", "1", "", paid, "", "2009-01-01 00:00:00",
                                    "2009-02-02 00:00:00", "1", "", "0", "", ""})});
    const auto it = std::find(table.columns.begin(), table.columns.end(), U(missing));
    table.rows[0].erase(table.rows[0].begin() + (it - table.columns.begin()));
    table.columns.erase(it);
    return table;
  };
  {
    ConvertedTarget target;
    target.Convert({Receipts({}), withoutColumn("תאריך_התחייבות", "1")}, kReceiptsThenCredits);
    EXPECT_EQ(target.Query("SELECT id, date FROM credits"), (Rows{Cells{"1", "2009-01-01"}}));
  }
  {
    ConvertedTarget target;
    target.Convert({Receipts({}), withoutColumn("תאריך_תשלום", "0")}, kReceiptsThenCredits);
    EXPECT_EQ(target.Query("SELECT id, date FROM debts"), (Rows{Cells{"1", "2009-02-02"}}));
  }
  {
    // An unpaid row does need the commitment date. Its missing column raises CDBException, and the
    // converter lets it out to the caller instead of writing a debt without a date.
    ConvertedTarget target;
    EXPECT_THROW(
        target.Convert({Receipts({}), withoutColumn("תאריך_התחייבות", "0")}, kReceiptsThenCredits),
        CDBException);
  }
}

}  // namespace
}  // namespace testing_support
