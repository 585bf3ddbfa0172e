// The sample database's receipts, donations, expenses, aliyot and regular events, converted in
// the run's order from its JSON truth and from the Access file, against rows worked out here
// from the JSON truth.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>

#include "ConvertedTarget.h"
#include "access/AccessFile.h"

namespace testing_support {
namespace {

using Cells = std::vector<Cell>;
using json = nlohmann::json;

// One source row of the JSON truth, its cells by column name.
class JsonRow {
 public:
  // Keeps references to both JSON values and copies nothing, so the parsed document must outlive
  // the row. The sample truth is a static in SetUp, which ensures that for the tests here.
  JsonRow(const json& table, const json& row) : m_table(table), m_row(row) {}

  // NULL and empty text give the same result. A column that the table lacks throws in Cell, and a
  // cell that is not a JSON string throws in get.
  std::string Text(const std::string& column) const {
    const json& cell = Cell(column);
    return cell.is_null() ? std::string() : cell.get<std::string>();
  }
  // NULL and empty text count as 0. Other text must begin with a number, or std::stol throws and
  // the test fails instead of comparing a made-up value.
  long Int(const std::string& column) const {
    const std::string text = Text(column);
    return text.empty() ? 0 : std::stol(text);
  }
  bool Flag(const std::string& column) const { return Int(column) != 0; }
  // Amounts are compared with four decimals, as the source's money values have.
  std::string Amount(const std::string& column) const {
    // Formats like the printf('%.4f') in the queries, so both sides compare as equal text: "18"
    // becomes "18.0000", and NULL or empty text becomes "0.0000".
    const std::string text = Text(column);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", text.empty() ? 0.0 : std::stod(text));
    return buffer;
  }
  // The sample's dates are all "YYYY-MM-DD hh:mm:ss" or NULL.
  std::string Date(const std::string& column) const {
    const json& cell = Cell(column);
    if (cell.is_null()) return "0000-00-00";
    const std::string text = cell.get<std::string>();
    // EXPECT_TRUE does not stop the test: a date of another form is reported with its text, and
    // the first ten characters are still returned.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << text;
    return text.substr(0, 10);
  }

 private:
  // Column i of the table describes cell i of the row. An unknown name throws, so a misspelled
  // column cannot pass as a NULL cell.
  const json& Cell(const std::string& column) const {
    const json& columns = m_table.at("columns");
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].at("name") == column) return m_row.at(i);
    throw std::runtime_error("no column " + column);
  }
  const json& m_table;
  const json& m_row;
};

// Rows come back in source order, which the tests need: for a repeated number the first row stays,
// while for links and settings the last one wins.
std::vector<JsonRow> RowsOf(const json& truth, const std::string& name) {
  for (const json& table : truth.at("tables"))
    if (table.at("name") == name) {
      std::vector<JsonRow> rows;
      for (const json& row : table.at("rows")) rows.emplace_back(table, row);
      return rows;
    }
  throw std::runtime_error("no table " + name);
}

std::string Str(long value) { return std::to_string(value); }

// The map iterates by ascending id, so the rows match a query that ends with ORDER BY id.
Rows Values(const std::map<long, Cells>& rows) {
  Rows out;
  for (const auto& [id, cells] : rows) out.push_back(cells);
  return out;
}

// The sample is read both from its JSON truth and from the Access file itself.
enum class Source { kJson, kAccessFile };
void PrintTo(Source source, std::ostream* out) {
  *out << (source == Source::kJson ? "json" : "access file");
}

// The tests of one source share one converted target and only read from it, so the conversion runs
// once per source and not once per test.
class LedgersSample : public ::testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    // The statics outlive the single fixture objects. The rows' references and the two plain
    // pointers in the fixture stay valid from test to test because of that.
    static const json sampleTruth = LoadJson(TestData("v1-sample.json"));
    static std::map<Source, std::unique_ptr<ConvertedTarget>> converted;
    truth = &sampleTruth;
    std::unique_ptr<ConvertedTarget>& slot = converted[GetParam()];
    if (!slot) {
      slot = std::make_unique<ConvertedTarget>();
      CDatabase source;
      if (GetParam() == Source::kJson)
        source.Open(MakeMemorySource(TablesFromJson(sampleTruth)));
      else
        source.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
      // Receipts must come before credits, and credits before aliyot: a credit writes its number
      // into a stored receipt, and an aliyah writes its number into a stored debt.
      slot->Convert(source, {&ConvertReceipts, &ConvertCredits, &ConvertExpenses, &ConvertAliyot,
                             &ConvertRegularEvents});
    }
    target = slot.get();
  }
  const json* truth = nullptr;
  ConvertedTarget* target = nullptr;
};

// Receipts, credits and debts are checked together: the links run both ways.
TEST_P(LedgersSample, ReceiptsCreditsAndDebts) {
  std::map<long, Cells> receipts;  // by id; the first row with a number stays
  for (const JsonRow& r : RowsOf(*truth, "TBkabalot"))
    receipts.emplace(r.Int("ID"),
                     Cells{Str(r.Int("ID")), Str(r.Int("IDחבר")), r.Amount("סכום"), "-1",
                           r.Flag("מקור") ? "1" : "0", r.Flag("בוטל") ? "1" : "0", r.Date("תאריך"),
                           r.Text("עבור"), r.Text("לכבוד")});
  // Index of credit_id in the receipt cells above. It starts as "-1" and is replaced below once a
  // credit names the receipt.
  const std::size_t kCreditId = 3;

  std::map<long, Cells> credits;
  std::map<long, Cells> debts;
  for (const JsonRow& r : RowsOf(*truth, "TBteromot")) {
    const long id = r.Int("ID");
    if (r.Flag("שולם")) {
      const std::string means = r.Text("באמצעות");
      // emplace reports false for a repeated number, and such a donation must not link its
      // receipt, since no credit row is stored for it.
      const bool written = credits
                               .emplace(id, Cells{Str(id), Str(r.Int("IDחבר")), r.Amount("סכום"),
                                                  r.Text("סיבה"), Str(r.Int("מספר_קבלה")),
                                                  r.Date("תאריך_תשלום"), r.Flag("בנק") ? "1" : "-1",
                                                  means == "שק"          ? "1"
                                                  : means == "הוראת קבע" ? "2"
                                                                         : "0",
                                                  r.Text("אסמכתא")})
                               .second;
      auto receipt = receipts.find(r.Int("מספר_קבלה"));
      // A later written credit replaces an earlier one, so the receipt ends with the last credit
      // that names it. A number without a receipt changes nothing.
      if (written && receipt != receipts.end()) receipt->second[kCreditId] = Str(id);
    } else {
      // The type is one lower than in the source, so NULL gives -1. The last cell, alia_id, stays
      // -1 unless an aliyah names the debt.
      debts.emplace(id, Cells{Str(id), Str(r.Int("IDחבר")), r.Amount("סכום"), r.Text("סיבה"),
                              r.Date("תאריך_התחייבות"), Str(r.Int("type") - 1), "-1"});
    }
  }
  // Runs after the donations, when all debts are known. Repeated aliyot link too, and a NULL
  // donation number reads as 0, so it would link debt 0 if there is one. Index 6 is alia_id.
  for (const JsonRow& r : RowsOf(*truth, "TBaliot")) {
    auto debt = debts.find(r.Int("IDתרומה"));
    if (debt != debts.end()) debt->second[6] = Str(r.Int("ID"));
  }

  EXPECT_EQ(target->Query("SELECT id, member_id, printf('%.4f', amount), credit_id, printed, "
                          "cancelled, date, comment, fname FROM receipts ORDER BY id"),
            Values(receipts));
  EXPECT_EQ(target->Query("SELECT id, member_id, printf('%.4f', amount), comment, receipt_id, "
                          "date, bank_id, means, reference FROM credits ORDER BY id"),
            Values(credits));
  EXPECT_EQ(target->Query("SELECT id, member_id, printf('%.4f', amount), comment, date, type, "
                          "alia_id FROM debts ORDER BY id"),
            Values(debts));
}

TEST_P(LedgersSample, Expenses) {
  std::map<long, Cells> expenses;
  // emplace keeps the first row of a repeated number. The kind needs the exact word for 1, and the
  // bank is reduced to 1 or -1.
  for (const JsonRow& r : RowsOf(*truth, "TBhothahot"))
    expenses.emplace(r.Int("ID"), Cells{Str(r.Int("ID")), r.Amount("סכום"), r.Text("תיאור"),
                                        r.Date("תאריך_תשלום"), r.Text("typ") == "הוצאה" ? "1" : "2",
                                        r.Flag("בנק") ? "1" : "-1", "-1", r.Text("אסמכתא")});
  EXPECT_EQ(target->Query("SELECT id, printf('%.4f', amount), comment, date, type, bank_id, "
                          "provider_id, reference FROM expenses ORDER BY id"),
            Values(expenses));
}

TEST_P(LedgersSample, Aliyot) {
  std::map<long, Cells> aliyot;
  for (const JsonRow& r : RowsOf(*truth, "TBaliot")) {
    // Kinds after 8 move up by 4: 8 stays 8 and 9 becomes 13.
    const long kind = r.Int("עליהID");
    aliyot.emplace(r.Int("ID"),
                   Cells{Str(r.Int("ID")), Str(r.Int("IDחבר")), Str(kind <= 8 ? kind : kind + 4),
                         r.Date("תאריך"), r.Text("הערה")});
  }
  EXPECT_EQ(target->Query("SELECT id, member_id, type, date, comment FROM aliot ORDER BY id"),
            Values(aliyot));
}

// Row number 1 gives regular_event_0 and regular_event_t0. The map sorts names byte by byte, as
// SQLite does by default, so regular_event_10 comes before regular_event_2 on both sides. The
// query has no filter, so the test also demands that the converters run earlier add no setting.
TEST_P(LedgersSample, RegularEvents) {
  std::map<std::string, std::string> settings;  // the last row with a number wins
  for (const JsonRow& r : RowsOf(*truth, "TBeroeimkvoeim")) {
    const std::string position = Str(r.Int("ID") - 1);
    settings["regular_event_" + position] = r.Text("אירוע");
    settings["regular_event_t" + position] = r.Text("זמן");
  }
  Rows expected;
  for (const auto& [name, value] : settings) expected.push_back(Cells{name, value});
  EXPECT_EQ(target->Query("SELECT name, value FROM settings ORDER BY name"), expected);
}

// Runs each test above once per source. The names are given here because GoogleTest accepts only
// letters, digits and underscores in them, so the text from PrintTo, with its blank, would not do.
INSTANTIATE_TEST_SUITE_P(Sources, LedgersSample,
                         ::testing::Values(Source::kJson, Source::kAccessFile),
                         [](const auto& instance) {
                           return instance.param == Source::kJson ? "Json" : "AccessFile";
                         });

}  // namespace
}  // namespace testing_support
