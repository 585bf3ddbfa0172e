#pragma once
// The statements of a run to the new database, written in the order given by a thread of
// their own: the converters read and prepare the next rows while SQLite stores the last ones.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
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
  // std::bad_alloc when the writing thread cannot be started.
  TargetWriter(SQLite::Database& target, const CDatabase& source, std::vector<Refusal>& refused);
  // Writes what was given and not yet written, as Finish does.
  ~TargetWriter();
  TargetWriter(const TargetWriter&) = delete;
  TargetWriter& operator=(const TargetWriter&) = delete;

  // As SQLite::Database's statements of the same names, their results left to the refusals.
  void Execute(const CString& sql);
  template <typename First, typename... Rest>
  void Execute(FormatString<std::type_identity_t<First>, std::type_identity_t<Rest>...> sql,
               const First& first, const Rest&... rest) {
    Give(sql.Text(), format_check::ArgList(first, rest...), false);
  }
  void ExecuteWithBlob(const CString& sql, const void* data, std::int32_t size);
  // Runs only when the statement given just before it succeeded.
  template <typename First, typename... Rest>
  void ExecuteIfLastSucceeded(
      FormatString<std::type_identity_t<First>, std::type_identity_t<Rest>...> sql,
      const First& first, const Rest&... rest) {
    Give(sql.Text(), format_check::ArgList(first, rest...), true);
  }

  // Waits until every statement given is written; the target is the caller's again.
  // Rethrows what stopped the writing thread.
  void Finish();

 private:
  // A statement as given: a template with its arguments, or a text (with bytes for its
  // parameter), and the source row being read then.
  struct Statement {
    std::u16string_view sqlTemplate;  // a compile-time constant; empty for a text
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
    std::size_t bytes = 0;  // of its statements' own texts and blobs
  };

  void Give(std::u16string_view sqlTemplate, std::span<const FormatArg> args,
            bool onlyAfterSuccess);
  void Add(Statement statement);
  void HandOver();
  void Stop();
  void WriteBatches();
  void Write(const Batch& batch);

  SQLite::Database& m_target;
  const CDatabase& m_source;
  std::vector<Refusal>& m_refused;  // the writing thread's until it is joined
  std::unique_ptr<Batch> m_filling;  // the giving thread's

  std::mutex m_mutex;  // guards the members up to the thread
  std::condition_variable m_batchGiven;  // the writing thread waits for work
  std::condition_variable m_spaceFreed;  // the giving thread waits for room
  std::deque<std::unique_ptr<Batch>> m_given;  // handed over, not yet written
  std::vector<std::unique_ptr<Batch>> m_spare;  // written, for reuse
  bool m_closing = false;
  std::exception_ptr m_failure;  // what stopped the writing thread

  // The writing thread's own.
  const Batch* m_currentBatch = nullptr;
  const Statement* m_current = nullptr;
  bool m_lastSucceeded = false;
  std::vector<FormatArg> m_args;

  std::thread m_thread;
};
