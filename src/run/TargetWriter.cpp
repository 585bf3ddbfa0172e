#include "run/TargetWriter.h"

#include <stdexcept>
#include <utility>

namespace {

// Statements gather in batches, so that the threads meet once per batch and not per row; a
// few batches wait at most, which keeps the memory of a run flat. A giving thread that finds
// the most waiting sleeps until half of them are written, so that neither thread is woken for
// every batch.
constexpr std::size_t kBatchStatements = 256;
constexpr std::size_t kBatchBytes = std::size_t{64} * 1024;
constexpr std::size_t kMostGiven = 8;
constexpr std::size_t kWakeGiver = kMostGiven / 2;
// The batches a run needs: the waiting ones, one being written and one being filled.
constexpr std::size_t kBatches = kMostGiven + 2;

// The table a statement writes to: the name after INSERT INTO, REPLACE INTO or UPDATE, the
// keywords in any letter case.
CString TargetTableOf(std::u16string_view sql) {
  std::size_t pos = 0;
  auto word = [&] {
    while (pos < sql.size() && IsCSpace(sql[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < sql.size() && !IsCSpace(sql[pos]) && sql[pos] != u'(') ++pos;
    return sql.substr(start, pos - start);
  };
  auto is = [](std::u16string_view w, std::u16string_view keyword) {
    if (w.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < w.size(); ++i)
      if ((w[i] >= u'a' && w[i] <= u'z' ? w[i] - 32 : w[i]) != keyword[i]) return false;
    return true;
  };
  const std::u16string_view verb = word();
  if (is(verb, u"UPDATE")) return CString(word());
  if ((is(verb, u"INSERT") || is(verb, u"REPLACE")) && is(word(), u"INTO")) return CString(word());
  return CString();
}

}  // namespace

TargetWriter::TargetWriter(SQLite::Database::Transaction transaction, const CDatabase& source)
    : m_transaction(std::move(transaction)),
      m_target(m_transaction->Connection()),
      m_source(source),
      m_batches(kBatches) {
  m_thread = std::thread(&TargetWriter::WriteBatches, this);
}

// The thread stops before the transaction, a member, is rolled back.
TargetWriter::~TargetWriter() { Stop(Closing::kDrop); }

void TargetWriter::Give(SQLite::StatementTemplate sqlTemplate, std::span<const FormatArg> args,
                        bool onlyAfterSuccess, std::optional<std::span<const unsigned char>> blob) {
  // Finish stops the writing thread, whether it hands the transaction back or throws.
  if (!m_thread.joinable()) throw std::logic_error("a statement given to a finished writer");
  Batch& batch = Filling();
  Statement statement{.sqlTemplate = sqlTemplate,
                      .firstArg = batch.args.size(),
                      .argCount = args.size(),
                      .onlyAfterSuccess = onlyAfterSuccess};
  if (blob) statement.blob.emplace(blob->begin(), blob->end());
  for (const FormatArg& arg : args) {
    if (const auto* text = std::get_if<std::u16string_view>(&arg)) {
      batch.args.push_back(TextSpan{batch.texts.size(), text->size()});
      batch.texts += *text;
    } else if (const auto* number = std::get_if<std::int32_t>(&arg)) {
      batch.args.push_back(*number);
    } else {
      batch.args.push_back(std::get<double>(arg));
    }
  }
  Add(std::move(statement));
}

// A statement joins its batch whole or not at all: arguments kept before a failure to keep the
// next are never read.
void TargetWriter::Add(Statement statement) {
  Batch& batch = Filling();
  if (const std::optional<CDatabase::RowPlace> place = m_source.CurrentRow()) {
    std::vector<CString>& tables = batch.sourceTables;
    if (tables.empty() || tables.back() != *place->table) tables.push_back(*place->table);
    statement.sourceTable = tables.size() - 1;
    statement.sourceRow = place->row;
    if (place->key) statement.sourceKey = *place->key;
  }
  const std::size_t bytes = statement.blob ? statement.blob->size() : 0;
  batch.statements.push_back(std::move(statement));
  batch.bytes += bytes;
  if (batch.statements.size() >= kBatchStatements ||
      batch.texts.size() * sizeof(char16_t) + batch.bytes >= kBatchBytes)
    HandOver();
}

// Hands the filling batch to the writing thread, waiting while enough are waiting already, and
// starts filling the next.
void TargetWriter::HandOver() {
  {
    std::unique_lock lock(m_mutex);
    if (m_handedOver - m_taken >= kMostGiven)
      m_spaceFreed.wait(lock, [this] { return m_handedOver - m_taken <= kWakeGiver || m_failure; });
    if (m_failure) std::rethrow_exception(m_failure);
    ++m_handedOver;
  }
  m_batchGiven.notify_one();
  // Emptied here rather than by the writing thread, so that memory goes back to the thread
  // that took it.
  Batch& next = Filling();
  next.statements.clear();
  next.args.clear();
  next.texts.clear();
  next.sourceTables.clear();
  next.bytes = 0;
}

// Allocates nothing, for the destructor; the thread is joined only while joinable and never
// from itself, so the joining cannot fail.
void TargetWriter::Stop(Closing closing) noexcept {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    m_closing = closing;
  }
  m_batchGiven.notify_one();
  m_thread.join();
}

TargetWriter::Finished TargetWriter::Finish() {
  if (!m_transaction) throw std::logic_error("a writer finished twice");
  // The thread is stopped whatever the last hand-over meets: the writer takes nothing after.
  try {
    if (m_thread.joinable() && !Filling().statements.empty()) HandOver();
  } catch (...) {
    Stop(Closing::kDrop);
    throw;
  }
  Stop(Closing::kWriteAll);
  if (m_failure) std::rethrow_exception(m_failure);
  Finished finished{std::move(m_refused), std::move(*m_transaction)};
  m_transaction.reset();
  return finished;
}

void TargetWriter::WriteBatches() {
  try {
    // The failures of this thread's statements, named with the statement being written.
    const SQLite::Database::FailureSink sink(
        m_target, [this](std::u16string_view sql, const SQLite::Database::Failure& failure) {
          Refuse(sql, failure);
        });
    for (;;) {
      const Batch* batch = nullptr;
      {
        std::unique_lock lock(m_mutex);
        m_batchGiven.wait(lock,
                          [this] { return m_taken < m_handedOver || m_closing != Closing::kNo; });
        if (m_closing == Closing::kDrop || m_taken == m_handedOver) return;
        batch = &m_batches[m_taken++ % m_batches.size()];
      }
      Write(*batch);
      bool wake = false;
      {
        std::lock_guard lock(m_mutex);
        wake = m_handedOver - m_taken == kWakeGiver;
      }
      if (wake) m_spaceFreed.notify_one();
    }
  } catch (...) {
    {
      std::lock_guard lock(m_mutex);
      m_failure = std::current_exception();
    }
    m_spaceFreed.notify_one();
  }
}

void TargetWriter::Refuse(std::u16string_view sql, const SQLite::Database::Failure& failure) {
  // A file that could not be written fails the run, and what its statements meet from then on
  // ("no such table" after a table could not be made) follows from that, not from a record.
  if (m_target.StorageFailed() || SQLite::IsStorageFailure(failure.code)) return;
  std::optional<CDatabase::RowPosition> source;
  if (m_current->sourceTable)
    source = {m_currentBatch->sourceTables[*m_current->sourceTable], m_current->sourceRow,
              m_current->sourceKey};
  Refusal& refusal = m_refused.emplace_back(Refusal{source,
                                                    TargetTableOf(sql),
                                                    failure.code,
                                                    failure.message,
                                                    {},
                                                    CString(m_current->sqlTemplate.Text())});
  for (const FormatArg& arg : m_args) {  // the statement's own, as Write took them
    if (const auto* text = std::get_if<std::u16string_view>(&arg))
      refusal.values.emplace_back(CString(*text));
    else if (const auto* number = std::get_if<std::int32_t>(&arg))
      refusal.values.emplace_back(*number);
    else
      refusal.values.emplace_back(std::get<double>(arg));
  }
  Classify(refusal);
}

void TargetWriter::Write(const Batch& batch) {
  m_currentBatch = &batch;
  for (const Statement& statement : batch.statements) {
    m_current = &statement;
    if (statement.onlyAfterSuccess && !m_lastSucceeded) continue;
    m_args.clear();
    for (std::size_t i = 0; i < statement.argCount; ++i) {
      const StoredArg& arg = batch.args[statement.firstArg + i];
      if (const auto* text = std::get_if<TextSpan>(&arg))
        m_args.emplace_back(std::u16string_view(batch.texts).substr(text->offset, text->size));
      else if (const auto* number = std::get_if<std::int32_t>(&arg))
        m_args.emplace_back(*number);
      else
        m_args.emplace_back(std::get<double>(arg));
    }
    const int result = statement.blob ? m_target.ExecuteTemplateWithBlob(statement.sqlTemplate,
                                                                         m_args, *statement.blob)
                                      : m_target.ExecuteTemplate(statement.sqlTemplate, m_args);
    m_lastSucceeded = result == SQLite::kOk;
  }
}
