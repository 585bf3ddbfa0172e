// Hostile texts (quotes, SQL-looking text, printf directives, emoji, direction marks, NUL,
// memos of 70,000 characters) go from an Access file through the command line into the new
// database exactly as the conversion rules say: as read, or trimmed where a rule trims, cut at
// a NUL as every text placed in a statement is, composed names joined as the rules join them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "ChildProcess.h"
#include "TargetTables.h"
#include "TestSupport.h"

using namespace fault_support;
using testing_support::LoadJson;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

// One source table of the fixture's truth, its values by column name (NULL reads as "").
class SourceTable {
 public:
  SourceTable(const nlohmann::json& truth, const std::string& name) {
    for (const nlohmann::json& table : truth["tables"]) {
      if (table["name"] != name) continue;
      for (std::size_t i = 0; i < table["columns"].size(); ++i)
        m_columns[table["columns"][i]["name"].get<std::string>()] = i;
      for (const nlohmann::json& row : table["rows"]) m_rows.push_back(row);
    }
  }
  std::size_t Size() const { return m_rows.size(); }
  std::string Text(std::size_t row, const std::string& column) const {
    const nlohmann::json& value = m_rows[row][m_columns.at(column)];
    return value.is_null() ? std::string() : value.get<std::string>();
  }
  std::int32_t Int(std::size_t row, const std::string& column) const {
    return TextToInt(FromUtf8(Text(row, column)));
  }
  // A real that a statement can carry: "%f" of an infinity or NaN is no SQL number, and the
  // new database refuses that row.
  bool FiniteReal(std::size_t row, const std::string& column) const {
    return std::isfinite(TextToReal(FromUtf8(Text(row, column))));
  }

 private:
  std::map<std::string, std::size_t> m_columns;
  std::vector<nlohmann::json> m_rows;
};

// A text as a statement carries it: up to its first NUL.
std::string Cut(const std::string& text) { return text.substr(0, text.find('\0')); }
std::string Trimmed(const std::string& text) { return ToUtf8(Trim(FromUtf8(text))); }
// "first", followed by separator and "second" when the second is not empty.
std::string Joined(const std::string& first, const std::string& separator,
                   const std::string& second) {
  return second.empty() ? first : first + separator + second;
}

using Expected = std::map<std::string, std::string>;  // target column -> text

// The expected texts of the target rows of one source table, by target id; with a repeated
// id the first row stays, as the new database refuses the later ones.
std::map<std::int64_t, Expected> ExpectedById(
    const SourceTable& source, const std::function<std::optional<std::int64_t>(std::size_t)>& id,
    const std::function<Expected(std::size_t)>& texts) {
  std::map<std::int64_t, Expected> expected;
  for (std::size_t row = 0; row < source.Size(); ++row)
    if (std::optional<std::int64_t> key = id(row)) expected.emplace(*key, texts(row));
  return expected;
}

// Compares the listed text columns of a target table, by id (its row id), with what is expected.
void ExpectTexts(const std::string& target, const std::string& table,
                 const std::vector<std::string>& columns,
                 const std::map<std::int64_t, Expected>& expected, const std::string& where = "") {
  SCOPED_TRACE(table);
  std::string sql = "SELECT rowid";
  for (const std::string& column : columns) sql += ", " + column;
  sql += " FROM " + table + where + " ORDER BY rowid";
  const testing_support::Rows rows = testing_support::QueryRows(target, sql);
  ASSERT_EQ(rows.size(), expected.size());
  for (const auto& row : rows) {
    const std::int64_t id = std::stoll(row[0].value_or("?"));
    const auto wanted = expected.find(id);
    ASSERT_NE(wanted, expected.end()) << "id " << id;
    for (std::size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(row[i + 1], std::optional(wanted->second.at(columns[i])))
          << "id " << id << ", column " << columns[i];
  }
}

// The fixture converted once for all the cases below.
class AdversarialText : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new TempDir;
    s_run =
        new ChildResult(RunChild({"--lang", "en", "--yes", "--quiet",
                                  TestData("v1-random-text-seed1.mdb"), s_dir->Path().string()}));
    s_truth = new nlohmann::json(LoadJson(TestData("v1-random-text-seed1.json")));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    delete s_run;
    delete s_truth;
  }
  // A failure here fails every case (one in the suite's set-up would only skip them).
  void SetUp() override {
    ASSERT_TRUE(s_run->exited && (s_run->exitCode == 0 || s_run->exitCode == 1))
        << Describe(*s_run);
  }
  static std::string Target() { return *s_dir / "Kolvex2.dat"; }
  static SourceTable Source(const std::string& name) { return SourceTable(*s_truth, name); }

  static TempDir* s_dir;
  static ChildResult* s_run;
  static nlohmann::json* s_truth;
};
TempDir* AdversarialText::s_dir = nullptr;
ChildResult* AdversarialText::s_run = nullptr;
nlohmann::json* AdversarialText::s_truth = nullptr;

std::optional<std::int64_t> IdWithAmount(const SourceTable& source, std::size_t row,
                                         const std::string& amount) {
  if (!source.FiniteReal(row, amount)) return std::nullopt;
  return source.Int(row, "ID");
}

}  // namespace

TEST_F(AdversarialText, MembersNamesAddressesAndComposedNames) {
  const SourceTable s = Source("TBmitpall");
  // The id-0 row is there before the source rows, so a source id of 0 is refused.
  auto expected = ExpectedById(
      s,
      [&](std::size_t r) -> std::optional<std::int64_t> {
        return s.Int(r, "ID") == 0 ? std::nullopt : std::optional<std::int64_t>(s.Int(r, "ID"));
      },
      [&](std::size_t r) {
        return Expected{
            {"lname", Cut(s.Text(r, "family"))},
            {"fname", Cut(s.Text(r, "privt"))},
            {"mname", Cut(s.Text(r, "privt1"))},
            {"address", Cut(s.Text(r, "address"))},
            {"city", Cut(s.Text(r, "city"))},
            {"zip", Cut(s.Text(r, "zip_cod"))},
            {"comment", Cut(s.Text(r, "הערה"))},
            {"cellphone", Cut(s.Text(r, "selolar"))},
            {"email", Cut(s.Text(r, "Email"))},
            {"idnum", Cut(s.Text(r, "zhot"))},
            {"parasha", Cut(s.Text(r, "parashat_br_mitzva"))},
            {"partner_name",
             Cut(Joined(Trimmed(s.Text(r, "woman")), " ", Trimmed(s.Text(r, "woman1"))))},
            {"father_name",
             Cut(Joined(Trimmed(s.Text(r, "nam_av")), " ", Trimmed(s.Text(r, "nam_av1"))))},
            {"mother_name",
             Cut(Joined(Trimmed(s.Text(r, "nam_em")), " ", Trimmed(s.Text(r, "nam_em1"))))},
            {"phone",
             Cut(Joined(Trimmed(s.Text(r, "telephone")), ", ", Trimmed(s.Text(r, "tel_work"))))},
            {"partner_mother_name",
             Cut(Joined(s.Text(r, "nam_am_woman"), " ", Trimmed(s.Text(r, "nam_am_woman1"))))},
            {"partner_father_name",
             Cut(Joined(s.Text(r, "nam_av_woman"), " ", Trimmed(s.Text(r, "nam_av_woman1"))))},
        };
      });
  std::vector<std::string> columns;
  for (const auto& [column, text] : expected.begin()->second) columns.push_back(column);
  ExpectTexts(Target(), "members", columns, expected, " WHERE id<>0");
}

TEST_F(AdversarialText, FeesAliyahKindsAndLetters) {
  const SourceTable fees = Source("TBtarifdemihaver");
  ExpectTexts(Target(), "member_fees", {"desc"},
              ExpectedById(
                  fees,
                  [&](std::size_t r) -> std::optional<std::int64_t> {
                    if (fees.Int(r, "ID") <= 0 || !fees.FiniteReal(r, "מחיר")) return std::nullopt;
                    return fees.Int(r, "ID");
                  },
                  [&](std::size_t r) {
                    return Expected{{"desc", Cut(fees.Text(r, "שם"))}};
                  }));

  const SourceTable kinds = Source("TBtypealiot");
  ExpectTexts(Target(), "aliot_types", {"name"},
              ExpectedById(
                  kinds,
                  [&](std::size_t r) -> std::optional<std::int64_t> {
                    if (kinds.Int(r, "ID") <= 8) return std::nullopt;
                    return kinds.Int(r, "ID") - 8;
                  },
                  [&](std::size_t r) {
                    return Expected{{"name", Cut(kinds.Text(r, "Ups"))}};
                  }));

  // Letters take new numbers in the order of the source rows.
  const SourceTable letters = Source("TBdoc");
  std::map<std::int64_t, Expected> expected;
  for (std::size_t r = 0; r < letters.Size(); ++r)
    expected[static_cast<std::int64_t>(r) + 1] = {{"subject", Cut(letters.Text(r, "כותרת"))},
                                                  {"body", Cut(letters.Text(r, "מכתב"))}};
  ExpectTexts(Target(), "letters", {"subject", "body"}, expected);
}

TEST_F(AdversarialText, LedgerComments) {
  const SourceTable receipts = Source("TBkabalot");
  ExpectTexts(Target(), "receipts", {"comment"},
              ExpectedById(
                  receipts, [&](std::size_t r) { return IdWithAmount(receipts, r, "סכום"); },
                  [&](std::size_t r) {
                    return Expected{{"comment", Cut(receipts.Text(r, "עבור"))}};
                  }));

  // Paid donations become credits, the others debts; each table keeps its own numbers.
  const SourceTable donations = Source("TBteromot");
  for (const bool paid : {true, false}) {
    auto id = [&](std::size_t r) -> std::optional<std::int64_t> {
      if ((donations.Int(r, "שולם") != 0) != paid) return std::nullopt;
      return IdWithAmount(donations, r, "סכום");
    };
    auto texts = [&](std::size_t r) {
      Expected e{{"comment", Cut(donations.Text(r, "סיבה"))}};
      if (paid) e["reference"] = Cut(donations.Text(r, "אסמכתא"));
      return e;
    };
    ExpectTexts(Target(), paid ? "credits" : "debts",
                paid ? std::vector<std::string>{"comment", "reference"}
                     : std::vector<std::string>{"comment"},
                ExpectedById(donations, id, texts));
  }

  const SourceTable expenses = Source("TBhothahot");
  ExpectTexts(Target(), "expenses", {"comment", "reference"},
              ExpectedById(
                  expenses, [&](std::size_t r) { return IdWithAmount(expenses, r, "סכום"); },
                  [&](std::size_t r) {
                    return Expected{{"comment", Cut(expenses.Text(r, "תיאור"))},
                                    {"reference", Cut(expenses.Text(r, "אסמכתא"))}};
                  }));

  const SourceTable aliyot = Source("TBaliot");
  ExpectTexts(
      Target(), "aliot", {"comment"},
      ExpectedById(
          aliyot, [&](std::size_t r) { return std::optional<std::int64_t>(aliyot.Int(r, "ID")); },
          [&](std::size_t r) {
            return Expected{{"comment", Cut(aliyot.Text(r, "הערה"))}};
          }));
}

TEST_F(AdversarialText, RegularEventsInSettings) {
  // Each event is a pair of settings named by its position; a repeated position keeps the last.
  const SourceTable events = Source("TBeroeimkvoeim");
  std::map<std::string, std::string> expected;
  for (std::size_t r = 0; r < events.Size(); ++r) {
    const auto position =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(events.Int(r, "ID")) - 1u);
    expected["regular_event_" + std::to_string(position)] = Cut(events.Text(r, "אירוע"));
    expected["regular_event_t" + std::to_string(position)] = Cut(events.Text(r, "זמן"));
  }
  const testing_support::Rows rows = testing_support::QueryRows(
      Target(),
      "SELECT name, value FROM settings WHERE name LIKE 'regular\\_event\\_%' ESCAPE '\\'");
  std::map<std::string, std::string> actual;
  for (const auto& row : rows) actual[row[0].value_or("")] = row[1].value_or("<NULL>");
  EXPECT_EQ(actual, expected);
}
