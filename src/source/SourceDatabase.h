#pragma once
// The version-1 database as the converters read it: CDatabase and CRecordset (errors are
// CDBException, SourceBackend.h) with the operations the converters rely on. Where the rows come
// from is a SourceBackend: an Access file read through libmdb, or tables held in memory (tests).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "source/SourceBackend.h"
#include "text/Text.h"

// Tables held in memory, for tests and tools.
struct MemoryTable {
  CString name;
  std::vector<CString> columns;
  std::vector<SourceRow> rows;
};
std::unique_ptr<SourceBackend> MakeMemorySource(std::vector<MemoryTable> tables);

class CRecordset;

class CDatabase {
 public:
  CDatabase() = default;
  ~CDatabase() { Close(); }
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Takes an opened source: an Access file (access/AccessFile.h) or tables held in memory.
  void Open(std::unique_ptr<SourceBackend> backend);
  bool IsOpen() const { return m_backend != nullptr; }
  void Close();

  SourceBackend& Backend();

  // Rows read per table, in the order the tables were first opened.
  struct TableCount {
    CString table;
    long long rowsRead = 0;                // by the recordsets, each filter's rows included
    std::optional<long long> catalogRows;  // as the file's catalog holds it; none where unknown
    std::optional<long long> rowsFound;    // by a reading of the whole table to its end
  };
  const std::vector<TableCount>& RowsRead() const { return m_rowsRead; }
  // Called after every row a recordset moves to, with the table's count so far and its
  // catalog's row count (the front ends show progress with it).
  std::function<void(const CString& table, long long rowsRead,
                     std::optional<long long> catalogRows)>
      m_onRow;

  // Where the reading stands: the current row of the innermost open recordset that has one.
  struct RowPosition {
    CString table;
    long long row = 0;           // 1-based, in the recordset's reading order
    std::optional<CString> key;  // the row's ID column; none when it has none or it is NULL
  };
  // The same as the recordset holds it, valid until the reading moves on: it is taken for every
  // statement a run writes, and copies nothing.
  struct RowPlace {
    const CString* table;
    long long row;
    const SourceValue* key;  // the row's ID column; null when the table has none
  };
  std::optional<RowPlace> CurrentRow() const;

 private:
  friend class CRecordset;
  // A closed recordset leaves the open ones; with the last of them go the filters' rows.
  void Forget(const CRecordset* recordset);
  // The count of a table, made at 0 when it is first opened: an empty table is listed too.
  TableCount& CountOf(const CString& table);
  void CountRow(const CString& table);

  // A table read whole at its first filtered query, its rows grouped by the filter column's
  // value (letter case folded, NULLs left out) and kept encoded, a few bytes a value: each
  // later filter on it is served from memory instead of a new scan of the file. The groups
  // last while any recordset is open (the seats of each zone are asked for while the zones
  // are read) and are let go when the last one closes.
  struct FilterGroup {
    CString spelling;  // the filter column's text in the group's first row
    std::string rows;  // the rows' values, encoded one after another in table order
  };
  struct FilteredTable {
    CString name;
    std::vector<CString> columns;
    CString column;
    std::unordered_map<CString, FilterGroup> groups;
  };
  const FilteredTable& Filtered(const CString& table, const CString& column);
  class FilteredReader;  // the rows of one group, decoded

  std::unique_ptr<SourceBackend> m_backend;
  std::vector<TableCount> m_rowsRead;
  std::vector<const CRecordset*> m_openRecordsets;  // in the order they were opened
  std::vector<std::unique_ptr<FilteredTable>> m_filtered;
};

class CRecordset {
 public:
  explicit CRecordset(CDatabase* database) : m_pDatabase(database) {}
  ~CRecordset() { Close(); }
  CRecordset(const CRecordset&) = delete;
  CRecordset& operator=(const CRecordset&) = delete;

  // "SELECT * FROM <table>" or "SELECT * FROM <table> WHERE <column>='<text>'" (doubled
  // quotes inside the text stand for one). The condition compares as Access compares text:
  // letter case ignored, everything else exact; a NULL never matches.
  void Open(const CString& sql);
  bool IsOpen() const { return m_reader != nullptr; }
  bool IsBOF() const;
  bool IsEOF() const;
  void MoveFirst();
  void MoveNext();
  // The named column of the current row, matched exactly; NULL gives the empty text.
  void GetFieldValue(std::u16string_view column, CString& value);
  // Whether the named column of the current row is NULL.
  bool IsFieldNull(std::u16string_view column);
  void Close();

 private:
  std::size_t ColumnIndex(std::u16string_view column);
  void OpenReader();       // the table from its first row, filtered when a condition was given
  void Fetch();            // reads the next row into m_row, or sets m_eof
  friend class CDatabase;  // CurrentRow

  CDatabase* m_pDatabase;
  std::unique_ptr<SourceTableReader> m_reader;
  // Column positions by exact name: every value of every row is looked up by name, so the
  // lookup takes the name as it is given, without making a string of it.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view name) const {
      return std::hash<std::u16string_view>{}(name);
    }
  };
  std::unordered_map<CString, std::size_t, NameHash, std::equal_to<>> m_columnIndex;
  std::vector<CString> m_columns;         // the names in column order
  std::vector<std::size_t> m_found;       // where the name of each column finds (its first use)
  std::optional<std::size_t> m_idColumn;  // the column named ID, for CurrentRow
  std::size_t m_nextColumn = 0;           // the column expected to be asked for next
  CString m_table;
  std::optional<CString> m_filterColumn;  // the filter's column, for a filtered query
  CString m_filterValue;
  SourceRow m_row;
  long long m_rowNumber = 0;  // of the current row, from 1
  bool m_bof = true;
  bool m_eof = true;
  bool m_movedFirst = false;
};
