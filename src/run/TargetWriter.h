#pragma once
// The statements of a run to the new database, written in the order given by a thread of
// their own: the converters read and prepare the next rows while SQLite stores the last ones.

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
  // Writes to target, and adds each statement it refuses to refused, named with the source row
  // being read when the statement was given: nothing else may use either until Finish. Throws
  // std::system_error when the writing thread cannot be started.
  TargetWriter(SQLite::Database& target, const CDatabase& source, std::vector<Refusal>& refused);
  // Without Finish (an exception left the converters), stops once the batch being written is
  // written: what waits is dropped with the run it belonged to.
  ~TargetWriter();
  TargetWriter(const TargetWriter&) = delete;
  TargetWriter& operator=(const TargetWriter&) = delete;

  // As SQLite::Database's statements of the same names, their results left to the refusals.
  void Execute(const CString& sql);
  template <typename First, typename... Rest>
  void Execute(FormatString<std::type_identity_t<First>, std::type_identity_t<Rest>...> sql,
               const First& first, const Rest&... rest) {
    Give(sql, format_check::ArgList(first, rest...), false);
  }
  void ExecuteWithBlob(const CString& sql, const void* data, std::int32_t size);
  // Runs only when the statement given just before it succeeded.
  template <typename First, typename... Rest>
  void ExecuteIfLastSucceeded(
      FormatString<std::type_identity_t<First>, std::type_identity_t<Rest>...> sql,
      const First& first, const Rest&... rest) {
    Give(sql, format_check::ArgList(first, rest...), true);
  }

  // Waits until every statement given is written; the target is the caller's again.
  // Rethrows what stopped the writing thread.
  void Finish();

 private:
  // A statement as given: a template with its arguments, or a text (with bytes for its
  // parameter), and the source row being read then.
  struct Statement {
    std::optional<SQLite::StatementTemplate> sqlTemplate;  // none for a text
    std::size_t firstArg = 0;
    std::size_t argCount = 0;
    bool onlyAfterSuccess = false;
    CString text;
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
    std::size_t bytes = 0;              // of its statements' own texts and blobs
  };
  enum class Closing { kNo, kWriteAll, kDrop };

  void Give(SQLite::StatementTemplate sqlTemplate, std::span<const FormatArg> args,
            bool onlyAfterSuccess);
  void Add(Statement statement);
  Batch& Filling() { return m_batches[m_handedOver % m_batches.size()]; }
  void HandOver();
  void Stop(Closing closing) noexcept;
  void WriteBatches();
  void Write(const Batch& batch);
  void Refuse(std::u16string_view sql, const SQLite::Database::Failure& failure);

  SQLite::Database& m_target;
  const CDatabase& m_source;
  std::vector<Refusal>& m_refused;  // the writing thread's until it is joined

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
