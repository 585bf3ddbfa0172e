/*
 * Checks that CreateSchema fills a new database file with the expected tables and leaves a table
 * that is already there alone. Each test opens a file in its own temporary folder, creates the
 * schema, closes the database and then queries the file by path, so the checks see what was really
 * stored. The expected statements come from a data file with one statement per line, in the order
 * of creation.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/Schema.h"

using namespace testing_support;

namespace {

std::vector<std::string> ExpectedSchema() {
  std::ifstream in(TestData("expected-schema.sql"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Schema, FileHoldsTheTwentyTablesAsWritten) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "Kolvex2.dat")), 0);
  EXPECT_EQ(CreateSchema(db), 0);
  const long long refusedFirst = db.RefusedStatements();
  CreateSchema(db);  // a second time changes nothing
  EXPECT_EQ(db.RefusedStatements(), refusedFirst);
  db.Close();

  // The file keeps each statement's text from "CREATE TABLE" on, letter for letter.
  Rows rows = QueryRows(dir / "Kolvex2.dat",
                        "select name, sql from sqlite_master where type='table' order by rowid");
  std::vector<std::string> expected = ExpectedSchema();
  ASSERT_EQ(expected.size(), 20u);
  ASSERT_EQ(rows.size(), 21u);  // and the library's sqlite_sequence
  // Moves on only for the program's own tables, so sqlite_sequence can sit anywhere in the list
  // without shifting the pairs.
  std::size_t table = 0;
  for (const auto& row : rows) {
    if (*row[0] == "sqlite_sequence") continue;
    const std::string& statement = expected[table++];
    const std::string prefix = "create table IF NOT EXISTS ";
    ASSERT_EQ(statement.rfind(prefix, 0), 0u);
    EXPECT_EQ(*row[1], "CREATE TABLE " + statement.substr(prefix.size()));
  }
  EXPECT_EQ(table, 20u);

  // The declared types are kept as written.
  EXPECT_EQ(QueryRows(dir / "Kolvex2.dat",
                      "select name, type from pragma_table_info('receipts') where type='string'"),
            (Rows{{Cell("date"), Cell("string")}, {Cell("cancel_date"), Cell("string")}}));
}

TEST(Schema, ExistingTableIsLeftAsItIs) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "Kolvex2.dat")), 0);
  // IF NOT EXISTS looks at the name alone, so this table keeps its single column x although the
  // schema defines letters differently.
  ASSERT_EQ(db.Execute(u"create table letters (x)"), 0);
  CreateSchema(db);
  db.Close();
  EXPECT_EQ(QueryRows(dir / "Kolvex2.dat", "select name from pragma_table_info('letters')"),
            (Rows{{Cell("x")}}));
}

}  // namespace
