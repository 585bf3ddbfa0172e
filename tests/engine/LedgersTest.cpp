// Every record and every amount accounted for: the run's ledgers against counts and sums
// worked out here from the fixtures' JSON truth (which rows repeat a number, which rules leave
// rows out), and each refused record named in a person's words.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "TestSupport.h"
#include "engine/Ledgers.h"
#include "engine/Parts.h"
#include "engine/Run.h"
#include "engine/StartFlow.h"

using namespace testing_support;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One table of a fixture's truth, its cells by column name.
struct TruthTable {
  const json& table;
  std::size_t Column(const std::string& name) const {
    for (std::size_t i = 0; i < table["columns"].size(); ++i)
      if (table["columns"][i]["name"] == name) return i;
    throw std::runtime_error("no column " + name);
  }
  std::string Text(const json& row, const std::string& column) const {
    const json& cell = row[Column(column)];
    return cell.is_null() ? std::string() : cell.get<std::string>();
  }
  // As the C library reads a number from text, clamped to 32 bits.
  long Int(const json& row, const std::string& column) const {
    const long value = std::strtol(Text(row, column).c_str(), nullptr, 10);
    return std::clamp<long>(value, INT32_MIN, INT32_MAX);
  }
};

const json& TableOf(const json& truth, const std::string& name) {
  for (const json& table : truth["tables"])
    if (table["name"] == name) return table;
  throw std::runtime_error("no table " + name);
}

// What a ledger should hold: rows whose key repeats an earlier one are refused, rows a rule
// leaves out are left out, the rest written.
struct Expected {
  long long read = 0, written = 0, refused = 0, leftOut = 0;
  long long amountRead = 0, amountWritten = 0, amountRefused = 0;
  bool countable = true;
};

// An amount that is not a number cannot be written (its text is not a value), and one that is
// not a number or beyond 2^53 agorot is not added up at all.
template <typename Key>
Expected Tally(const json& truth, const std::string& name, const std::set<Key>& taken,
               const std::function<std::optional<Key>(const TruthTable&, const json&)>& keyOf,
               const std::string& amountColumn = "") {
  const TruthTable table{TableOf(truth, name)};
  Expected expected;
  std::set<Key> keys = taken;
  for (const json& row : table.table["rows"]) {
    ++expected.read;
    const std::optional<Key> key = keyOf(table, row);
    if (!key) {
      ++expected.leftOut;
      continue;
    }
    const double real =
        amountColumn.empty() ? 0 : std::strtod(table.Text(row, amountColumn).c_str(), nullptr);
    if (!std::isfinite(real) || std::fabs(std::round(real * 100)) > 9007199254740992.0)
      expected.countable = false;
    const long long amount = expected.countable ? std::llround(real * 100) : 0;
    expected.amountRead += amount;
    if (!std::isfinite(real)) {
      ++expected.refused;
    } else if (keys.insert(*key).second) {
      ++expected.written;
      expected.amountWritten += amount;
    } else {
      ++expected.refused;
      expected.amountRefused += amount;
    }
  }
  return expected;
}

}  // namespace

TEST(Ledgers, EveryRecordAndAmountOfTheFixturesIsAccountedFor) {
  for (const std::string fixture : {"v1-sample", "v1-random-text-seed1"}) {
    SCOPED_TRACE(fixture);
    const json truth = LoadJson(TestData(fixture + ".json"));
    TempDir dir;
    const RunReport report =
        RunConversion(U(TestData(fixture + ".mdb")), U(dir / "Kolvex2.dat"), {.english = true});
    ASSERT_EQ(report.integrity, "ok");
    std::map<std::string, const Ledger*> ledgers;
    for (const Ledger& ledger : report.ledgers) ledgers[U8(ledger.sourceTable)] = &ledger;

    using Id = long;
    const auto id = [](const TruthTable& t, const json& row) -> std::optional<Id> {
      return t.Int(row, "ID");
    };
    const auto positiveId = [](const TruthTable& t, const json& row) -> std::optional<Id> {
      const long value = t.Int(row, "ID");
      return value > 0 ? std::optional<Id>(value) : std::nullopt;
    };
    // Paid donations and unpaid pledges go to two tables, each with its own numbers.
    const auto donation = [](const TruthTable& t,
                             const json& row) -> std::optional<std::pair<bool, Id>> {
      return std::pair{t.Int(row, "שולם") != 0, t.Int(row, "ID")};
    };
    const auto aliyahKind = [](const TruthTable& t, const json& row) -> std::optional<Id> {
      const long value = t.Int(row, "ID");
      return value > 8 ? std::optional<Id>(value) : std::nullopt;
    };
    const auto named = [](const std::string& column) {
      return [column](const TruthTable& t, const json& row) -> std::optional<std::string> {
        return t.Text(row, column);
      };
    };
    struct Case {
      std::string table;
      Expected expected;
      std::vector<LeftOutRule> rules;
    } cases[] = {
        // The new file's member number 0 is made before any row.
        {"TBmitpall", Tally<Id>(truth, "TBmitpall", {0}, id), {}},
        {"TBtarifdemihaver",
         Tally<Id>(truth, "TBtarifdemihaver", {}, positiveId, "מחיר"),
         {LeftOutRule::kFeeNumberNotAboveZero}},
        {"TBkabalot", Tally<Id>(truth, "TBkabalot", {}, id, "סכום"), {}},
        {"TBteromot", Tally<std::pair<bool, Id>>(truth, "TBteromot", {}, donation, "סכום"), {}},
        {"TBhothahot", Tally<Id>(truth, "TBhothahot", {}, id, "סכום"), {}},
        {"TBtypealiot",
         Tally<Id>(truth, "TBtypealiot", {}, aliyahKind),
         {LeftOutRule::kBuiltInAliyahKind}},
        {"TBaliot", Tally<Id>(truth, "TBaliot", {}, id), {}},
        {"TBdoc", Tally<std::string>(truth, "TBdoc", {}, named("כותרת")), {}},
        {"TBezormap", Tally<std::string>(truth, "TBezormap", {}, named("אזור")), {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.table);
      ASSERT_TRUE(ledgers.contains(c.table));
      const Ledger& ledger = *ledgers.at(c.table);
      EXPECT_EQ(ledger.rowsRead, c.expected.read);
      EXPECT_EQ(ledger.rowsWritten, c.expected.written);
      EXPECT_EQ(ledger.rowsRefused, c.expected.refused);
      EXPECT_EQ(ledger.rowsLeftOut, c.expected.leftOut);
      for (const auto& [rule, rows] : ledger.leftOutRules)
        EXPECT_NE(std::find(c.rules.begin(), c.rules.end(), rule), c.rules.end());
      EXPECT_TRUE(ledger.Balanced());
      EXPECT_EQ(ledger.amountsCountable, c.expected.countable);
      if (!ledger.money || !c.expected.countable) continue;
      EXPECT_EQ(ledger.amountRead, c.expected.amountRead);
      EXPECT_EQ(ledger.amountWritten, c.expected.amountWritten);
      EXPECT_EQ(ledger.amountRefused, c.expected.amountRefused);
      EXPECT_EQ(ledger.amountLeftOut.has_value(), c.expected.leftOut == 0);
    }
    // The seat cells of each zone row are read through its name, and written in its hall
    // unless its name repeats an earlier zone's (the sample's names have no letter case).
    if (fixture == "v1-sample") {
      const TruthTable zones{TableOf(truth, "TBezormap")};
      const TruthTable cells{TableOf(truth, "TBmap")};
      Expected expected;
      std::set<std::string> names;
      for (const json& zone : zones.table["rows"]) {
        long long count = 0;
        for (const json& cell : cells.table["rows"])
          count += !cell[cells.Column("אזור")].is_null() &&
                   cells.Text(cell, "אזור") == zones.Text(zone, "אזור");
        expected.read += count;
        (names.insert(zones.Text(zone, "אזור")).second ? expected.written : expected.refused) +=
            count;
      }
      ASSERT_TRUE(ledgers.contains("TBmap"));
      EXPECT_EQ(ledgers.at("TBmap")->rowsRead, expected.read);
      EXPECT_EQ(ledgers.at("TBmap")->rowsWritten, expected.written);
      EXPECT_EQ(ledgers.at("TBmap")->rowsRefused, expected.refused);
      EXPECT_GT(expected.written, 0);
    }
    // The weekly schedule and regular events are kept by date and number: each balances.
    for (const char* table : {"TBeroeihashboa", "TBeroeimkvoeim"}) {
      ASSERT_TRUE(ledgers.contains(table)) << table;
      EXPECT_TRUE(ledgers.at(table)->Balanced()) << table;
      EXPECT_EQ(ledgers.at(table)->rowsRead,
                static_cast<long long>(TableOf(truth, table)["rows"].size()));
    }
    if (ledgers.contains("TBmap")) {
      EXPECT_TRUE(ledgers.at("TBmap")->Balanced());
    }
  }
}

// A ledger that does not balance is shown with its difference; amounts are written as a
// treasurer writes them.
TEST(Ledgers, WordsOfALedger) {
  EXPECT_EQ(U8(FormatAmount(10927192)), "109,271.92");
  EXPECT_EQ(U8(FormatAmount(-5)), "-0.05");
  EXPECT_EQ(U8(FormatAmount(0)), "0.00");
  EXPECT_EQ(U8(FormatCount(1234567)), "1,234,567");

  Ledger receipts{.sourceTable = U("TBkabalot"),
                  .kind = U("receipts"),
                  .rowsRead = 114,
                  .rowsWritten = 113,
                  .rowsRefused = 1,
                  .money = true,
                  .amountRead = 7182542,
                  .amountWritten = 7177092,
                  .amountRefused = 5450,
                  .amountLeftOut = 0};
  EXPECT_TRUE(receipts.Balanced());
  EXPECT_EQ(U8(DescribeLedgers({receipts}, true)),
            "Every record is accounted for: 114 read, 113 written, 1 refused, 0 left out by the "
            "conversion's rules. Amounts balance: receipts 71,770.92 (and 54.50 refused, listed "
            "among the refused records).");
  receipts.rowsWritten = 110;
  receipts.amountWritten -= 1200;
  EXPECT_FALSE(receipts.Balanced());
  EXPECT_EQ(U8(DescribeLedgers({receipts}, true)),
            "Not everything is accounted for: receipts: 114 read, 110 written, 1 refused, 0 left "
            "out (3 unaccounted); receipts: amounts read 71,825.42, written 71,758.92, refused "
            "54.50 (a difference of 12.00).");

  // Amounts that cannot be added up are told apart from those that balance, amounts left out
  // unread are not claimed, and rows refused inside another record are told so that the
  // count agrees with the list of refusals.
  Ledger fees{.kind = U("member fees"),
              .rowsRead = 10,
              .rowsWritten = 6,
              .rowsRefused = 1,
              .rowsLeftOut = 3,
              .money = true,
              .amountRead = 100,
              .amountWritten = 100};
  Ledger expenses{.kind = U("expenses"),
                  .rowsRead = 2,
                  .rowsWritten = 2,
                  .money = true,
                  .amountsCountable = false};
  Ledger seats{.kind = U("seats"), .rowsRead = 5, .rowsWritten = 3, .rowsRefused = 2};
  seats.rowsRefusedWithOther = 2;
  EXPECT_FALSE(fees.AmountsChecked());
  EXPECT_FALSE(expenses.AmountsChecked());
  EXPECT_EQ(U8(DescribeLedgers({fees, expenses, seats}, true)),
            "Every record is accounted for: 17 read, 11 written, 3 refused (2 of them inside "
            "refused records of another kind), 3 left out by the conversion's rules. Amounts "
            "balance: member fees 1.00 (the amounts of the 3 left out are not read). Not added "
            "up: expenses (an amount that is not a number, or too large to count to the agora).");
}

// A refused record is named by what a person knows of it, in the interface language.
// The statements of a receipt and a member, as their converters give them.
const CString kReceiptStatement =
    U("INSERT INTO receipts (id, member_id, amount, printed, cancelled, date, comment, fname) "
      "VALUES(%d, %d, %f, %d, %d,'%0.4d-%0.2d-%0.2d', '%s', '%s')");
const CString kMemberStatement = U("INSERT INTO members (id, fname, lname) VALUES(%d, '%s', '%s')");

TEST(Ledgers, RefusedRecordsInAPersonsWords) {
  const CDatabase::RowPosition row{U("TBkabalot"), 57, U("1006")};
  Refusal receipt{row, U("receipts"),    1555, "UNIQUE constraint failed: receipts.id",
                  {},  kReceiptStatement};
  receipt.values = {1006, 12, 54.5, 1, 0, 2019, 3, 4, U("נדר"), U("משפחת כ''הן")};
  Classify(receipt);
  std::optional<RecordInfo> record = DescribeRecord(receipt, true);
  ASSERT_TRUE(record);
  EXPECT_EQ(U8(record->kind), "receipt");
  EXPECT_EQ(U8(record->label),
            "no. 1006, member 12, 04/03/2019, NIS 54.50, to \u2068משפחת כ'הן\u2069");
  EXPECT_EQ(record->amount, 5450);
  EXPECT_EQ(record->date, "2019-03-04");
  EXPECT_EQ(U8(record->why), "another receipt already has the number 1006");
  EXPECT_EQ(U8(DescribeRefusal(receipt, false)),
            "קבלה מס' \u20661006\u2069, חבר \u206612\u2069, \u206604/03/2019\u2069, "
            "\u206654.50 \u20aa\u2069, לכבוד \u2068משפחת כ'הן\u2069: כבר קיימת רשומה מסוג קבלה עם "
            "המספר \u20661006\u2069");

  Refusal member{CDatabase::RowPosition{U("TBmitpall"), 40, U("0")},
                 U("members"),
                 1555,
                 "",
                 {},
                 kMemberStatement};
  member.values = {0, U("משה"), U("כהן")};
  Classify(member);
  record = DescribeRecord(member, true);
  ASSERT_TRUE(record);
  EXPECT_EQ(U8(record->label), "no. 0, \u2068משה כהן\u2069");
  EXPECT_EQ(U8(record->why), "another member already has the number 0");
  EXPECT_FALSE(record->amount);

  // The number as the old file holds it, where the user looks for the record, and the number
  // it was converted to beside it when they differ.
  struct NumberCase {
    std::optional<CString> key;
    std::int32_t converted;
    bool english;
    std::string part;
  } numbers[] = {
      {U("2147483648"), 2147483647, true, "no. 2147483648 (2147483647 in the new file)"},
      {U("\uff11\uff12"), 0, true, "no. \uff11\uff12 (0 in the new file)"},
      {U(" 7"), 7, true, "no. 7"},
      {std::nullopt, 0, true, "no number (0 in the new file)"},
      {U("-99999999999"), -2147483647 - 1, false,
       "מס' \u2066-99999999999\u2069 (בקובץ החדש \u2066-2147483648\u2069)"},
  };
  for (const NumberCase& c : numbers) {
    Refusal refusal{CDatabase::RowPosition{U("TBmitpall"), 3, c.key},
                    U("members"),
                    1555,
                    "",
                    {},
                    kMemberStatement};
    refusal.values = {c.converted, U("משה"), U("")};
    Classify(refusal);
    record = DescribeRecord(refusal, c.english);
    ASSERT_TRUE(record);
    EXPECT_EQ(U8(record->parts.at(0)), c.part);
  }

  // Why, in words by the kind of refusal, never in SQLite's own text; an amount that is not
  // a number or beyond what a treasurer counts is written sanely.
  const double inf = std::numeric_limits<double>::infinity();
  struct WhyCase {
    int code;
    std::string sqliteText;
    double amount;
    bool english;
    std::string why, amountPart;
  } whys[] = {
      {1, "no such column: inf", inf, true, "the amount is not a number (inf)",
       "not a number (inf)"},
      {1, "no such column: nan", std::nan(""), false, "הסכום אינו מספר (nan)", "לא מספר (nan)"},
      {1, "no such column: inf", -inf, true, "the amount is not a number (-inf)",
       "not a number (-inf)"},
      {1299, "NOT NULL constraint failed: receipts.fname", 10, true, "a required value is missing",
       "NIS 10.00"},
      {3091, "cannot store TEXT value in INTEGER column receipts.id", 10, false, "ערך מסוג שגוי",
       "\u206610.00 \u20aa\u2069"},
      {1, "disk I/O error", 922337203685477.625, true,
       "the new database could not store it (error 1)", "about NIS 922,337,203,685,478"},
      {1, "disk I/O error", -1e300, false, "המסד החדש לא יכול היה לשמור אותה (שגיאה 1)",
       "\u2066-1.000e+300 \u20aa\u2069"},
  };
  for (const WhyCase& c : whys) {
    SCOPED_TRACE(c.sqliteText);
    Refusal refusal{row, U("receipts"), c.code, c.sqliteText, {}, kReceiptStatement};
    refusal.values = {1006, 12, c.amount, 1, 0, 2019, 3, 4, U(""), U("")};
    Classify(refusal);
    record = DescribeRecord(refusal, c.english);
    ASSERT_TRUE(record);
    EXPECT_EQ(U8(record->why), c.why);
    EXPECT_EQ(U8(record->parts.at(3)), c.amountPart);
    EXPECT_EQ(U8(RefusalWhy(refusal, c.english)), c.why);
  }

  // A statement not made from a record has none.
  EXPECT_FALSE(DescribeRecord({std::nullopt, U("receipts"), 1, "", {}}, true));
}

// A record is named by the columns its statement gives its values to, wherever they stand: the
// same receipt with its columns in another order is named the same, and a value given to
// another column names that one.
TEST(Ledgers, ARecordIsNamedByItsColumnsNotTheirPlaces) {
  const CDatabase::RowPosition row{U("TBkabalot"), 57, U("1006")};
  const std::string receipt =
      "no. 1006, member 12, 04/03/2019, NIS 54.50, to \u2068משפחת כהן\u2069";
  struct Case {
    std::string statement;
    std::vector<std::variant<std::int32_t, double, CString>> values;
    std::string label;
    std::optional<long long> amount;
  } cases[] = {
      {U8(kReceiptStatement),
       {1006, 12, 54.5, 1, 0, 2019, 3, 4, U("נדר"), U("משפחת כהן")},
       receipt,
       5450},
      {"INSERT INTO receipts (fname, date, amount, comment, id, member_id) VALUES('%s', "
       "'%0.4d-%0.2d-%0.2d', %f, '%s', %d, %d)",
       {U("משפחת כהן"), 2019, 3, 4, 54.5, U("נדר"), 1006, 12},
       receipt,
       5450},
      // A value written as it stands in the statement takes no place among the values.
      {"INSERT INTO receipts (printed, id, member_id, amount, date, fname) VALUES(1, %d, %d, %f, "
       "'%0.4d-%0.2d-%0.2d', '%s')",
       {1006, 12, 54.5, 2019, 3, 4, U("משפחת כהן")},
       receipt,
       5450},
      {"INSERT INTO receipts (member_id, id, amount) VALUES(%d, %d, %f)",
       {1006, 12, 54.5},
       "no. 1006 (12 in the new file), member 1006, NIS 54.50",
       5450},
      // A column the statement gives no value of its own names nothing.
      {"INSERT INTO receipts (id, member_id, amount) VALUES(%d, %d, 0)",
       {1006, 12},
       "no. 1006, member 12",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    Refusal refusal{row,      U("receipts"), 1555, "UNIQUE constraint failed: receipts.id",
                    c.values, U(c.statement)};
    Classify(refusal);
    const std::optional<RecordInfo> record = DescribeRecord(refusal, true);
    ASSERT_TRUE(record);
    EXPECT_EQ(U8(record->label), c.label);
    EXPECT_EQ(record->amount, c.amount);
  }
}

// A query of the ledgers that fails is a check that could not be made, never a difference in
// the records: the run fails as any failed check does, and says so.
TEST(Ledgers, AQueryThatFailsIsAFailedCheck) {
  TempDir dir;
  RecordingMessages messages;
  bool renamed = false;
  // Before the run has written a row, another program renames the letters' table of the new
  // file: the rows are counted back from a table that is no longer there.
  const auto rename = [&](const SourceProgress&) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) {
      if (renamed || entry.path().filename() == "Kolvex2.dat.kolvexconv-run") continue;
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(entry.path().string().c_str(), &db), SQLITE_OK);
      EXPECT_EQ(
          sqlite3_exec(db, "ALTER TABLE letters RENAME TO old_letters", nullptr, nullptr, nullptr),
          SQLITE_OK)
          << sqlite3_errmsg(db);
      sqlite3_close(db);
      renamed = true;
    }
  };
  const LastRun last =
      StartFlow(messages, true, rename).Start(U(TestData("v1-sample.mdb")), U(dir.Path().string()));
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(last.report.checkFailure);
  EXPECT_EQ(last.report.checkFailure->message, "no such table: letters");
  EXPECT_TRUE(last.report.ledgers.empty());
  EXPECT_EQ(last.outcome, Outcome::kFailed);
  EXPECT_EQ(ExitCodeOf(last.outcome), kExitFailed);
  ASSERT_FALSE(messages.messages.empty());
  const std::string& text = messages.messages.back().text;
  EXPECT_NE(text.find("The new file was written but could not be checked:\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("Not everything is accounted for"), std::string::npos) << text;
}

// Amounts beyond what 64 bits count, which SQLite's own sum fails on, are amounts that cannot
// be added up: the run is checked, and its ledger says they are not added up.
TEST(Ledgers, AmountsTooLargeToAddUpAreNotAFailedCheck) {
  std::vector<MemoryTable> tables = TablesFromJson(LoadJson(TestData("v1-sample.json")));
  for (MemoryTable& table : tables) {
    if (table.name != u"TBkabalot") continue;
    const std::size_t amount = static_cast<std::size_t>(
        std::find(table.columns.begin(), table.columns.end(), U("סכום")) - table.columns.begin());
    ASSERT_LT(amount, table.columns.size());
    ASSERT_GE(table.rows.size(), 2u);
    table.rows[0][amount] = U("1e300");
    table.rows[1][amount] = U("1e300");
  }
  CDatabase source;
  source.Open(MakeMemorySource(std::move(tables)));
  TempDir dir;
  const RunReport report = RunConversion(source, U(dir / "Kolvex2.dat"), {.english = true});
  EXPECT_FALSE(report.checkFailure);
  EXPECT_EQ(report.integrity, "ok");
  const auto receipts =
      std::find_if(report.ledgers.begin(), report.ledgers.end(),
                   [](const Ledger& ledger) { return ledger.sourceTable == u"TBkabalot"; });
  ASSERT_NE(receipts, report.ledgers.end());
  EXPECT_FALSE(receipts->amountsCountable);
  EXPECT_TRUE(receipts->Balanced());
}

// Access ignores the letter case of a table's name, and so does the run: a file that spells
// its tables otherwise is accounted for, and its parts named, as the usual spelling is.
TEST(Ledgers, ATableSpelledInOtherLetterCaseIsAccountedFor) {
  const auto run = [](bool lowerCase, const fs::path& target) {
    std::vector<MemoryTable> tables = TablesFromJson(LoadJson(TestData("v1-sample.json")));
    for (MemoryTable& table : tables)
      if (lowerCase)
        for (char16_t& c : table.name)
          if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    CDatabase source;
    source.Open(MakeMemorySource(std::move(tables)));
    return RunConversion(source, U(target.string()), {.english = true});
  };
  TempDir dir;
  const RunReport usual = run(false, dir / "usual.dat");
  const RunReport lower = run(true, dir / "lower.dat");
  ASSERT_FALSE(usual.ledgers.empty());
  ASSERT_EQ(lower.ledgers.size(), usual.ledgers.size());
  for (std::size_t i = 0; i < usual.ledgers.size(); ++i) {
    const Ledger& expected = usual.ledgers[i];
    const Ledger& ledger = lower.ledgers[i];
    SCOPED_TRACE(U8(expected.sourceTable));
    EXPECT_EQ(ledger.sourceTable, expected.sourceTable);
    EXPECT_EQ(ledger.rowsRead, expected.rowsRead);
    EXPECT_EQ(ledger.rowsWritten, expected.rowsWritten);
    EXPECT_EQ(ledger.rowsRefused, expected.rowsRefused);
    EXPECT_EQ(ledger.rowsRefusedWithOther, expected.rowsRefusedWithOther);
    EXPECT_EQ(ledger.amountRefused, expected.amountRefused);
    EXPECT_TRUE(ledger.Balanced());
  }
  ASSERT_EQ(lower.rowsRead.size(), usual.rowsRead.size());
  for (std::size_t i = 0; i < usual.rowsRead.size(); ++i)
    EXPECT_EQ(PartName(lower.rowsRead[i].table, true), PartName(usual.rowsRead[i].table, true));
}
