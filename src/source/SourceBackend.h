#pragma once
// The error every source operation raises and the interface of a source of rows: shared by
// the database classes (SourceDatabase.h) and the Access file's client (access/AccessFile.h),
// which provides one.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

// The error every source operation raises.
class CDBException : public std::exception {
 public:
  enum Kind {
    kMissingTable = 1,     // the database lacks the table
    kMissingColumn = 2,    // the table lacks the column
    kBadQuery = 3,         // a query form the layer does not evaluate
    kCannotOpen = 4,       // the file is absent, unreadable or not an Access database
    kDamaged = 5,          // the file is damaged; the reading was stopped
    kReaderSignalled = 6,  // the reading process was ended or stopped by another's signal
    kSystemLimit = 7,      // the system's limit of open files or of processes was reached
    kReadError = 8,        // the system could not read the file (an I/O error)
  };

  CDBException(Kind kind, CString message);
  // The errors a user meets, each in English and in Hebrew (the source layer does not know
  // the interface language, so its messages carry both).
  static CDBException MissingTable(const CString& table);
  static CDBException MissingColumn(const CString& column, const CString& table);
  static CDBException NotAnAccessFile();
  static CDBException NoReadPermission();
  static CDBException Damaged();
  static CDBException DescriptorLimit();
  static CDBException ProcessLimit();
  static CDBException ReadError();
  static CDBException ReaderEnded(int signal);
  static CDBException ReaderStopped(int signal);

  // The message for the user, like CException::GetErrorMessage.
  const CString& GetErrorMessage() const { return m_strError; }
  const char* what() const noexcept override { return m_utf8.c_str(); }

  Kind m_nRetCode;
  CString m_strError;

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

class SourceBackend {
 public:
  virtual ~SourceBackend() = default;
  // The user tables in catalog order.
  virtual std::vector<SourceTableInfo> Tables() = 0;
  // Opens a table by name, letter case ignored as Access does; throws CDBException
  // (kMissingTable) when there is none.
  virtual std::unique_ptr<SourceTableReader> OpenTable(const CString& name) = 0;
  // The row count the catalog holds for a table, letter case ignored, known before the table
  // is read (as its reader's CatalogRows tells it); none where unknown or no such table.
  virtual std::optional<long long> CatalogRows(const CString& /*name*/) const {
    return std::nullopt;
  }
};

// Access's text comparison: each UTF-16 unit by its simple lowercase mapping.
bool AccessTextEquals(std::u16string_view a, std::u16string_view b);
// The key under which AccessTextEquals texts meet.
CString FoldCase(std::u16string_view text);
