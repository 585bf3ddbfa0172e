// Every real Access file converted twice: once as the program writes (each statement template
// prepared once, its values bound), once with every statement as its formatted text, the way
// all statements were once written. Both files must hold the same tables, rows, storage types
// and bytes, and both runs the same refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "access/AccessFile.h"
#include "converters/Converters.h"
#include "engine/Run.h"
#include "engine/Schema.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The reference: each statement formatted as text and read by SQLite anew.
class TextStatements : public SQLite::Database {
 public:
  int ExecuteTemplate(SQLite::StatementTemplate sql, std::span<const FormatArg> args) override {
    return ExecuteText(FormatArgs(sql.Text(), args));
  }
};

// What a run tells besides the file: its refusals, counters and the source error that
// stopped it, one line each.
std::vector<std::string> Convert(const std::string& source, SQLite::Database& target,
                                 const std::string& targetPath) {
  std::vector<std::string> told;
  EXPECT_EQ(target.Open(U(targetPath)), 0);
  RunContext run;
  std::vector<Refusal> refused;
  CDatabase db;
  try {
    db.Open(OpenAccessFile(U(source)));
  } catch (const CDBException& e) {
    told.push_back(std::string("stopped: ") + e.what());
  }
  if (db.IsOpen()) {
    CreateSchema(target);
    std::optional<SQLite::Database::Transaction> transaction =
        SQLite::Database::Transaction::Begin(target);
    EXPECT_TRUE(transaction);
    if (!transaction) return told;
    TargetWriter writer(std::move(*transaction), db);
    try {
      ConvertAll(db, writer, run);
    } catch (const CDBException& e) {
      told.push_back(std::string("stopped: ") + e.what());
    }
    // What was given before a stop is written and compared too.
    TargetWriter::Finished written = writer.Finish();
    refused = std::move(written.refused);
    written.transaction.Commit();
  }
  target.Close();
  for (const Refusal& r : refused)
    told.push_back("refused: " + U8(r.targetTable) + " " + std::to_string(r.code) + " " + r.reason +
                   " from " +
                   (r.source ? U8(r.source->table) + " row " + std::to_string(r.source->row) +
                                   " key " + U8(r.source->key.value_or(u"-"))
                             : std::string("no row")));
  told.push_back("counters: " + std::to_string(run.counters.MemberRowErrors) + " " +
                 std::to_string(run.counters.LetterBodyErrors));
  return told;
}

// Each value of a table with its storage type, its bytes and (for reals) its exact number.
std::string ValuesQuery(const std::string& path, const std::string& table) {
  std::string columns = "rowid";
  for (const auto& row : QueryRows(path, "SELECT name FROM pragma_table_info('" + table + "')")) {
    const std::string c = "\"" + *row[0] + "\"";
    columns += ", typeof(" + c + "), hex(" + c + "), quote(" + c + ")";
  }
  return "SELECT " + columns + " FROM \"" + table + "\" ORDER BY rowid";
}

void ExpectSameFiles(const std::string& bound, const std::string& text) {
  const std::string tables = "SELECT type, name, sql FROM sqlite_master ORDER BY name";
  ASSERT_EQ(QueryRows(bound, tables), QueryRows(text, tables));
  for (const auto& table : QueryRows(bound, "SELECT name FROM sqlite_master WHERE type='table'")) {
    const std::string query = ValuesQuery(bound, *table[0]);
    const Rows boundRows = QueryRows(bound, query);
    const Rows textRows = QueryRows(text, query);
    EXPECT_EQ(boundRows.size(), textRows.size()) << *table[0];
    // The first row that differs, rather than the whole table.
    const auto [b, t] =
        std::mismatch(boundRows.begin(), boundRows.end(), textRows.begin(), textRows.end());
    if (b != boundRows.end() && t != textRows.end()) {
      EXPECT_EQ(*b, *t) << *table[0];
    }
  }
}

class BoundStatements : public testing::TestWithParam<std::string> {};

TEST_P(BoundStatements, WriteWhatTheirTextsWrite) {
  TempDir dir;
  SQLite::Database bound;
  TextStatements text;
  const std::string boundPath = dir / "bound.dat";
  const std::string textPath = dir / "text.dat";
  EXPECT_EQ(Convert(GetParam(), bound, boundPath), Convert(GetParam(), text, textPath));
  ExpectSameFiles(boundPath, textPath);
}

std::vector<std::string> AccessFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(KOLVEX_TEST_DATA)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".mdb" || extension == ".accdb") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  files.push_back(KOLVEX_BENCH_FILE);
  return files;
}

INSTANTIATE_TEST_SUITE_P(AccessFiles, BoundStatements, testing::ValuesIn(AccessFiles()),
                         [](const testing::TestParamInfo<std::string>& instance) {
                           std::string name = fs::path(instance.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
