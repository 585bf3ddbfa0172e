#include "sqlite/Database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "sqlite/DatabaseFiles.h"

namespace SQLite {

static_assert(kOk == SQLITE_OK && kError == SQLITE_ERROR && kBusy == SQLITE_BUSY &&
              kCantOpen == SQLITE_CANTOPEN && kConstraint == SQLITE_CONSTRAINT &&
              kMismatch == SQLITE_MISMATCH && kLocked == SQLITE_LOCKED && kNoMem == SQLITE_NOMEM &&
              kIoErrWrite == SQLITE_IOERR_WRITE && kReadOnly == SQLITE_READONLY &&
              kFull == SQLITE_FULL && kConstraintNotNull == SQLITE_CONSTRAINT_NOTNULL &&
              kConstraintPrimaryKey == SQLITE_CONSTRAINT_PRIMARYKEY &&
              kConstraintUnique == SQLITE_CONSTRAINT_UNIQUE &&
              kConstraintDatatype == SQLITE_CONSTRAINT_DATATYPE);

namespace {

// SQLite's memory statistics take a process-wide lock around every allocation. Nothing here
// reads them, and a conversion runs about a sixth faster without them. The library accepts this
// only before its first use, so it is asked once, before the first file is opened.
void TurnOffMemoryStatistics() {
  static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)once;
}

// How one parameter of a prepared template takes its value from the arguments.
enum class ParameterKind {
  kInt,      // an unquoted "%d": the integer
  kReal,     // an unquoted "%f": its six-decimal text, which the SQL reads as a number
  kText,     // a quoted "%s" alone: the text, up to its first U+0000, read as SQL would
  kLiteral,  // any other quoted literal with directives: its content as formatted, read so
};
struct Parameter {
  ParameterKind kind;
  std::size_t firstArg;
  std::size_t argCount;
  std::u16string_view format;  // the directive, or the literal's content between its quotes
};
struct BindingPlan {
  CString sql;  // the template with a parameter in place of each value
  std::vector<Parameter> parameters;
};

std::size_t DirectiveCount(std::u16string_view format) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < format.size();) {
    const format_check::Directive d = format_check::FindDirective(format, i);
    if (d.percent == format.size()) break;
    if (format[d.conversion] != u'%' || d.conversion > d.percent + 1) ++count;
    i = d.conversion + 1;
  }
  return count;
}

// Around an unquoted number only characters that keep its text a token of its own: no sign
// or letter that would join it (a "-" before "-5" would start a comment).
bool SeparatesBefore(char16_t c) { return c == u' ' || c == u'(' || c == u',' || c == u'='; }
bool SeparatesAfter(char16_t c) { return c == u' ' || c == u')' || c == u','; }
bool IsWordChar(char16_t c) {
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
         (c >= u'A' && c <= u'Z') || c >= 0x80;
}

// The template with its values as parameters, when each value can be bound exactly as its
// formatted text would be read: plain "%d" and "%f" standing alone, directives inside a quoted
// text literal. Anything else (a "%s" outside quotes, quoted names, comments) keeps the text.
std::optional<BindingPlan> PlanBinding(std::u16string_view sql) {
  BindingPlan plan;
  std::size_t arg = 0;
  auto parameter = [&](ParameterKind kind, std::size_t count, std::u16string_view format) {
    plan.parameters.push_back({kind, arg, count, format});
    arg += count;
    return Format(u"?%d", static_cast<std::int32_t>(plan.parameters.size()));
  };
  std::size_t i = 0;
  while (i < sql.size()) {
    const char16_t c = sql[i];
    const char16_t next = i + 1 < sql.size() ? sql[i + 1] : u' ';
    if (c == u'\'') {
      std::size_t end = i + 1;
      for (; end < sql.size(); ++end) {
        if (sql[end] != u'\'') continue;
        if (end + 1 < sql.size() && sql[end + 1] == u'\'') {
          ++end;
          continue;
        }
        break;
      }
      if (end == sql.size()) return std::nullopt;
      const std::u16string_view content = sql.substr(i + 1, end - i - 1);
      const std::size_t count = DirectiveCount(content);
      if (count == 0) {
        plan.sql.append(sql.substr(i, end + 1 - i));
      } else {
        if (i > 0 && IsWordChar(sql[i - 1])) return std::nullopt;  // X'..' is no text
        plan.sql += parameter(content == u"%s" ? ParameterKind::kText : ParameterKind::kLiteral,
                              count, content);
      }
      i = end + 1;
    } else if (c == u'%') {
      const format_check::Directive d = format_check::FindDirective(sql, i);
      const char16_t conversion = sql[d.conversion];
      const bool plain = d.conversion == i + 1;
      const std::size_t after = d.conversion + 1;
      if (conversion == u'%' && plain) {
        plan.sql += u'%';
      } else if (plain && (conversion == u'd' || conversion == u'f') &&
                 SeparatesBefore(i > 0 ? sql[i - 1] : u' ') &&
                 SeparatesAfter(after < sql.size() ? sql[after] : u' ')) {
        const std::u16string_view directive = sql.substr(i, after - i);
        plan.sql += conversion == u'd'
                        ? parameter(ParameterKind::kInt, 1, directive)
                        : u"CAST(" + parameter(ParameterKind::kReal, 1, directive) + u" AS REAL)";
      } else {
        return std::nullopt;
      }
      i = after;
    } else if (c == u'"' || c == u'`' || c == u'[' || (c == u'-' && next == u'-') ||
               (c == u'/' && next == u'*')) {
      return std::nullopt;
    } else {
      plan.sql += c;
      ++i;
    }
  }
  return plan;
}

// What SQL reads from a quoted literal's content, in UTF-8 into value: each '' as one quote.
// False when a quote stands alone, which would end the literal early.
bool LiteralValue(std::u16string_view content, std::string& value) {
  value.clear();
  return UndoubleQuotes(content, [&value](std::u16string_view run) { AppendUtf8(value, run); });
}

}  // namespace

void CloseConnection::operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
void FinalizeStatement::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

struct Database::Prepared {
  PreparedStatement stmt;  // none: every row of the template goes as text
  std::vector<Parameter> parameters;
  std::vector<std::string> texts;  // each parameter's bound text, kept until the next row
};

UTF8MBSTR::UTF8MBSTR(const char16_t* text) {
  if (text != nullptr) m_buffer = ToUtf8(std::u16string_view(text));
}

// A connection that failed to open is kept too: it holds what the library says of the failure.
int Database::OpenConnection(const char* path, int flags) {
  Close();
  TurnOffMemoryStatistics();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  m_db.reset(db);
  if (rc != SQLITE_OK) m_lastErrorCode = rc;
  return rc;
}

int Database::Open(const CString& path) {
  return OpenConnection(UTF8MBSTR(path).Get(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

Database::Database() = default;
Database::~Database() = default;

int Database::Create(const CString& path) {
  Close();
  m_createFailure.reset();
  m_made.reset();
  Failure failure;
  const std::optional<database_files::Made> made = database_files::MakeNewFile(path, failure);
  if (!made) {
    m_createFailure = failure;
    m_lastErrorCode = SQLITE_CANTOPEN;
    return SQLITE_CANTOPEN;
  }
  int rc = OpenConnection(made->path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
  m_made = made->identity;
  // The file SQLite opened is the one made here, not another that took its name meanwhile.
  if (rc == SQLITE_OK) {
    if (!m_made || IdentityOf(made->path, false) != m_made) {
      Close();
      m_createFailure =
          Failure{SQLITE_CANTOPEN, "the new file was replaced while it was opened", 0};
      rc = SQLITE_CANTOPEN;
    }
  }
  // SQLite opens a file it cannot open for writing (for want of a descriptor, say) read-only,
  // and forgets why: asked again, the system tells.
  if (rc == SQLITE_OK && sqlite3_db_readonly(m_db.get(), "main") == 1) {
    Close();
    const int number = database_files::WriteOpenError(made->path);
    m_createFailure = Failure{
        SQLITE_CANTOPEN,
        number ? SystemErrorText(number) : "the new file could be opened only for reading", number};
    rc = SQLITE_CANTOPEN;
  }
  if (rc != SQLITE_OK) m_lastErrorCode = rc;
  return rc;
}

int Database::OpenReadOnly(const CString& path) {
  return OpenConnection(UTF8MBSTR(path).Get(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW);
}

void Database::Close() {
  m_prepared.clear();  // a connection with statements left does not close
  m_inTransaction = m_transactionLost = false;
  m_db.reset();
}

namespace {

// SQLite's locks are the system's locks on fixed bytes: a writer of a database with a
// rollback journal holds its pending or reserved byte, a writer in WAL mode the write lock of
// its -shm file (the same bytes on Linux and Windows).
constexpr std::uint64_t kPendingByte = 0x40000000;
constexpr std::uint64_t kReservedByte = kPendingByte + 1;
constexpr std::uint64_t kWalWriteLock = 120;

}  // namespace

bool HeldByAnotherConnection(const CString& path) {
  const std::string file = ToUtf8(path);
  using database_files::ByteLocked;
  return ByteLocked(file, kPendingByte) || ByteLocked(file, kReservedByte) ||
         ByteLocked(file + "-shm", kWalWriteLock);
}

HeldDatabase::HeldDatabase(const CString& path) {
  const std::string file = ToUtf8(path);
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(file.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
  m_db.reset(db);
  if (opened != SQLITE_OK) {
    m_failure = m_db ? sqlite3_errmsg(m_db.get()) : "out of memory";
    return;
  }
  sqlite3_busy_timeout(m_db.get(), 2000);
  // The first read in the usual locking mode rolls a hot journal back and opens a WAL with its
  // shared index, so that leaving WAL mode below removes both its files. The exclusive locking
  // mode then keeps the lock once taken: no other connection reads or writes until the close.
  // A journal kept in memory leaves no file beside the database while it is held.
  const char* steps[] = {"SELECT count(*) FROM sqlite_master",
                         "PRAGMA locking_mode=EXCLUSIVE",
                         "BEGIN EXCLUSIVE",
                         "COMMIT",
                         "PRAGMA journal_mode=MEMORY",
                         "BEGIN EXCLUSIVE",
                         "COMMIT"};
  std::string answer;
  const auto keep = [](void* out, int, char** values, char**) {
    *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
    return 0;
  };
  for (const char* step : steps) {
    const int rc = sqlite3_exec(m_db.get(), step, keep, &answer, nullptr);
    if (rc == SQLITE_OK) continue;
    m_state =
        (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED ? State::kInUse : State::kFailed;
    m_failure = sqlite3_errmsg(m_db.get());
    return;
  }
  // A journal mode that could not be left (WAL while another connection reads) says so by
  // answering the mode it kept.
  if (sqlite3_exec(m_db.get(), "PRAGMA journal_mode", keep, &answer, nullptr) != SQLITE_OK ||
      answer != "memory") {
    m_state = State::kInUse;
    m_failure = "journal mode " + answer;
    return;
  }
  m_identity = IdentityOf(file, false);
  m_state = State::kHeld;
}

bool IsStorageFailure(int code) {
  switch (code & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return true;
    default: return false;
  }
}

Database::Failure Database::LastFailure() const {
  if (m_db == nullptr)
    return m_createFailure.value_or(Failure{SQLITE_ERROR, "the database is not open", 0});
  const int code = sqlite3_extended_errcode(m_db.get());
  int number = sqlite3_system_errno(m_db.get());
  // The library's error number is the errno of whatever ran last; an I/O error's own is the
  // one the file kept of its failed call (a write, a sync).
  int fileErrno = 0;
  if ((code & 0xFF) == SQLITE_IOERR &&
      sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_LAST_ERRNO, &fileErrno) == SQLITE_OK &&
      fileErrno != 0)
    number = fileErrno;
  return {code, sqlite3_errmsg(m_db.get()), number};
}

namespace {

// The value read from each row of a query; none when the query fails, however far it got.
template <typename Value, typename Read>
std::optional<std::vector<Value>> Query(sqlite3* db, const CString& sql, Read read) {
  sqlite3_stmt* prepared = nullptr;
  const int rc = db == nullptr
                     ? SQLITE_MISUSE
                     : sqlite3_prepare_v2(db, UTF8MBSTR(sql).Get(), -1, &prepared, nullptr);
  const PreparedStatement stmt(prepared);
  if (rc != SQLITE_OK) return std::nullopt;
  std::vector<Value> values;
  int step;
  while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) values.push_back(read(stmt.get()));
  if (step != SQLITE_DONE) return std::nullopt;
  return values;
}

}  // namespace

std::optional<std::vector<std::string>> Database::QueryColumn(const CString& sql) {
  return Query<std::string>(m_db.get(), sql, [](sqlite3_stmt* stmt) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return std::string(text ? text : "");
  });
}

std::optional<std::vector<std::vector<unsigned char>>> Database::QueryBlobs(const CString& sql) {
  return Query<std::vector<unsigned char>>(m_db.get(), sql, [](sqlite3_stmt* stmt) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, 0));
    return std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(stmt, 0));
  });
}

Database::FailureSink::FailureSink(Database& db, Tell tell)
    : m_db(db), m_tell(std::move(tell)), m_thread(std::this_thread::get_id()) {
  if (m_db.m_sink != nullptr) std::abort();  // one at a time: a second would take the first's
  m_db.m_sink = this;
}

Database::FailureSink::~FailureSink() { m_db.m_sink = nullptr; }

void Database::NoteFailure(int rc, std::u16string_view sql) {
  ++m_refused;
  if (m_sink != nullptr) {
    if (m_sink->m_thread != std::this_thread::get_id()) std::abort();
    m_sink->m_tell(sql, LastFailure());
  }
  if (IsStorageFailure(rc) && !m_storageFailure) m_storageFailure = LastFailure();
  // SQLite rolls a transaction back by itself on some failures (out of memory, a full disk).
  // Nothing runs after that, as each later statement would commit on its own.
  if (m_inTransaction && sqlite3_get_autocommit(m_db.get()) != 0) {
    if (!m_storageFailure) m_storageFailure = LastFailure();
    m_transactionLost = true;
  }
}

int Database::ExecuteText(const CString& sql) {
  if (m_transactionLost) return m_lastErrorCode = SQLITE_ABORT;
  if (!IsOpen()) {
    m_lastErrorCode = SQLITE_ERROR;
    NoteFailure(SQLITE_ERROR, sql);
    return SQLITE_ERROR;
  }
  UTF8MBSTR utf8(sql);
  char* error = nullptr;
  int rc = sqlite3_exec(m_db.get(), utf8.Get(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    m_lastErrorCode = rc;
    NoteFailure(rc, sql);
  }
  sqlite3_free(error);
  return rc;
}

Database::Prepared& Database::PreparedFor(std::u16string_view sql) {
  std::unique_ptr<Prepared>& prepared = m_prepared[{sql.data(), sql.size()}];
  if (prepared) return *prepared;
  prepared = std::make_unique<Prepared>();
  // A template SQLite refuses to prepare goes as text, so that each row fails as it did.
  std::optional<BindingPlan> plan = PlanBinding(sql);
  if (!plan) return *prepared;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(m_db.get(), ToUtf8(plan->sql).c_str(), -1,
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  prepared->stmt.reset(stmt);  // none when SQLite refused it
  if (rc != SQLITE_OK) return *prepared;
  prepared->parameters = std::move(plan->parameters);
  prepared->texts.resize(prepared->parameters.size());
  return *prepared;
}

int Database::ExecuteTemplate(StatementTemplate statement, std::span<const FormatArg> args) {
  const std::u16string_view sql = statement.Text();
  if (m_transactionLost) return m_lastErrorCode = SQLITE_ABORT;
  if (!IsOpen()) return ExecuteText(FormatArgs(sql, args));
  Prepared& prepared = PreparedFor(sql);
  sqlite3_stmt* stmt = prepared.stmt.get();
  if (stmt == nullptr) return ExecuteText(FormatArgs(sql, args));
  for (std::size_t p = 0; p < prepared.parameters.size(); ++p) {
    const Parameter& parameter = prepared.parameters[p];
    const int index = static_cast<int>(p + 1);
    const auto own = args.subspan(parameter.firstArg, parameter.argCount);
    std::string& text = prepared.texts[p];
    bool readable = true;  // inf and nan spell no number, a lone quote ends a literal
    switch (parameter.kind) {
      case ParameterKind::kInt:
        sqlite3_bind_int64(stmt, index, std::get<std::int32_t>(own[0]));
        continue;
      case ParameterKind::kReal:
        readable = std::isfinite(std::get<double>(own[0]));
        text.clear();
        if (readable) AppendUtf8(text, FormatArgs(parameter.format, own));
        break;
      case ParameterKind::kText: {
        const std::u16string_view value = std::get<std::u16string_view>(own[0]);
        readable = LiteralValue(value.substr(0, value.find(u'\0')), text);
        break;
      }
      case ParameterKind::kLiteral:
        readable = LiteralValue(FormatArgs(parameter.format, own), text);
        break;
    }
    // A row that cannot be bound goes as its text and fails or reads as it always did.
    if (!readable) return ExecuteText(FormatArgs(sql, args));
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
  }
  // The reset reports the statement's failure as finishing it in sqlite3_exec does.
  const int rc = sqlite3_reset(stmt);
  if (rc != SQLITE_OK) {
    m_lastErrorCode = rc;
    NoteFailure(rc, FormatArgs(sql, args));
  }
  return rc;
}

int Database::ExecuteTemplateWithBlob(StatementTemplate statement, std::span<const FormatArg> args,
                                      std::span<const unsigned char> blob) {
  const CString sql = FormatArgs(statement.Text(), args);
  if (m_transactionLost) return m_lastErrorCode = SQLITE_ABORT;
  if (!IsOpen()) {
    m_lastErrorCode = SQLITE_ERROR;
    NoteFailure(SQLITE_ERROR, sql);
    return SQLITE_ERROR;
  }
  sqlite3_stmt* prepared = nullptr;
  int rc = sqlite3_prepare_v3(m_db.get(), UTF8MBSTR(sql).Get(), -1, 0, &prepared, nullptr);
  const PreparedStatement stmt(prepared);
  if (rc == SQLITE_OK) {
    sqlite3_bind_blob(stmt.get(), 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    }
    // The reset reports the statement's failure as finishing it in sqlite3_exec does.
    rc = sqlite3_reset(stmt.get());
  }
  if (rc != SQLITE_OK) {
    m_lastErrorCode = rc;
    NoteFailure(rc, sql);
  }
  return rc;
}

void Database::Rollback() noexcept {
  m_inTransaction = false;
  if (m_db != nullptr && sqlite3_get_autocommit(m_db.get()) == 0)
    sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

std::optional<Database::Transaction> Database::Transaction::Begin(Database& db) {
  if (!db.IsOpen()) {
    db.m_lastErrorCode = SQLITE_ERROR;
    return std::nullopt;
  }
  // A BEGIN refused inside another transaction leaves that one as it was.
  db.m_lastErrorCode = db.ExecuteText(u"BEGIN TRANSACTION");
  if (db.m_lastErrorCode != SQLITE_OK) return std::nullopt;
  db.m_inTransaction = true;
  return Transaction(db);
}

Database::Transaction::Transaction(Transaction&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_open(other.m_open),
      m_commitCalled(other.m_commitCalled) {}

Database::Transaction::~Transaction() {
  if (m_db != nullptr && m_open) m_db->Rollback();
}

bool Database::Transaction::Commit() {
  if (m_db == nullptr || m_commitCalled) throw std::logic_error("a transaction committed twice");
  m_commitCalled = true;
  Database& db = *m_db;
  if (!db.IsOpen()) {
    db.m_lastErrorCode = SQLITE_ERROR;
    return false;
  }
  db.m_lastErrorCode = db.ExecuteText(u"COMMIT TRANSACTION");
  if (db.m_lastErrorCode != SQLITE_OK) return false;
  db.m_inTransaction = false;
  m_open = false;
  return true;
}

}  // namespace SQLite
