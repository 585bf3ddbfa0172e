#include "source/SourceDatabase.h"

#include <algorithm>
#include <utility>

namespace {

// --- tables held in memory ---

class MemoryReader : public SourceTableReader {
 public:
  explicit MemoryReader(const MemoryTable& table) : m_table(table) {}
  const CString& TableName() const override { return m_table.name; }
  const std::vector<CString>& Columns() const override { return m_table.columns; }
  bool Next(SourceRow& row) override {
    if (m_next >= m_table.rows.size()) return false;
    row = m_table.rows[m_next++];
    row.resize(m_table.columns.size());
    return true;
  }

 private:
  const MemoryTable& m_table;
  std::size_t m_next = 0;
};

// --- rows kept for a filter ---
// Each value is a header, then its UTF-16 units: one byte a unit when every unit fits in one,
// else two, low byte first. The header is the length times four plus the kind, seven bits a
// byte, low bits first, the high bit set on every byte but the last. The filter column's value
// is mostly the group's first spelling, and is then the header alone.
enum ValueKind : std::size_t { kNull = 0, kNarrow = 1, kWide = 2, kSpelling = 3 };

void AppendHeader(std::string& bytes, std::size_t length, ValueKind kind) {
  std::size_t header = length << 2 | kind;
  for (; header >= 0x80; header >>= 7) bytes += static_cast<char>((header & 0x7F) | 0x80);
  bytes += static_cast<char>(header);
}

void AppendRow(std::string& bytes, const SourceRow& row, std::size_t filterColumn,
               const CString& spelling) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const SourceValue& value = row[i];
    if (!value) {
      AppendHeader(bytes, 0, kNull);
    } else if (i == filterColumn && *value == spelling) {
      AppendHeader(bytes, 0, kSpelling);
    } else {
      const bool narrow =
          std::all_of(value->begin(), value->end(), [](char16_t u) { return u < 0x100; });
      AppendHeader(bytes, value->size(), narrow ? kNarrow : kWide);
      for (const char16_t u : *value) {
        bytes += static_cast<char>(u & 0xFF);
        if (!narrow) bytes += static_cast<char>(u >> 8);
      }
    }
  }
}

// Fills row (one value per column) from the row whose bytes start at `at`; returns where the
// next row starts.
std::size_t ReadRow(const std::string& bytes, std::size_t at, const CString& spelling,
                    SourceRow& row) {
  const auto next = [&] { return static_cast<unsigned char>(bytes[at++]); };
  for (SourceValue& value : row) {
    std::size_t header = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char byte = next();
      header |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    const auto kind = static_cast<ValueKind>(header & 3);
    if (kind == kNull) {
      value.reset();
    } else if (kind == kSpelling) {
      value = spelling;
    } else {
      // The value's own storage is reused from row to row.
      CString& text = value ? *value : value.emplace();
      text.resize(header >> 2);
      for (char16_t& u : text) {
        u = next();
        if (kind == kWide) u = static_cast<char16_t>(u | next() << 8);
      }
    }
  }
  return at;
}

class MemorySource : public SourceBackend {
 public:
  explicit MemorySource(std::vector<MemoryTable> tables) : m_tables(std::move(tables)) {}
  std::vector<SourceTableInfo> Tables() override {
    std::vector<SourceTableInfo> infos;
    for (const MemoryTable& t : m_tables) {
      SourceTableInfo info{t.name, {}};
      for (const CString& c : t.columns) info.columns.push_back({c, "TEXT"});
      infos.push_back(std::move(info));
    }
    return infos;
  }
  std::unique_ptr<SourceTableReader> OpenTable(const CString& name) override {
    for (const MemoryTable& t : m_tables)
      if (AccessTextEquals(t.name, name)) return std::make_unique<MemoryReader>(t);
    throw CDBException::MissingTable(name);
  }

 private:
  std::vector<MemoryTable> m_tables;
};

// Parses "SELECT * FROM <table>[ WHERE <column>='<text>']". Returns false for any other form.
bool ParseQuery(const CString& sql, CString& table, CString& column, CString& value,
                bool& filtered) {
  const std::u16string_view prefix = u"SELECT * FROM ";
  if (sql.compare(0, prefix.size(), prefix) != 0) return false;
  CString rest = sql.substr(prefix.size());
  const std::u16string_view where = u" WHERE ";
  std::size_t w = rest.find(where);
  filtered = w != CString::npos;
  if (!filtered) {
    table = rest;
    return !table.empty();
  }
  table = rest.substr(0, w);
  CString cond = rest.substr(w + where.size());
  std::size_t eq = cond.find(u"='");
  if (table.empty() || eq == CString::npos || eq == 0 || cond.size() < eq + 3 ||
      cond.back() != u'\'')
    return false;
  column = cond.substr(0, eq);
  value.clear();
  return UndoubleQuotes(std::u16string_view(cond).substr(eq + 2, cond.size() - eq - 3),
                        [&value](std::u16string_view run) { value += run; });
}

}  // namespace

std::unique_ptr<SourceBackend> MakeMemorySource(std::vector<MemoryTable> tables) {
  return std::make_unique<MemorySource>(std::move(tables));
}

// --- CDatabase ---

void CDatabase::Open(std::unique_ptr<SourceBackend> backend) {
  Close();
  m_backend = std::move(backend);
}

void CDatabase::Close() {
  m_filtered.clear();
  m_backend.reset();
}

SourceBackend& CDatabase::Backend() {
  if (!m_backend) throw CDBException(CDBException::kCannotOpen, u"The old database is not open.");
  return *m_backend;
}

CDatabase::TableCount& CDatabase::CountOf(const CString& table) {
  for (TableCount& c : m_rowsRead)
    if (c.table == table) return c;
  return m_rowsRead.emplace_back(TableCount{table, 0});
}

std::optional<CDatabase::RowPlace> CDatabase::CurrentRow() const {
  for (auto it = m_openRecordsets.rbegin(); it != m_openRecordsets.rend(); ++it) {
    const CRecordset& recordset = **it;
    if (recordset.m_eof) continue;
    const std::optional<std::size_t>& id = recordset.m_idColumn;
    const SourceValue* key = id ? &recordset.m_row[*id] : nullptr;
    return RowPlace{&recordset.m_table, recordset.m_rowNumber, key};
  }
  return std::nullopt;
}

void CDatabase::Forget(const CRecordset* recordset) {
  std::erase(m_openRecordsets, recordset);
  if (m_openRecordsets.empty()) m_filtered.clear();
}

void CDatabase::CountRow(const CString& table) {
  TableCount& count = CountOf(table);
  ++count.rowsRead;
  if (m_onRow) m_onRow(table, count.rowsRead, count.catalogRows);
}

// The rows of one filter value, decoded in table order.
class CDatabase::FilteredReader : public SourceTableReader {
 public:
  FilteredReader(const FilteredTable& table, const FilterGroup* group)
      : m_table(table), m_group(group) {}
  const CString& TableName() const override { return m_table.name; }
  const std::vector<CString>& Columns() const override { return m_table.columns; }
  bool Next(SourceRow& row) override {
    if (m_group == nullptr || m_next >= m_group->rows.size()) return false;
    row.resize(m_table.columns.size());
    m_next = ReadRow(m_group->rows, m_next, m_group->spelling, row);
    return true;
  }

 private:
  const FilteredTable& m_table;
  const FilterGroup* m_group;  // null when no row has the value
  std::size_t m_next = 0;      // where the next row's bytes start
};

const CDatabase::FilteredTable& CDatabase::Filtered(const CString& table, const CString& column) {
  for (const auto& filtered : m_filtered)
    if (AccessTextEquals(filtered->name, table) && filtered->column == column) return *filtered;
  std::unique_ptr<SourceTableReader> reader = Backend().OpenTable(table);
  auto filtered = std::make_unique<FilteredTable>();
  filtered->name = reader->TableName();
  CountOf(filtered->name).catalogRows = reader->CatalogRows();
  filtered->columns = reader->Columns();
  filtered->column = column;
  const std::vector<CString>& columns = filtered->columns;
  const auto found = std::find(columns.begin(), columns.end(), column);
  if (found == columns.end()) throw CDBException::MissingColumn(column, filtered->name);
  const auto columnIndex = static_cast<std::size_t>(found - columns.begin());
  SourceRow row;
  long long rows = 0;
  while (reader->Next(row)) {
    ++rows;
    const SourceValue& value = row[columnIndex];
    if (!value) continue;
    const auto [group, added] = filtered->groups.try_emplace(FoldCase(*value));
    if (added) group->second.spelling = *value;
    AppendRow(group->second.rows, row, columnIndex, group->second.spelling);
  }
  // Grown by doubling, a group may hold as much again unused.
  for (auto& [key, group] : filtered->groups) group.rows.shrink_to_fit();
  CountOf(filtered->name).rowsFound = rows;
  return *m_filtered.emplace_back(std::move(filtered));
}

// --- CRecordset ---

void CRecordset::Open(const CString& sql) {
  Close();
  CString table, column, value;
  bool filtered = false;
  if (!ParseQuery(sql, table, column, value, filtered))
    throw CDBException(CDBException::kBadQuery, u"The query cannot be evaluated: " + sql);
  m_table = table;
  m_filterColumn.reset();
  if (filtered) {
    m_filterColumn = column;
    m_filterValue = value;
  }
  OpenReader();
  m_bof = m_eof;
}

void CRecordset::OpenReader() {
  if (m_filterColumn) {
    const CDatabase::FilteredTable& filtered = m_pDatabase->Filtered(m_table, *m_filterColumn);
    const auto group = filtered.groups.find(FoldCase(m_filterValue));
    m_reader = std::make_unique<CDatabase::FilteredReader>(
        filtered, group == filtered.groups.end() ? nullptr : &group->second);
  } else {
    m_reader = m_pDatabase->Backend().OpenTable(m_table);
  }
  m_table = m_reader->TableName();
  CDatabase::TableCount& count = m_pDatabase->CountOf(m_table);
  if (!m_filterColumn) count.catalogRows = m_reader->CatalogRows();
  // Moved to the end, as the innermost (not through Forget, which may let the filters' rows go).
  std::erase(m_pDatabase->m_openRecordsets, this);
  m_pDatabase->m_openRecordsets.push_back(this);
  m_rowNumber = 0;
  m_columnIndex.clear();
  m_columns = m_reader->Columns();
  m_found.clear();
  // The first of two same-named columns is the one a name finds.
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    m_found.push_back(m_columnIndex.emplace(m_columns[i], i).first->second);
  const auto id = m_columnIndex.find(std::u16string_view(u"ID"));
  m_idColumn = id == m_columnIndex.end() ? std::nullopt : std::optional(id->second);
  m_nextColumn = 0;
  m_movedFirst = false;
  m_eof = false;
  Fetch();
}

bool CRecordset::IsBOF() const { return m_bof; }

bool CRecordset::IsEOF() const { return m_eof; }

void CRecordset::MoveFirst() {
  if (!m_reader) throw CDBException(CDBException::kBadQuery, u"The recordset is not open.");
  // Positioned past the first row: read the table again from its start.
  if (m_movedFirst) OpenReader();
}

void CRecordset::MoveNext() {
  if (!m_reader || m_eof) throw CDBException(CDBException::kBadQuery, u"There is no next row.");
  m_movedFirst = true;
  Fetch();
}

void CRecordset::Fetch() {
  if (m_reader->Next(m_row)) {
    ++m_rowNumber;
    m_pDatabase->CountRow(m_table);
    return;
  }
  if (!m_filterColumn) m_pDatabase->CountOf(m_table).rowsFound = m_rowNumber;
  m_eof = true;
  m_row.clear();
}

std::size_t CRecordset::ColumnIndex(std::u16string_view column) {
  // A converter reads the columns of every row in the same order, so the column after the
  // last one found is tried first.
  if (m_nextColumn < m_columns.size() && m_columns[m_nextColumn] == column) {
    const std::size_t index = m_found[m_nextColumn];
    m_nextColumn = m_nextColumn + 1 < m_columns.size() ? m_nextColumn + 1 : 0;
    return index;
  }
  const auto found = m_columnIndex.find(column);
  if (found == m_columnIndex.end()) throw CDBException::MissingColumn(CString(column), m_table);
  m_nextColumn = found->second + 1 < m_columns.size() ? found->second + 1 : 0;
  return found->second;
}

void CRecordset::GetFieldValue(std::u16string_view column, CString& value) {
  if (!m_reader || m_eof) throw CDBException(CDBException::kBadQuery, u"There is no current row.");
  const SourceValue& v = m_row[ColumnIndex(column)];
  value = v ? *v : CString();
}

bool CRecordset::IsFieldNull(std::u16string_view column) {
  if (!m_reader || m_eof) throw CDBException(CDBException::kBadQuery, u"There is no current row.");
  return !m_row[ColumnIndex(column)].has_value();
}

void CRecordset::Close() {
  if (m_reader) m_pDatabase->Forget(this);
  m_reader.reset();
  m_row.clear();
  m_bof = m_eof = true;
}
