#include "run/TargetWriter.h"

#include <new>
#include <system_error>
#include <utility>

namespace {

// Statements gather in batches, so that the threads meet once per batch and not per row; a
// few batches wait at most, which keeps the memory of a run flat. A giving thread that finds
// the most waiting sleeps until half of them are written, so that neither thread is woken for
// every batch.
constexpr std::size_t kBatchStatements = 256;
constexpr std::size_t kBatchBytes = 64 * 1024;
constexpr std::size_t kMostGiven = 8;
constexpr std::size_t kWakeGiver = kMostGiven / 2;

// The table a statement writes to: the name after INSERT INTO, REPLACE INTO or UPDATE, the
// keywords in any letter case.
CString TargetTableOf(const CString& sql) {
  std::size_t pos = 0;
  auto word = [&] {
    while (pos < sql.size() && IsCSpace(sql[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < sql.size() && !IsCSpace(sql[pos]) && sql[pos] != u'(') ++pos;
    return std::u16string_view(sql).substr(start, pos - start);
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

TargetWriter::TargetWriter(SQLite::Database& target, const CDatabase& source,
                           std::vector<Refusal>& refused)
    : m_target(target),
      m_source(source),
      m_refused(refused),
      m_filling(std::make_unique<Batch>()) {
  // Every batch a run needs, made now: one filling, the waiting ones, one being written and
  // one handed back as the next is taken.
  for (std::size_t i = 0; i < kMostGiven + 1; ++i) m_spare.push_back(std::make_unique<Batch>());
  m_target.onFailure = [this](const CString& sql, const SQLite::Database::Failure& failure) {
    std::optional<CDatabase::RowPosition> origin;
    if (m_current->sourceTable)
      origin = {m_currentBatch->sourceTables[*m_current->sourceTable], m_current->sourceRow,
                m_current->sourceKey};
    Refusal& refusal =
        m_refused.emplace_back(Refusal{origin, TargetTableOf(sql), failure.code, failure.message, {}});
    for (std::size_t i = 0; i < m_current->argCount; ++i) {
      const StoredArg& arg = m_currentBatch->args[m_current->firstArg + i];
      if (const auto* span = std::get_if<TextSpan>(&arg))
        refusal.values.emplace_back(m_currentBatch->texts.substr(span->offset, span->size));
      else if (const auto* number = std::get_if<std::int32_t>(&arg))
        refusal.values.emplace_back(*number);
      else
        refusal.values.emplace_back(std::get<double>(arg));
    }
  };
  try {
    m_thread = std::thread(&TargetWriter::WriteBatches, this);
  } catch (const std::system_error&) {
    m_target.onFailure = nullptr;
    throw std::bad_alloc();  // the system had no memory or no thread left for it
  }
}

TargetWriter::~TargetWriter() { Stop(); }

void TargetWriter::Execute(const CString& sql) { Add({.text = sql}); }

void TargetWriter::ExecuteWithBlob(const CString& sql, const void* data, std::int32_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  Add({.text = sql, .blob = std::vector<unsigned char>(bytes, bytes + size)});
}

void TargetWriter::Give(std::u16string_view sqlTemplate, std::span<const FormatArg> args,
                        bool onlyAfterSuccess) {
  Batch& batch = *m_filling;
  Statement statement{.sqlTemplate = sqlTemplate,
                      .firstArg = batch.args.size(),
                      .argCount = args.size(),
                      .onlyAfterSuccess = onlyAfterSuccess};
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
  if (const std::optional<CDatabase::RowPlace> place = m_source.CurrentRow()) {
    std::vector<CString>& tables = m_filling->sourceTables;
    if (tables.empty() || tables.back() != *place->table) tables.push_back(*place->table);
    statement.sourceTable = tables.size() - 1;
    statement.sourceRow = place->row;
    if (place->key) statement.sourceKey = *place->key;
  }
  const std::size_t bytes = statement.text.size() * sizeof(char16_t) +
                            (statement.blob ? statement.blob->size() : 0);
  m_filling->statements.push_back(std::move(statement));
  m_filling->bytes += bytes;
  HandOver();
}

// Hands the filling batch to the writing thread once it is full, waiting while enough are
// waiting already.
void TargetWriter::HandOver() {
  const std::size_t bytes = m_filling->texts.size() * sizeof(char16_t) + m_filling->bytes;
  if (m_filling->statements.size() < kBatchStatements && bytes < kBatchBytes) return;
  {
    std::unique_lock lock(m_mutex);
    if (m_given.size() >= kMostGiven)
      m_spaceFreed.wait(lock, [this] { return m_given.size() <= kWakeGiver || m_failure; });
    if (m_failure) std::rethrow_exception(m_failure);
    m_given.push_back(std::exchange(m_filling, std::move(m_spare.back())));
    m_spare.pop_back();
  }
  m_batchGiven.notify_one();
  // Emptied here rather than by the writing thread, so that memory goes back to the thread
  // that took it.
  m_filling->statements.clear();
  m_filling->args.clear();
  m_filling->texts.clear();
  m_filling->sourceTables.clear();
  m_filling->bytes = 0;
}

void TargetWriter::Stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard lock(m_mutex);
    if (!m_filling->statements.empty()) m_given.push_back(std::move(m_filling));
    m_closing = true;
  }
  m_batchGiven.notify_one();
  m_thread.join();
  m_target.onFailure = nullptr;
}

void TargetWriter::Finish() {
  Stop();
  if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void TargetWriter::WriteBatches() {
  try {
    for (;;) {
      std::unique_ptr<Batch> batch;
      {
        std::unique_lock lock(m_mutex);
        m_batchGiven.wait(lock, [this] { return !m_given.empty() || m_closing; });
        if (m_given.empty()) return;
        batch = std::move(m_given.front());
        m_given.pop_front();
      }
      Write(*batch);
      bool wake = false;
      {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(batch));
        wake = m_given.size() == kWakeGiver;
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

void TargetWriter::Write(const Batch& batch) {
  m_currentBatch = &batch;
  for (const Statement& statement : batch.statements) {
    m_current = &statement;
    if (statement.onlyAfterSuccess && !m_lastSucceeded) continue;
    int result = SQLite::kOk;
    if (statement.blob) {
      result = m_target.ExecuteWithBlob(statement.text, statement.blob->data(),
                                        static_cast<std::int32_t>(statement.blob->size()));
    } else if (statement.sqlTemplate.empty()) {
      result = m_target.Execute(statement.text);
    } else {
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
      result = m_target.ExecuteTemplate(statement.sqlTemplate, m_args);
    }
    m_lastSucceeded = result == SQLite::kOk;
  }
}
