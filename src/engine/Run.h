#pragma once
// One conversion run: the source read, the target written in one transaction. It shows and
// asks nothing; what happened comes back in its report.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/Ledgers.h"
#include "platform/TargetFolder.h"
#include "run/RunContext.h"
#include "run/TargetWriter.h"
#include "source/SourceDatabase.h"
#include "sqlite/Database.h"
#include "text/Text.h"

struct RunSettings {
  bool english = false;     // the interface language
  RowProgress onSourceRow;  // may stay empty
  // Asked after each source row; true ends the run there as a source error does, with its
  // transaction discarded. May stay empty.
  std::function<bool()> shouldStop;
};

struct RunReport {
  // The commit was attempted and both databases were closed. False when the target or the
  // source could not be opened, when the target could not be written, or when a source error
  // stopped the run.
  bool reachedEnd = false;
  // Why the source could not be opened.
  std::optional<CDBException> sourceOpenError;
  // A source error that stopped the run after both were open (a missing table, say); the
  // transaction was discarded.
  std::optional<CDBException> stoppedBy;
  // The source holds none of the tables of a version-1 database (told with a missing table).
  bool notVersion1 = false;
  // A stop request ended the run after both were open; the transaction was discarded.
  bool stopRequested = false;
  ErrorCounters counters;
  std::vector<Refusal> refused;  // the statements of the converters the target refused, named
  std::vector<CDatabase::TableCount> rowsRead;

  // After the commit, read back from the file: every table with its rows, and what SQLite's
  // integrity check says of it ("ok" when sound).
  struct TableRows {
    std::string table;
    long long rows = 0;
  };
  std::vector<TableRows> written;
  std::string integrity;
  // What the converters met beside what they wrote, and from it and the file, each source
  // table's rows and amounts accounted for.
  std::map<CString, TableTally> tallies;
  std::vector<Ledger> ledgers;
  // Why the check after the commit could not be made (the rows were committed).
  std::optional<SQLite::Database::Failure> checkFailure;
  // Why the target could not be opened or written, or its commit failed.
  std::optional<SQLite::Database::Failure> targetFailure;
  // The new file the run made, once made.
  std::optional<FileIdentity> created;
};

// What a run gives its writer between the schema and the commit, in one transaction: the seed
// rows, the settings document, every converter in order and the receipts' names. Throws what
// the source throws.
void ConvertAll(CDatabase& source, TargetWriter& writer, RunContext& run);

// A warning, in the interface language, for each table whose reading to its end found another
// number of rows than the source's catalog holds: counts in real files can be out of date, or
// rows were lost.
std::vector<CString> RowCountWarnings(const std::vector<CDatabase::TableCount>& counts,
                                      bool english);

// Opens the version-1 database file read-only: true when it opened and holds a table of a
// version-1 database. Otherwise report says why (sourceOpenError, or notVersion1).
bool OpenSource(CDatabase& source, const CString& sourcePath, RunReport& report);

// sourcePath: the version-1 database file; targetPath: the full path of the new file, made
// here as a new file. After a commit, the file is read back through a new connection.
RunReport RunConversion(const CString& sourcePath, const CString& targetPath,
                        const RunSettings& settings);
// The same with the source already open.
RunReport RunConversion(CDatabase& source, const CString& targetPath, const RunSettings& settings);
// The same run to its commit, with the source open and the target a new file, open; both are
// closed when it reaches its end.
RunReport RunConversion(CDatabase& source, SQLite::Database& target, const RunSettings& settings);
