/*
 * Feeds in-memory receipt tables through ConvertReceipts into a fresh ConvertedTarget, then reads
 * the receipts table back with SQL. Results are compared as text cells, so the expected rows show
 * how loose source values for dates, amounts and flags are normalised. One test mixes full, sparse
 * and repeated rows; the other gives the columns with no rows.
 */
#include <gtest/gtest.h>

#include "ConvertedTarget.h"

namespace testing_support {
namespace {

// Each Row below lists its nine cells in this order.
const std::initializer_list<std::string> kReceiptColumns = {
    "ID", "תאריך", "IDחבר", "סכום", "מקור", "בוטל", "עבור", "לכבוד", "תאריך_ביטול"};

using Cells = std::vector<Cell>;

TEST(ConvertReceipts, CopiesEachReceiptUnderItsNumber) {
  ConvertedTarget target;
  target.Convert({Table("TBkabalot", kReceiptColumns,
                        {
                            Row({"1001", "2009-05-17 13:45:00", "155", "18.5000", "1", "0",
                                 "נדר לעלייה", "משפחת שפירא", std::nullopt}),
                            // Empty date and flags; -1 is yes; apostrophes in both texts.
                            Row({"1002", std::nullopt, "80", "12,5", std::nullopt, "-1", "it's",
                                 "ר' עקיבא", "2009-06-01 00:00:00"}),
                            Row({"0", "2009-5-7", "", "", "0", "", "", "", std::nullopt}),
                            // A repeated number: the first receipt stays.
                            Row({"1001", "2010-01-01 00:00:00", "7", "1.0000", "0", "1", "later",
                                 "later", std::nullopt}),
                        })},
                 {&ConvertReceipts});

  // printf fixes six decimals so that amounts compare as exact text. "12,5" gives 12.000000, the
  // part after the comma being dropped; "2009-5-7" is padded to 2009-05-07, and a null date
  // becomes 0000-00-00. cancel_date is null even for 1002, whose source row has one.
  EXPECT_EQ(target.Query("SELECT id, member_id, printf('%.6f', amount), credit_id, printed, "
                         "cancelled, date, cancel_date, comment, fname, lname FROM receipts "
                         "ORDER BY id"),
            (Rows{
                Cells{"0", "0", "0.000000", "-1", "0", "0", "2009-05-07", std::nullopt, "", "",
                      std::nullopt},
                Cells{"1001", "155", "18.500000", "-1", "1", "0", "2009-05-17", std::nullopt,
                      "נדר לעלייה", "משפחת שפירא", std::nullopt},
                Cells{"1002", "80", "12.000000", "-1", "0", "1", "0000-00-00", std::nullopt, "it's",
                      "ר' עקיבא", std::nullopt},
            }));
}

TEST(ConvertReceipts, EmptyTableWritesNothing) {
  ConvertedTarget target;
  target.Convert({Table("TBkabalot", kReceiptColumns, {})}, {&ConvertReceipts});
  EXPECT_TRUE(target.Query("SELECT * FROM receipts").empty());
}

}  // namespace
}  // namespace testing_support
