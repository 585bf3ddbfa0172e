#pragma once
// The error every source operation raises and the interface of a source of rows: shared by
// the database classes (SourceDatabase.h) and the Access file's client (access/AccessFile.h),
// which provides one.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

// The error every source operation raises.
class CDBException : public std::exception {
 public:
  enum Kind {
    kMissingTable = 1,      // the database lacks the table
    kMissingColumn = 2,     // the table lacks the column
    kBadQuery = 3,          // a query form the layer does not evaluate
    kCannotOpen = 4,        // the file is absent or not an Access database
    kDamaged = 5,           // the file is damaged; the reading was stopped
    kReaderSignalled = 6,   // the reading process was ended or stopped by another's signal
    kNoReadPermission = 7,  // the user may not read the file
    kVersion2File = 8,      // the file is a version-2 database (SQLite), not a version-1 one
    kReaderNotStarted = 9,  // the system did not start the reading process
    kReaderMissing = 10,    // the program's reader of old databases is not installed
    kDescriptorLimit = 11,  // the system's limit of open files was reached
    kProcessLimit = 12,     // the system's limit of processes was reached
    kReadError = 13,        // the system could not read the file (an I/O error)
  };

  CDBException(Kind kind, CString message);
  // The errors a user meets. The layer does not know the interface language: each carries its
  // kind and values, which the engine words, and an English text for logs and tools.
  static CDBException MissingTable(const CString& table);
  static CDBException MissingColumn(const CString& column, const CString& table);
  static CDBException NotAnAccessFile();
  static CDBException Version2File();
  static CDBException NoReadPermission();
  static CDBException Damaged();
  static CDBException ReaderNotStarted();
  static CDBException ReaderMissing();
  static CDBException DescriptorLimit();
  static CDBException ProcessLimit();
  static CDBException ReadError();
  static CDBException ReaderEnded(int signal);
  static CDBException ReaderStopped(int signal);

  // The English text, like CException::GetErrorMessage.
  const CString& GetErrorMessage() const { return m_strError; }
  const char* what() const noexcept override { return m_utf8.c_str(); }

  Kind m_nRetCode;
  CString m_strError;
  CString m_table;         // the missing table, or the table of the missing column
  CString m_column;        // the missing column
  int m_signal = 0;        // the signal that ended or stopped the reading process
  bool m_stopped = false;  // the process was stopped (not ended) by m_signal

 private:
  std::string m_utf8;
};

// One value of a row: nullopt for NULL.
using SourceValue = std::optional<CString>;
using SourceRow = std::vector<SourceValue>;

// Rows of one table, read once from first to last.
class SourceTableReader {
 public:
  virtual ~SourceTableReader() = default;
  // The table's own name and its columns, in table order.
  virtual const CString& TableName() const = 0;
  virtual const std::vector<CString>& Columns() const = 0;
  // Fills the next row; false when the rows are exhausted. Throws CDBException.
  virtual bool Next(SourceRow& row) = 0;
  // The table's row count as the file's catalog holds it (it may be out of date); none where
  // there is no catalog.
  virtual std::optional<long long> CatalogRows() const { return std::nullopt; }
};

struct SourceColumnInfo {
  CString name;
  std::string accessType;  // "LONG", "TEXT", "MEMO", ...
};

struct SourceTableInfo {
  CString name;
  std::vector<SourceColumnInfo> columns;
};

// Access's text comparison: each UTF-16 unit by its simple lowercase mapping.
bool AccessTextEquals(std::u16string_view a, std::u16string_view b);

class SourceBackend {
 public:
  virtual ~SourceBackend() = default;
  // The user tables in catalog order.
  virtual std::vector<SourceTableInfo> Tables() = 0;
  // Opens a table by name, letter case ignored as Access does; throws CDBException
  // (kMissingTable) when there is none.
  virtual std::unique_ptr<SourceTableReader> OpenTable(const CString& name) = 0;
  // Whether the source has the table, letter case ignored, known without reading it.
  virtual bool HasTable(const CString& name) {
    for (const SourceTableInfo& table : Tables())
      if (AccessTextEquals(table.name, name)) return true;
    return false;
  }
  // The row count the catalog holds for a table, letter case ignored, known before the table
  // is read (as its reader's CatalogRows tells it); none where unknown or no such table.
  virtual std::optional<long long> CatalogRows(const CString& /*name*/) const {
    return std::nullopt;
  }
};

// The key under which AccessTextEquals texts meet.
CString FoldCase(std::u16string_view text);
