#pragma once
// A thin wrapper over the SQLite C library for the new database: statements go in as UTF-16
// text, failures come back as SQLite result codes, and the connection remembers one code.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/Text.h"

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {

// The result codes callers compare against; the same numbers as SQLite's own.
enum ResultCode : int {
  kOk = 0,
  kError = 1,
  kBusy = 5,
  kLocked = 6,
  kNoMem = 7,
  kReadOnly = 8,
  kFull = 13,
  kCantOpen = 14,
  kConstraint = 19,
  kMismatch = 20,
  kIoErrWrite = 778,
  kConstraintNotNull = 1299,
  kConstraintPrimaryKey = 1555,
  kConstraintUnique = 2067,
  kConstraintDatatype = 3091,
};

// One text converted to zero-terminated UTF-8 for the length of one library call.
class UTF8MBSTR {
 public:
  explicit UTF8MBSTR(const char16_t* text);
  explicit UTF8MBSTR(const CString& text) : UTF8MBSTR(text.c_str()) {}
  virtual ~UTF8MBSTR() = default;
  const char* Get() const { return m_buffer.c_str(); }

 private:
  std::string m_buffer;
};

// Whether another program holds a write lock on the database file at path (a transaction open
// there): SQLite's own locks are looked at, none taken, and the file is not opened as a
// database, so nothing a crashed writer left beside it (a hot journal, a WAL) is touched. A
// file that cannot be read is not held.
bool HeldByAnotherConnection(const CString& path);

// One thread at a time uses a connection, so SQLite takes no lock around each call; a thread
// that takes one over from another starts after the other's last use (as a thread started or
// joined does).
class Database {
 public:
  Database();
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when absent) the file read-write; 0 on success.
  int Open(const CString& path);
  // Creates the file at path as a new regular file and opens it; 0 on success. Never over
  // anything that exists there, nor through a symbolic link (links in the folder's path
  // are followed).
  int Create(const CString& path);
  // Opens the file at path, not through a link, for reading only; 0 on success.
  int OpenReadOnly(const CString& path);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  int Execute(const CString& sql);
  // Does what Execute(Format(sql, args...)) does, with the same values stored and the same
  // failures, without SQLite reading a new text for every row: the template is prepared once
  // per connection and each call binds the values its formatted text would have spelled.
  template <typename First, typename... Rest>
  int Execute(FormatString<std::type_identity_t<First>, std::type_identity_t<Rest>...> sql,
              const First& first, const Rest&... rest) {
    return ExecuteTemplate(sql.Text(), format_check::ArgList(first, rest...));
  }
  // The template and its arguments behind the Execute above. Virtual so that a test can run
  // every statement as its formatted text and compare what both write.
  virtual int ExecuteTemplate(std::u16string_view sql, std::span<const FormatArg> args);
  // Runs sql once with the bytes bound to its parameter 1; the bytes are not copied.
  int ExecuteWithBlob(const CString& sql, const void* data, std::int32_t size);
  bool BeginTransaction();
  bool CommitTransaction();

  std::int32_t LastErrorCode() const { return m_lastErrorCode; }

  // How many statements Execute or ExecuteWithBlob saw fail on this object.
  long long RefusedStatements() const { return m_refused; }
  // Whether a statement failed because the file itself could not be written (disk full, an
  // I/O error, a read-only or vanished file) rather than because of its data.
  bool StorageFailed() const { return m_storageFailure.has_value(); }

  // What the library says of a failure: its extended result code, its message and the
  // system's error number behind it (0 when none).
  struct Failure {
    int code = 0;
    std::string message;
    int systemErrno = 0;
  };
  // The last failure of this connection (after a failed Open too).
  Failure LastFailure() const;
  // The first failure of the file itself, which later statements' failures follow from.
  const std::optional<Failure>& StorageFailure() const { return m_storageFailure; }
  // Called for every statement Execute or ExecuteWithBlob sees fail, with its text.
  std::function<void(const CString& sql, const Failure& failure)> onFailure;

  // The first column of every row of a query, as text (NULL as the empty text); empty when
  // the query fails.
  std::vector<std::string> QueryColumn(const CString& sql);
  // The same, each value as its bytes (a blob whole, NULs included).
  std::vector<std::vector<unsigned char>> QueryBlobs(const CString& sql);

 private:
  sqlite3* m_db = nullptr;
  std::int32_t m_lastErrorCode = 0;
  long long m_refused = 0;
  std::optional<Failure> m_storageFailure;
  bool m_inTransaction = false;    // from BeginTransaction to its commit
  bool m_transactionLost = false;  // SQLite ended the transaction on a failure
  std::optional<Failure> m_createFailure;  // why Create could not make the file

  // A template prepared for binding, or none when its values cannot be bound exactly as its
  // text would spell them (every row of it then goes as text). Templates are compile-time
  // constants, so their address and length name them.
  struct Prepared;
  std::map<std::pair<const char16_t*, std::size_t>, std::unique_ptr<Prepared>> m_prepared;

  void NoteFailure(int rc, const CString& sql);
  Prepared& PreparedFor(std::u16string_view sql);
};

}  // namespace SQLite
