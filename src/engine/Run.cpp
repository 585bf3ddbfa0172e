// The conversion run.

#include "engine/Run.h"

#include <new>
#include <string>

#include "access/AccessFile.h"
#include "converters/Converters.h"
#include "converters/SourceReading.h"
#include "engine/Messages.h"
#include "engine/Parts.h"
#include "engine/Schema.h"
#include "run/TargetWriter.h"

namespace {

const char16_t kSettingsDocument[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Kolvex2Settings>"
    u"<FeesRemind Type=\"Boolean\">True</FeesRemind>"
    u"</Kolvex2Settings>";

// Whether the source holds any of the tables of a version-1 database, letter case ignored as
// Access ignores it. A catalog that cannot be listed is not told as foreign.
bool HasVersion1Table(CDatabase& source) {
  try {
    for (const SourceTable* table : kSourceTables)
      if (source.Backend().HasTable(table->name)) return true;
  } catch (const CDBException&) {
    return true;
  }
  return false;
}

// The sum of the catalog's counts of the tables a run reads, those it knows.
long long CatalogRowsOfRun(CDatabase& source) {
  long long rows = 0;
  for (const SourceTable* table : kSourceTables)
    rows += source.Backend().CatalogRows(table->name).value_or(0);
  return rows;
}

// Thrown at a source row when the run is asked to stop; nothing on the way catches it.
struct StopRequested {};

}  // namespace

void ConvertAll(CDatabase& source, TargetWriter& writer, RunContext& run) {
  for (const FormatString<>& statement : kSeedStatements) writer.Execute(statement);
  writer.Execute(u"INSERT INTO settings (name, value) VALUES('Kolvex2Settings', '%s')",
                 EscapeQuotes(kSettingsDocument));

  // In an order that lets later converters link to rows of earlier ones.
  for (Converter convert : kConverterOrder) convert(source, writer, run);

  // Receipts take the names of their members: one lookup of the member for all five names, no
  // member giving five NULLs.
  writer.Execute(
      u"update receipts set (lname, mname, fname, prefix, suffix)=(select lname, mname, fname, "
      u"prefix, suffix from members where members.id=member_id)");
}

namespace {

// A name read from the file, as SQL quotes a name: whatever it holds stays one name.
CString QuotedName(const std::string& name) {
  CString quoted = u"\"";
  for (const char16_t c : FromUtf8(name)) {
    quoted += c;
    if (c == u'"') quoted += u'"';
  }
  return quoted + u'"';
}

// The rows of one query of the check; one that fails is a check that could not be made.
std::vector<std::string> CheckQuery(SQLite::Database& target, const CString& sql,
                                    RunReport& report) {
  std::optional<std::vector<std::string>> rows = target.QueryColumn(sql);
  if (!rows && !report.checkFailure) report.checkFailure = target.LastFailure();
  return std::move(rows).value_or(std::vector<std::string>());
}

// What arrived, read back from the closed file through a connection of its own: every table
// with its rows, and SQLite's integrity check.
void CheckFromDisk(const CString& path, RunReport& report, bool english) {
  SQLite::Database target;
  if (target.OpenReadOnly(path) != 0) {
    report.checkFailure = target.LastFailure();
    return;
  }
  if (IdentityOf(ToUtf8(path), false) != report.created) {
    report.checkFailure =
        SQLite::Database::Failure{SQLite::kCantOpen, "the new file was moved or replaced", 0};
    return;
  }
  try {
    for (const std::string& table : CheckQuery(
             target,
             u"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
             u"ORDER BY rowid",
             report)) {
      const std::vector<std::string> rows =
          CheckQuery(target, u"SELECT count(*) FROM " + QuotedName(table), report);
      report.written.push_back({table, rows.empty() ? 0 : std::stoll(rows.front())});
    }
    for (const std::string& line : CheckQuery(target, u"PRAGMA integrity_check", report))
      report.integrity += (report.integrity.empty() ? "" : "\n") + line;
    // The check answers at least one line; none means it could not be made.
    if (report.integrity.empty()) report.checkFailure = target.LastFailure();
    if (std::optional<std::vector<Ledger>> ledgers =
            ComputeLedgers(target, report.rowsRead, report.tallies, report.refused, english))
      report.ledgers = std::move(*ledgers);
    else if (!report.checkFailure)
      report.checkFailure = target.LastFailure();
  } catch (const std::bad_alloc&) {
    report.checkFailure = SQLite::Database::Failure{SQLite::kNoMem, "out of memory", 0};
  }
  if (report.checkFailure) {
    report.written.clear();
    report.integrity.clear();
    report.ledgers.clear();
  }
}

}  // namespace

bool OpenSource(CDatabase& source, const CString& sourcePath, RunReport& report) {
  try {
    source.Open(OpenAccessFile(sourcePath));
  } catch (const CDBException& e) {
    report.sourceOpenError = e;
    return false;
  }
  report.notVersion1 = !HasVersion1Table(source);
  return !report.notVersion1;
}

RunReport RunConversion(const CString& sourcePath, const CString& targetPath,
                        const RunSettings& settings) {
  CDatabase source;
  RunReport report;
  if (!OpenSource(source, sourcePath, report) && !report.notVersion1) return report;
  return RunConversion(source, targetPath, settings);
}

RunReport RunConversion(CDatabase& source, const CString& targetPath, const RunSettings& settings) {
  RunReport report;
  // What was made is the run's to remove, even when it could not be opened: a failed run
  // leaves nothing of it.
  SQLite::Database target;
  const int created = target.Create(targetPath);
  report.created = target.Made();
  if (created != 0) {
    report.targetFailure = target.LastFailure();
    return report;
  }
  RunReport run = RunConversion(source, target, settings);
  run.created = report.created;
  if (run.reachedEnd && run.counters.FinalDbErrorCode == 0)
    CheckFromDisk(targetPath, run, settings.english);
  return run;
}

namespace {

// The row callback of a run, which captures the run's locals: it goes with them.
class RowCallback {
 public:
  RowCallback(CDatabase& source, decltype(CDatabase::m_onRow) onRow) : m_source(source) {
    m_source.m_onRow = std::move(onRow);
  }
  ~RowCallback() { m_source.m_onRow = nullptr; }
  RowCallback(const RowCallback&) = delete;
  RowCallback& operator=(const RowCallback&) = delete;

 private:
  CDatabase& m_source;
};

// The schema, then every statement in one transaction, committed unless the file could not be
// written. Every refusal from the transaction's start to the fix-up is named, with the source
// row being read. Throws what the source throws.
void WriteTarget(CDatabase& source, SQLite::Database& target, RunContext& run, RunReport& report) {
  // Each table is committed as it is created.
  CreateSchema(target);

  std::optional<SQLite::Database::Transaction> transaction =
      SQLite::Database::Transaction::Begin(target);
  if (!transaction) {
    report.targetFailure = target.LastFailure();
    return;
  }
  TargetWriter writer(std::move(*transaction), source);
  ConvertAll(source, writer, run);
  TargetWriter::Finished written = writer.Finish();
  report.refused = std::move(written.refused);

  // A file that could not be written (a full disk, say) has lost rows, or even its tables:
  // that is a failed run, never a success with a note.
  if (target.StorageFailed()) {
    report.targetFailure = target.StorageFailure();
    return;
  }

  // The commit's code is the first number of the report. One that failed left its transaction
  // open, which is rolled back: what the file holds is what it held before.
  written.transaction.Commit();
  run.counters.FinalDbErrorCode = target.LastErrorCode();
  if (run.counters.FinalDbErrorCode != 0) report.targetFailure = target.LastFailure();
  report.reachedEnd = true;
}

}  // namespace

RunReport RunConversion(CDatabase& source, SQLite::Database& target, const RunSettings& settings) {
  // A new context for every run: fresh counters.
  RunContext run{.english = settings.english};
  RunReport report;
  const long long runCatalogRows = CatalogRowsOfRun(source);
  long long runRowsRead = 0;
  const RowCallback onRow(
      source, [&settings, runCatalogRows, &runRowsRead](const CString& table, long long rowsRead,
                                                        std::optional<long long> catalogRows) {
        // A table read twice, or holding more rows than its count, adds no more than its count.
        if (catalogRows && rowsRead <= *catalogRows) ++runRowsRead;
        if (settings.onSourceRow)
          settings.onSourceRow({table, rowsRead, catalogRows, runRowsRead, runCatalogRows});
        if (settings.shouldStop && settings.shouldStop()) throw StopRequested{};
      });
  // A run that does not end in its commit throws its file away, so its transaction needs no
  // journal on disk; none is left beside the file for a later opening to replay.
  target.Execute(u"PRAGMA journal_mode=MEMORY");

  try {
    WriteTarget(source, target, run, report);
  } catch (const CDBException& e) {
    report.stoppedBy = e;
    if (e.m_nRetCode == CDBException::kMissingTable) report.notVersion1 = !HasVersion1Table(source);
  } catch (const StopRequested&) {
    report.stopRequested = true;
  }

  report.counters = run.counters;
  report.rowsRead = source.RowsRead();
  if (report.reachedEnd) {
    report.tallies = std::move(run.tallies);
    source.Close();
    target.Close();
  }
  return report;
}

std::vector<CString> RowCountWarnings(const std::vector<CDatabase::TableCount>& counts,
                                      bool english) {
  std::vector<CString> warnings;
  for (const CDatabase::TableCount& count : counts) {
    if (!count.catalogRows || !count.rowsFound || *count.catalogRows == *count.rowsFound) continue;
    warnings.push_back(Format(kMsgCatalogRowCount.Get(english), PartName(count.table, english),
                              Isolate(count.table, Embedded::kLeftToRight, english),
                              FromUtf8(std::to_string(*count.catalogRows)),
                              FromUtf8(std::to_string(*count.rowsFound))));
  }
  return warnings;
}
