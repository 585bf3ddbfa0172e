#pragma once
// Reads an Access file through libmdb, in the reader process only (a fault of the library
// must not reach the program). The catalog is read without the library's property parsing,
// and rows are taken slot by slot in the order a table scan in Access returns them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/Text.h"

// Why a file could not be read. kind is a CDBException::Kind.
struct AccessReadError {
  int kind;
  std::string message;  // for the log of a developer; the program shows its own text
};

struct AccessColumn {
  CString name;
  std::string accessType;  // "LONG", "TEXT", "MEMO", ...
};

using AccessRow = std::vector<std::optional<CString>>;

class AccessFileReader {
 public:
  // Opens the file read-only and reads its catalog. Throws AccessReadError.
  explicit AccessFileReader(const std::string& path);
  ~AccessFileReader();
  AccessFileReader(const AccessFileReader&) = delete;
  AccessFileReader& operator=(const AccessFileReader&) = delete;

  // A user table and the row count its definition holds: none where the definition's first
  // page cannot be read as one (the table is then told as damaged only when it is read).
  struct CatalogTable {
    CString name;
    std::optional<std::uint32_t> rows;
  };
  // The user tables, in catalog order.
  std::vector<CatalogTable> Tables();

  // Reads the table of exactly this name: its columns and the row count its definition holds,
  // then every row in scan order. afterPage runs after each data page. Throws AccessReadError.
  void ReadTable(
      const CString& name,
      const std::function<void(const std::vector<AccessColumn>&, std::uint32_t rows)>& onColumns,
      const std::function<void(const AccessRow&)>& onRow, const std::function<void()>& afterPage);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
