#pragma once
// A new target file with the schema, filled by converters from a source.

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/KolvexConvDlg.h"
#include "sqlite/Database.h"

namespace testing_support {

using Converter = void (CKolvexConvDlg::*)(CDatabase&, SQLite::Database&);

class ConvertedTarget {
 public:
  ConvertedTarget() {
    m_target.Open(U(m_path));
    m_dialog.CreateSchema(m_target);
  }

  // Runs the converters in the given order on the source, in one transaction as a run does.
  void Convert(std::vector<MemoryTable> tables, const std::vector<Converter>& converters) {
    CDatabase source;
    source.Open(MakeMemorySource(std::move(tables)));
    Convert(source, converters);
  }
  void Convert(CDatabase& source, const std::vector<Converter>& converters) {
    m_target.BeginTransaction();
    for (Converter convert : converters) (m_dialog.*convert)(source, m_target);
    m_target.CommitTransaction();
  }

  Rows Query(const std::string& sql) { return QueryRows(m_path, sql); }

 private:
  TempDir m_dir;
  std::string m_path = m_dir / "Kolvex2.dat";
  SQLite::Database m_target;
  CKolvexConvDlg m_dialog;
};

// A source row from UTF-8 texts; nullopt is a NULL value.
inline SourceRow Row(std::initializer_list<std::optional<std::string>> cells) {
  SourceRow row;
  for (const auto& cell : cells) row.push_back(cell ? SourceValue(U(*cell)) : std::nullopt);
  return row;
}

inline MemoryTable Table(const std::string& name, std::initializer_list<std::string> columns,
                         std::vector<SourceRow> rows) {
  MemoryTable table;
  table.name = U(name);
  for (const auto& column : columns) table.columns.push_back(U(column));
  table.rows = std::move(rows);
  return table;
}

}  // namespace testing_support
