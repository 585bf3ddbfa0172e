#pragma once
// The system's side of the database's files: the new file made exclusively with its identity,
// and the probe of SQLite's locks (the system's locks on fixed bytes of the file).

#include <cstdint>
#include <optional>
#include <string>

#include "sqlite/Database.h"

namespace SQLite::database_files {

// Makes path as a new empty regular file, its folder's links followed but never through a
// link at its name and never over anything. The path SQLite is to open and the file's
// identity, or the failure (SQLITE_CANTOPEN, the system's words and error number).
struct Made {
  std::string path;                      // UTF-8
  std::optional<FileIdentity> identity;  // none when it cannot be told
};
std::optional<Made> MakeNewFile(const CString& path, Database::Failure& failure);

// Why path, a file just made, cannot be opened for writing (the system's error number), 0 when
// it can: SQLite opens such a file read-only and forgets why.
int WriteOpenError(const std::string& path);

// Whether another process holds a lock on the byte at offset of file; false when it cannot be
// looked at.
bool ByteLocked(const std::string& file, std::uint64_t offset);

}  // namespace SQLite::database_files
