#pragma once
// A thin wrapper over the SQLite C library for the new database: statements go in as checked
// templates with their values, failures come back as SQLite result codes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileIdentity.h"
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
  const char* Get() const { return m_buffer.c_str(); }

 private:
  std::string m_buffer;
};

// A statement's template, checked against the types of its arguments where it was written,
// those types no longer named: what a statement kept to run later carries. Made only from a
// FormatString, so its text is a compile-time constant that lives as long as the program.
class StatementTemplate {
 public:
  // Not explicit: a FormatString stands where a template is asked for.
  template <typename... Args>
  StatementTemplate(FormatString<Args...> sql) : m_text(sql.Text()) {}
  std::u16string_view Text() const { return m_text; }

 private:
  std::u16string_view m_text;
};

// Owners of the library's handles, which its header need not be seen for.
struct CloseConnection {
  void operator()(sqlite3* db) const noexcept;
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const noexcept;
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using PreparedStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Whether another program holds a write lock on the database file at path (a transaction open
// there): SQLite's own locks are looked at, none held (on Windows, which cannot ask, each byte is
// locked shared for an instant, as a reader would), and the file is not opened as a
// database, so nothing a crashed writer left beside it (a hot journal, a WAL) is touched. A
// file that cannot be read is not held.
bool HeldByAnotherConnection(const CString& path);

// An existing database held with SQLite's own locks from its making to its end, as one file:
// a crashed writer's hot journal rolled back, a WAL checkpointed into the file, and no
// journal kept beside it meanwhile, so that the file alone is the whole database. Another
// connection (version 2, any SQLite client) then waits, and is refused when it waits too
// long, until this object ends.
class HeldDatabase {
 public:
  enum class State {
    kHeld,
    kInUse,   // another connection has it open in WAL mode, or a transaction open on it
    kFailed,  // Failure says why
  };
  // path is opened as it is, not through a link; a connection that holds it is waited for
  // for a moment only.
  explicit HeldDatabase(const CString& path);
  HeldDatabase(const HeldDatabase&) = delete;
  HeldDatabase& operator=(const HeldDatabase&) = delete;

  State GetState() const { return m_state; }
  const std::string& Failure() const { return m_failure; }
  // The identity of the file held.
  const std::optional<FileIdentity>& Identity() const { return m_identity; }

 private:
  Connection m_db;
  State m_state = State::kFailed;
  std::string m_failure;
  std::optional<FileIdentity> m_identity;
};

// Whether a statement that failed with this result code failed because the file itself could
// not be written or read (disk full, an I/O error, a read-only or vanished file) rather than
// because of its data.
bool IsStorageFailure(int code);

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
  // The identity of the file the last Create made, even when it then failed to open it (the
  // folder renamed meanwhile, say): what the caller has to remove. None when it made nothing.
  const std::optional<FileIdentity>& Made() const { return m_made; }
  // Opens the file at path, not through a link, for reading only; 0 on success.
  int OpenReadOnly(const CString& path);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  // Runs the statement Format(sql, args...) spells, with the same values stored and the same
  // failures, without SQLite reading a new text for every row: the template is prepared once
  // per connection and each call binds the values its formatted text would have spelled.
  template <typename... Args>
  int Execute(FormatString<std::type_identity_t<Args>...> sql, const Args&... args) {
    return ExecuteTemplate(sql, format_check::ArgList(args...));
  }
  // The Execute above for a statement kept to run later, with the arguments its template was
  // checked against. Virtual so that a test can run every statement as its formatted text and
  // compare what both write.
  virtual int ExecuteTemplate(StatementTemplate sql, std::span<const FormatArg> args);
  // Runs Format(sql, args...) once with blob bound to its parameter "?"; the bytes are not
  // copied (none at all, a null pointer, stores NULL).
  template <typename... Args>
  int ExecuteWithBlob(FormatString<std::type_identity_t<Args>...> sql,
                      std::span<const unsigned char> blob, const Args&... args) {
    return ExecuteTemplateWithBlob(sql, format_check::ArgList(args...), blob);
  }
  int ExecuteTemplateWithBlob(StatementTemplate sql, std::span<const FormatArg> args,
                              std::span<const unsigned char> blob);

  // A transaction from its BEGIN to its commit, the one way to either. One left uncommitted
  // (its commit failed, or an exception left its scope) is rolled back as it ends: the file
  // holds what it held before.
  class Transaction {
   public:
    // None when BEGIN failed (inside another transaction, say): LastFailure tells why.
    [[nodiscard]] static std::optional<Transaction> Begin(Database& db);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;

    Database& Connection() const { return *m_db; }
    // False when COMMIT failed, which leaves the transaction to be rolled back as it ends. A
    // transaction commits once: a second call (or one on a moved-from transaction) throws
    // std::logic_error and runs nothing.
    bool Commit();

   private:
    explicit Transaction(Database& db) : m_db(&db) {}
    Database* m_db;               // none once moved from
    bool m_open = true;           // until a commit succeeds
    bool m_commitCalled = false;  // Commit was called
  };

  std::int32_t LastErrorCode() const { return m_lastErrorCode; }

  // How many statements this object saw fail.
  long long RefusedStatements() const { return m_refused; }
  // Whether a statement failed because the file itself could not be written (disk full, an
  // I/O error, a read-only or vanished file) rather than because of its data.
  bool StorageFailed() const { return m_storageFailure.has_value(); }

  // What the library says of a failure: its extended result code, its message and the
  // system's error number behind it (0 when none; for an I/O error, the one of the failed call
  // on the file).
  struct Failure {
    int code = 0;
    std::string message;
    int systemErrno = 0;
  };
  // The last failure of this connection (after a failed Open too).
  Failure LastFailure() const;
  // The first failure of the file itself, which later statements' failures follow from.
  const std::optional<Failure>& StorageFailure() const { return m_storageFailure; }

  // Told of every statement the connection sees fail, with its text (a template's as
  // formatted), for as long as it lives. Made on the thread that runs the statements and told
  // there only: a failure on another thread would race with what the sink reads of its own, so
  // it stops the program.
  class FailureSink {
   public:
    using Tell = std::function<void(std::u16string_view sql, const Failure& failure)>;
    FailureSink(Database& db, Tell tell);
    ~FailureSink();
    FailureSink(const FailureSink&) = delete;
    FailureSink& operator=(const FailureSink&) = delete;

   private:
    friend class Database;
    Database& m_db;
    Tell m_tell;
    std::thread::id m_thread;
  };

  // The first column of every row of a query, as text (NULL as the empty text); none when the
  // query fails.
  std::optional<std::vector<std::string>> QueryColumn(const CString& sql);
  // The same, each value as its bytes (a blob whole, NULs included).
  std::optional<std::vector<std::vector<unsigned char>>> QueryBlobs(const CString& sql);

 protected:
  // The statement as text, read by SQLite anew: what a template falls back to where its values
  // cannot be bound, and a test's reference for what templates write.
  int ExecuteText(const CString& sql);

 private:
  Connection m_db;  // first, so that it closes after the statements prepared on it
  std::int32_t m_lastErrorCode = 0;
  long long m_refused = 0;
  std::optional<Failure> m_storageFailure;
  bool m_inTransaction = false;            // from a Transaction's BEGIN to its commit
  bool m_transactionLost = false;          // SQLite ended the transaction on a failure
  std::optional<Failure> m_createFailure;  // why Create could not make the file
  std::optional<FileIdentity> m_made;
  FailureSink* m_sink = nullptr;

  // A template prepared for binding, or none when its values cannot be bound exactly as its
  // text would spell them (every row of it then goes as text). Templates are compile-time
  // constants, so their address and length name them.
  struct Prepared;
  std::map<std::pair<const char16_t*, std::size_t>, std::unique_ptr<Prepared>> m_prepared;

  // Opens path with flags in place of any earlier connection; SQLite's result code.
  int OpenConnection(const char* path, int flags);
  void NoteFailure(int rc, std::u16string_view sql);
  Prepared& PreparedFor(std::u16string_view sql);
  // Ends the open transaction, if SQLite has not, without a word: for a scope left.
  void Rollback() noexcept;
};

}  // namespace SQLite
