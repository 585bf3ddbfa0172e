// A letter body far longer than a page chain of a few pages: v1-long-memo.mdb is v1-sample.mdb
// with the body of letter 5 replaced by a 200,000-character text on 99 chained long-value pages
// (made by tests/data/make-long-memo.py). It must arrive whole, in order, through the reader
// process and through a conversion, and every other value of the table must stay as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "access/AccessFile.h"
#include "engine/Run.h"

namespace {

using namespace testing_support;

const std::string kLongLetterId = "5";

// The text make-long-memo.py writes: 5,000 numbered lines of 40 UTF-16 units each, with
// Hebrew, Latin and one character outside the BMP.
CString LongText() {
  CString text;
  for (int n = 1; n <= 5000; ++n)
    text += Format(u"#%05d שלום עליכם, Shalom aleichem. \U0001D11E\r\n", n);
  return text;
}

// The position of the first difference, to say where a wrong value goes astray.
std::size_t FirstDifference(const CString& a, const CString& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// TBdoc as v1-sample.json has it, with the long body in place of letter 5's.
nlohmann::json ExpectedLetters() {
  nlohmann::json truth = LoadJson(TestData("v1-sample.json"));
  for (nlohmann::json& table : truth["tables"]) {
    if (table["name"] != "TBdoc") continue;
    for (nlohmann::json& row : table["rows"])
      if (row[0] == kLongLetterId) row[2] = U8(LongText());
    return table;
  }
  ADD_FAILURE() << "no TBdoc in v1-sample.json";
  return {};
}

TEST(LongMemoTest, ReaderDeliversTheWholeBodyAndEveryOtherValueUnchanged) {
  const CString expectedText = LongText();
  ASSERT_EQ(expectedText.size(), 200000u);
  const nlohmann::json table = ExpectedLetters();
  const nlohmann::json& rows = table["rows"];

  CDatabase db;
  db.Open(OpenAccessFile(U(TestData("v1-long-memo.mdb"))));
  CRecordset rs(&db);
  rs.Open(u"SELECT * FROM TBdoc");
  ASSERT_FALSE(rs.IsBOF());
  rs.MoveFirst();
  std::size_t r = 0;
  for (; !rs.IsEOF(); rs.MoveNext(), ++r) {
    ASSERT_LT(r, rows.size());
    for (std::size_t c = 0; c < table["columns"].size(); ++c) {
      const CString column = U(table["columns"][c]["name"]);
      const nlohmann::json& cell = rows[r][c];
      CString value;
      rs.GetFieldValue(column, value);
      EXPECT_EQ(rs.IsFieldNull(column), cell.is_null()) << "row " << r << " " << U8(column);
      const CString expected = cell.is_null() ? CString() : U(cell.get<std::string>());
      EXPECT_TRUE(value == expected)
          << "row " << r << " " << U8(column) << ": " << value.size() << " units, expected "
          << expected.size() << ", first difference at " << FirstDifference(value, expected);
    }
  }
  EXPECT_EQ(r, rows.size());
}

TEST(LongMemoTest, ConversionStoresTheWholeBody) {
  TempDir dir;
  ASSERT_TRUE(
      RunConversion(U(TestData("v1-long-memo.mdb")), U(dir / "Kolvex2.dat"), {}).reachedEnd);

  // A letter whose subject came before is refused by the target's key; the first one stays.
  const nlohmann::json table = ExpectedLetters();
  std::vector<std::pair<std::string, std::string>> expected;
  for (const nlohmann::json& row : table["rows"]) {
    const std::string subject = row[1];
    if (std::any_of(expected.begin(), expected.end(),
                    [&](const auto& e) { return e.first == subject; }))
      continue;
    expected.emplace_back(subject, row[2].is_null() ? "" : row[2].get<std::string>());
  }
  const Rows letters =
      QueryRows(dir / "Kolvex2.dat", "SELECT subject, body FROM letters ORDER BY rowid");
  ASSERT_EQ(letters.size(), expected.size());
  for (std::size_t r = 0; r < letters.size(); ++r) {
    EXPECT_EQ(letters[r][0], expected[r].first);
    ASSERT_TRUE(letters[r][1].has_value()) << "letter " << r;
    EXPECT_TRUE(*letters[r][1] == expected[r].second)
        << "letter " << r << ": " << letters[r][1]->size() << " bytes, expected "
        << expected[r].second.size();
  }
}

}  // namespace
