// The conversion run.

#include "engine/Run.h"

#include "engine/Converters.h"
#include "engine/Schema.h"
#include "engine/SourceReading.h"

namespace {

const char16_t kSettingsDocument[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Kolvex2Settings>"
    u"<FeesRemind Type=\"Boolean\">True</FeesRemind>"
    u"</Kolvex2Settings>";

// The buffer the source's error message is taken into holds 512 characters, terminator included.
constexpr std::size_t kErrorMessageLength = 511;

}  // namespace

long long ConvertAll(CDatabase& source, SQLite::Database& target, RunContext& run) {
  // 5. The tables, each committed as it is created.
  CreateSchema(target);

  // 6-8. One transaction for the seed rows, the settings document and every converted row.
  target.BeginTransaction();
  const long long refusedBefore = target.RefusedStatements();
  for (const char16_t* statement : kSeedStatements) target.Execute(statement);
  target.Execute(Format(u"INSERT INTO settings (name, value) VALUES('Kolvex2Settings', '%s')",
                        {EscapeQuotes(kSettingsDocument)}));

  // 9. The converters, in an order that lets later ones link to rows of earlier ones.
  for (Converter convert : kConverterOrder) convert(source, target, run);

  // 10. Receipts take the names of their members.
  target.Execute(
      u"update receipts set lname=(select lname from members where members.id=member_id), "
      u"mname=(select mname from members where members.id=member_id), fname=(select fname from "
      u"members where members.id=member_id), prefix=(select prefix from members where "
      u"members.id=member_id), suffix=(select suffix from members where members.id=member_id)");
  return target.RefusedStatements() - refusedBefore;
}

RunReport RunConversion(const CString& sourcePath, const CString& targetPath,
                        const RunSettings& settings) {
  // 1. Fresh counters: a new context for every run.
  RunContext run{settings.english, ErrorCounters{}, settings.onSourceRow};
  RunReport report;

  // 2. The target, created when absent.
  SQLite::Database target;
  if (target.Open(targetPath) != 0) return report;

  // 3-4. The source, read-only.
  CDatabase source;
  try {
    source.Open(sourcePath);
  } catch (const CDBException& e) {
    report.sourceOpenError = e.GetErrorMessage().substr(0, kErrorMessageLength);
    return report;
  }
  if (!source.IsOpen()) return report;
  source.m_onRow = run.onSourceRow;

  try {
    report.refusedStatements = ConvertAll(source, target, run);

    // A file that could not be written (a full disk, say) has lost rows, or even its tables:
    // that is a failed run, never a success with a note.
    if (target.StorageFailed()) {
      report.rowsRead = source.RowsRead();
      return report;
    }

    // 11. The commit; its code is the first number of the report.
    target.CommitTransaction();
    run.counters.FinalDbErrorCode = target.LastErrorCode();
  } catch (const CDBException& e) {
    // Closing both databases on the way out discards the open transaction.
    report.stoppedBy = e;
    report.counters = run.counters;
    report.rowsRead = source.RowsRead();
    return report;
  }

  // 12. Both closed.
  report.reachedEnd = true;
  report.counters = run.counters;
  report.rowsRead = source.RowsRead();
  source.Close();
  target.Close();
  return report;
}
