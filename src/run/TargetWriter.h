#pragma once
// The statements of a run to the new database, written in the order given by a thread of
// their own, in one transaction: the converters read and prepare the next rows while SQLite
// stores the last ones.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <variant>
#include <vector>

#include "run/RunContext.h"
#include "source/SourceDatabase.h"
#include "sqlite/Database.h"
#include "text/Text.h"

class TargetWriter {
 public:
  // Writes inside transaction, which it holds until Finish hands it back: a run that does not
  // get there is rolled back once the writing thread has stopped. Each statement the target
  // refuses is kept, named with the source row being read when the statement was given.
  // Throws std::system_error when the writing thread cannot be started.
  TargetWriter(SQLite::Database::Transaction transaction, const CDatabase& source);
  // Without Finish (an exception left the converters), stops once the batch being written is
  // written: what waits is dropped with the run it belonged to.
  ~TargetWriter();
  TargetWriter(const TargetWriter&) = delete;
  TargetWriter& operator=(const TargetWriter&) = delete;

  // As SQLite::Database's statements of the same names, their results left to the refusals. A
  // statement given after Finish is a fault of the program: std::logic_error.
  template <typename... Args>
  void Execute(FormatString<std::type_identity_t<Args>...> sql, const Args&... args) {
    Give(sql, format_check::ArgList(args...), false, std::nullopt);
  }
  template <typename... Args>
  void ExecuteWithBlob(FormatString<std::type_identity_t<Args>...> sql,
                       std::span<const unsigned char> blob, const Args&... args) {
    Give(sql, format_check::ArgList(args...), false, blob);
  }
  // Runs only when the statement given just before it succeeded.
  template <typename... Args>
  void ExecuteIfLastSucceeded(FormatString<std::type_identity_t<Args>...> sql,
                              const Args&... args) {
    Give(sql, format_check::ArgList(args...), true, std::nullopt);
  }

  // What the writing came to: the statements refused, in their order, and the transaction
  // they were written in, the caller's again to commit.
  struct Finished {
    std::vector<Refusal> refused;
    SQLite::Database::Transaction transaction;
  };
  // Waits until every statement given is written. Rethrows what stopped the writing thread,
  // at this call and every later one: the transaction is then never handed back. Once
  // only: a call after one that returned throws std::logic_error.
  Finished Finish();

 private:
  // A statement as given: its template with its arguments (and bytes for its parameter), and
  // the source row being read then.
  struct Statement {
    SQLite::StatementTemplate sqlTemplate;
    std::size_t firstArg = 0;
    std::size_t argCount = 0;
    bool onlyAfterSuccess = false;
    std::optional<std::vector<unsigned char>> blob;
    // The source row: its table among the batch's source tables (none when no row was being
    // read), its number and its ID.
    std::optional<std::size_t> sourceTable;
    long long sourceRow = 0;
    SourceValue sourceKey;
  };
  // An argument kept in its batch: a number, or where its text stands in the batch's texts.
  struct TextSpan {
    std::size_t offset;
    std::size_t size;
  };
  using StoredArg = std::variant<std::int32_t, double, TextSpan>;
  struct Batch {
    std::vector<Statement> statements;
    std::vector<StoredArg> args;
    CString texts;
    std::vector<CString> sourceTables;  // each once per run of statements from the same table
    std::size_t bytes = 0;              // of its statements' blobs
  };
  enum class Closing { kNo, kWriteAll, kDrop };

  void Give(SQLite::StatementTemplate sqlTemplate, std::span<const FormatArg> args,
            bool onlyAfterSuccess, std::optional<std::span<const unsigned char>> blob);
  void Add(Statement statement);
  Batch& Filling() { return m_batches[m_handedOver % m_batches.size()]; }
  void HandOver();
  void Stop(Closing closing) noexcept;
  void WriteBatches();
  void Write(const Batch& batch);
  void Refuse(std::u16string_view sql, const SQLite::Database::Failure& failure);

  // None once Finish has handed it back.
  std::optional<SQLite::Database::Transaction> m_transaction;
  SQLite::Database& m_target;
  const CDatabase& m_source;
  std::vector<Refusal> m_refused;  // the writing thread's until it is joined

  // Every batch a run uses, made at the start and taken in turn: batch n (counted from 0) is
  // m_batches[n % size]. Those from m_taken to m_handedOver wait, the one before them is being
  // written, and the one at m_handedOver is filled by the giving thread; the count of those
  // waiting is bounded so that the ring never comes round to a batch in use.
  std::vector<Batch> m_batches;
  std::size_t m_handedOver = 0;  // written by the giving thread alone, under the mutex

  std::mutex m_mutex;                    // guards the members up to the thread
  std::condition_variable m_batchGiven;  // the writing thread waits for work
  std::condition_variable m_spaceFreed;  // the giving thread waits for room
  std::size_t m_taken = 0;
  Closing m_closing = Closing::kNo;
  std::exception_ptr m_failure;  // what stopped the writing thread

  // The writing thread's own.
  const Batch* m_currentBatch = nullptr;
  const Statement* m_current = nullptr;
  bool m_lastSucceeded = false;
  std::vector<FormatArg> m_args;

  std::thread m_thread;
};
