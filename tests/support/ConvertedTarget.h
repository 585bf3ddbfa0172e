#pragma once
// A new target file with the schema, filled by converters from a source; and source tables
// written as UTF-8 texts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "converters/Converters.h"
#include "engine/Schema.h"
#include "sqlite/Database.h"

namespace testing_support {

class ConvertedTarget {
 public:
  explicit ConvertedTarget(bool english = false) {
    run.english = english;
    EXPECT_EQ(m_target.Open(U(m_path)), 0);
    CreateSchema(m_target);
  }

  // Runs the converters in the given order on the source, in one transaction as a run does.
  // Should one throw, what was given before is written and committed, so that a test can see how
  // far it got.
  void Convert(std::vector<MemoryTable> tables, const std::vector<Converter>& converters) {
    CDatabase source;
    source.Open(MakeMemorySource(std::move(tables)));
    Convert(source, converters);
  }
  void Convert(CDatabase& source, const std::vector<Converter>& converters) {
    std::optional<SQLite::Database::Transaction> transaction =
        SQLite::Database::Transaction::Begin(m_target);
    ASSERT_TRUE(transaction);
    TargetWriter writer(std::move(*transaction), source);
    try {
      for (Converter convert : converters) convert(source, writer, run);
    } catch (...) {
      Keep(writer.Finish());
      throw;
    }
    EXPECT_TRUE(Keep(writer.Finish()));
  }

  Rows Query(const std::string& sql) { return QueryRows(m_path, sql); }
  const std::string& Path() const { return m_path; }
  long long RefusedStatements() const { return m_target.RefusedStatements(); }

  RunContext run;                // the context every conversion of this target shares
  std::vector<Refusal> refused;  // what the new file refused, in the order of the statements

 private:
  bool Keep(TargetWriter::Finished finished) {
    refused.insert(refused.end(), finished.refused.begin(), finished.refused.end());
    return finished.transaction.Commit();
  }

  TempDir m_dir;
  std::string m_path = m_dir / "Kolvex2.dat";
  SQLite::Database m_target;
};

// A source row from UTF-8 texts; nullopt is a NULL value.
inline SourceRow Row(const std::vector<Cell>& cells) {
  SourceRow row;
  for (const Cell& cell : cells) row.push_back(cell ? SourceValue(U(*cell)) : std::nullopt);
  return row;
}

inline MemoryTable Table(const std::string& name, const std::vector<std::string>& columns,
                         std::vector<SourceRow> rows) {
  MemoryTable table;
  table.name = U(name);
  for (const auto& column : columns) table.columns.push_back(U(column));
  table.rows = std::move(rows);
  return table;
}

}  // namespace testing_support
