/*
 * Reads a whole SQLite database into memory, so that a test can look at what a run left in it.
 * ReadTargetTables lists the table names, then has Query fetch each table's rows in rowid order
 * into a map keyed by name. The first failing query ends the reading, and the caller gets nullopt,
 * not a partial map.
 */
#include "TargetTables.h"

#include <sqlite3.h>

namespace fault_support {

namespace {

bool Query(sqlite3* db, const std::string& sql, testing_support::Rows& rows) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<testing_support::Cell> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        // SQLite gives a null pointer for a zero-length value; it becomes an empty string,
        // distinct from the nullopt of NULL.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
        row.emplace_back(std::string(bytes ? bytes : "", sqlite3_column_bytes(statement, i)));
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  return step == SQLITE_DONE;
}

}  // namespace

std::optional<TargetTables> ReadTargetTables(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which must be closed.
    sqlite3_close(db);
    return std::nullopt;
  }
  TargetTables tables;
  testing_support::Rows names;
  bool ok = Query(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", names);
  for (const auto& name : names) {
    if (!ok) break;
    if (!name[0] || *name[0] == "sqlite_sequence") continue;
    // Indexing the map creates the entry, so a table without rows still appears.
    ok = Query(db, "SELECT * FROM \"" + *name[0] + "\" ORDER BY rowid", tables[*name[0]]);
  }
  sqlite3_close(db);
  if (!ok) return std::nullopt;
  return tables;
}

bool AllEmpty(const TargetTables& tables) {
  for (const auto& [name, rows] : tables)
    if (!rows.empty()) return false;
  return true;
}

}  // namespace fault_support
