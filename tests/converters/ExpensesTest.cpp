/*
 * Converts one in-memory expense table and compares all the stored rows, covering exact-word
 * kinds, bank numbers, date forms, empty and NULL cells and a repeated number.
 */
#include <gtest/gtest.h>

#include "ConvertedTarget.h"

namespace testing_support {
namespace {

using Cells = std::vector<Cell>;

TEST(ConvertExpenses, CopiesEachExpenseWithItsKindAndBank) {
  ConvertedTarget target;
  target.Convert(
      {Table("TBhothahot", {"ID", "typ", "תיאור", "סכום", "אסמכתא", "תאריך_תשלום", "בנק"},
             {
                 Row({"1", "הוצאה", "קניית סידורים", "747.8000", "חשבונית 9452",
                      "2007-01-19 00:00:00", "1"}),
                 Row({"2", "השקעה", "it's", "10", "ref 'x'", "2007-3-4", "0"}),
                 Row({"3", "", "", "", "", std::nullopt, ""}),
                 Row({"4", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      "-1"}),
                 Row({"5", "הוצאה ", "trailing blank", "1", "", "2008-01-01 00:00:00", "1"}),
                 // A repeated number: the first expense stays.
                 Row({"1", "הוצאה", "later", "1", "", "2008-01-01 00:00:00", "1"}),
             })},
      {&ConvertExpenses});

  // Type 1 needs the exact word: empty, NULL and the word with a trailing blank all give 2. A
  // non-zero bank becomes 1, even -1, while 0, empty and NULL would mean no bank and empty and 0
  // are seen here as -1. The short date 2007-3-4 is padded to 2007-03-04, and provider_id is -1 in
  // every row.
  EXPECT_EQ(
      target.Query("SELECT id, printf('%.6f', amount), comment, date, type, bank_id, "
                   "provider_id, reference FROM expenses ORDER BY id"),
      (Rows{
          Cells{"1", "747.800000", "קניית סידורים", "2007-01-19", "1", "1", "-1", "חשבונית 9452"},
          Cells{"2", "10.000000", "it's", "2007-03-04", "2", "-1", "-1", "ref 'x'"},
          Cells{"3", "0.000000", "", "0000-00-00", "2", "-1", "-1", ""},
          Cells{"4", "0.000000", "", "0000-00-00", "2", "1", "-1", ""},
          Cells{"5", "1.000000", "trailing blank", "2008-01-01", "2", "1", "-1", ""},
      }));
}

}  // namespace
}  // namespace testing_support
