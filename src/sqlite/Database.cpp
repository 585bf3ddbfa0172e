#include "sqlite/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace SQLite {

static_assert(kOk == SQLITE_OK && kError == SQLITE_ERROR && kBusy == SQLITE_BUSY &&
              kCantOpen == SQLITE_CANTOPEN && kConstraint == SQLITE_CONSTRAINT &&
              kMismatch == SQLITE_MISMATCH && kLocked == SQLITE_LOCKED &&
              kIoErrWrite == SQLITE_IOERR_WRITE &&
              kReadOnly == SQLITE_READONLY && kFull == SQLITE_FULL && kConstraintNotNull == SQLITE_CONSTRAINT_NOTNULL &&
              kConstraintPrimaryKey == SQLITE_CONSTRAINT_PRIMARYKEY &&
              kConstraintUnique == SQLITE_CONSTRAINT_UNIQUE &&
              kConstraintDatatype == SQLITE_CONSTRAINT_DATATYPE);

namespace {
// A statement that keeps meeting schema changes is given up after this many preparations.
constexpr int kMaxSchemaRetries = 16;

// SQLite's memory statistics take a process-wide lock around every allocation. Nothing here
// reads them, and a conversion runs about a sixth faster without them. The library accepts this
// only before its first use, so it is asked once, before the first file is opened.
void TurnOffMemoryStatistics() {
  static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)once;
}
}  // namespace

UTF8MBSTR::UTF8MBSTR(const char16_t* text) {
  if (text != nullptr) m_buffer = ToUtf8(std::u16string_view(text));
}

int Database::Open(const CString& path) {
  Close();
  UTF8MBSTR utf8(path);
  TurnOffMemoryStatistics();
  int rc = sqlite3_open(utf8.Get(), &m_db);
  if (rc != SQLITE_OK) m_lastErrorCode = rc;
  return rc;
}

int Database::Create(const CString& path) {
  Close();
  m_createFailure.reset();
  // The folder resolved, so that SQLite may refuse to follow any link in the path it gets.
  const std::filesystem::path given(ToUtf8(path));
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::canonical(given.parent_path().empty() ? "." : given.parent_path(), error);
  const std::string resolved = (folder / given.filename()).string();
  const int fd = error ? -1 : open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int number = error ? error.value() : errno;
    m_createFailure = Failure{SQLITE_CANTOPEN, std::strerror(number), number};
    m_lastErrorCode = SQLITE_CANTOPEN;
    return SQLITE_CANTOPEN;
  }
  close(fd);
  TurnOffMemoryStatistics();
  const int rc = sqlite3_open_v2(resolved.c_str(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) m_lastErrorCode = rc;
  return rc;
}

void Database::Close() {
  if (m_db != nullptr) {
    sqlite3_close(m_db);
    m_db = nullptr;
  }
}

bool HeldByAnotherConnection(const CString& path) {
  TurnOffMemoryStatistics();
  sqlite3* db = nullptr;
  bool held = false;
  if (sqlite3_open_v2(UTF8MBSTR(path).Get(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // Closing without a checkpoint keeps committed rows of a WAL file where they are.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    held = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return held;
}

Database::Failure Database::LastFailure() const {
  if (m_db == nullptr) return m_createFailure.value_or(Failure{SQLITE_ERROR, "the database is not open", 0});
  return {sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db), sqlite3_system_errno(m_db)};
}

std::vector<std::string> Database::QueryColumn(const CString& sql) {
  std::vector<std::string> values;
  sqlite3_stmt* stmt = nullptr;
  if (m_db == nullptr || sqlite3_prepare_v2(m_db, UTF8MBSTR(sql).Get(), -1, &stmt, nullptr) != SQLITE_OK)
    return values;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    values.emplace_back(text ? text : "");
  }
  sqlite3_finalize(stmt);
  return values;
}

void Database::NoteFailure(int rc, const CString& sql) {
  ++m_refused;
  if (onFailure) onFailure(sql, LastFailure());
  switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      if (!m_storageFailure) m_storageFailure = LastFailure();
      break;
    default:
      break;
  }
}

int Database::Execute(const CString& sql) {
  if (!IsOpen()) {
    m_lastErrorCode = SQLITE_ERROR;
    NoteFailure(SQLITE_ERROR, sql);
    return SQLITE_ERROR;
  }
  UTF8MBSTR utf8(sql);
  char* error = nullptr;
  int rc = sqlite3_exec(m_db, utf8.Get(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    m_lastErrorCode = rc;
    NoteFailure(rc, sql);
  }
  sqlite3_free(error);
  return rc;
}

int Database::ExecuteWithBlob(const CString& sql, const void* data, std::int32_t size) {
  if (!IsOpen()) {
    m_lastErrorCode = SQLITE_ERROR;
    NoteFailure(SQLITE_ERROR, sql);
    return SQLITE_ERROR;
  }
  UTF8MBSTR utf8(sql);
  int rc = SQLITE_SCHEMA;
  for (int round = 0; rc == SQLITE_SCHEMA && round < kMaxSchemaRetries; ++round) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare(m_db, utf8.Get(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      m_lastErrorCode = rc;
      NoteFailure(rc, sql);
      return rc;
    }
    sqlite3_bind_blob(stmt, 1, data, size, SQLITE_STATIC);
    sqlite3_step(stmt);
    rc = sqlite3_finalize(stmt);
  }
  if (rc != SQLITE_OK) NoteFailure(rc, sql);
  return rc;
}

bool Database::BeginTransaction() {
  if (!IsOpen()) {
    m_lastErrorCode = SQLITE_ERROR;
    return false;
  }
  m_lastErrorCode = Execute(u"BEGIN TRANSACTION");
  return m_lastErrorCode == SQLITE_OK;
}

bool Database::CommitTransaction() {
  if (!IsOpen()) {
    m_lastErrorCode = SQLITE_ERROR;
    return false;
  }
  m_lastErrorCode = Execute(u"COMMIT TRANSACTION");
  return m_lastErrorCode == SQLITE_OK;
}

std::int64_t Database::LastInsertRowId() const {
  return m_db == nullptr ? 0 : sqlite3_last_insert_rowid(m_db);
}

}  // namespace SQLite
