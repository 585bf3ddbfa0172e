// A run from its start to its report, on tables held in memory: what it leaves on the source
// and what its report keeps, however it ends.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConvertedTarget.h"
#include "engine/Run.h"
#include "engine/Schema.h"

using namespace testing_support;

namespace {

// The tables of a version-1 database, empty but for one letter whose body column is missing
// (the letters converter counts that, and goes on); letterSubject is the letter's subject.
std::vector<MemoryTable> Version1Tables(const std::string& letterSubject, bool withLetters) {
  std::vector<MemoryTable> tables;
  for (const char* name :
       {"TBmitpall", "TBtarifdemihaver", "TBkabalot", "TBteromot", "TBhothahot", "TBtypealiot",
        "TBaliot", "TBezormap", "TBmap", "TBeroeihashboa", "TBeroeimkvoeim"})
    tables.push_back(Table(name, {}, {}));
  if (withLetters) tables.push_back(Table("TBdoc", {"כותרת"}, {Row({letterSubject})}));
  return tables;
}

// The source keeps no callback of a run once it has ended, whichever way it ended: the
// callback's captures were the run's own.
TEST(RunConversion, TheRowCallbackEndsWithTheRun) {
  const struct {
    const char* name;
    bool withLetters;
    bool stop;
  } cases[] = {
      {"reached its end", true, false},
      {"stopped", true, true},
      {"stopped by the source", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CDatabase source;
    source.Open(MakeMemorySource(Version1Tables("a letter", c.withLetters)));
    RunSettings settings;
    int rows = 0;
    settings.onSourceRow = [&rows](const SourceProgress&) { ++rows; };
    settings.shouldStop = [&c] { return c.stop; };
    const RunReport report = RunConversion(source, U(dir / "Kolvex2.dat"), settings);
    EXPECT_EQ(report.reachedEnd, c.withLetters && !c.stop);
    EXPECT_EQ(report.stopRequested, c.stop);
    EXPECT_EQ(report.stoppedBy.has_value(), !c.withLetters);
    EXPECT_EQ(rows, c.withLetters ? 1 : 0);
    EXPECT_FALSE(source.m_onRow);
  }
}

// A file that cannot be written (here full at a page limit) fails the run, and the report
// keeps what the converters counted before, as every other ending does.
TEST(RunConversion, AFileThatCannotBeWrittenKeepsTheCounts) {
  TempDir dir;
  long long schemaPages = 0;
  {
    SQLite::Database scratch;
    ASSERT_EQ(scratch.Open(U(dir / "schema.dat")), 0);
    CreateSchema(scratch);
    const std::optional<std::vector<std::string>> pages = scratch.QueryColumn(u"PRAGMA page_count");
    ASSERT_TRUE(pages && pages->size() == 1u);
    schemaPages = std::stoll(pages->front());
  }
  SQLite::Database target;
  ASSERT_EQ(target.Create(U(dir / "Kolvex2.dat")), 0);
  ASSERT_EQ(target.Execute(u"PRAGMA max_page_count=%d", static_cast<std::int32_t>(schemaPages)), 0);
  CDatabase source;
  source.Open(MakeMemorySource(Version1Tables(std::string(100000, 'x'), true)));
  const RunReport report = RunConversion(source, target, {});
  EXPECT_FALSE(report.reachedEnd);
  ASSERT_TRUE(report.targetFailure);
  EXPECT_EQ(report.targetFailure->code, SQLite::kFull);
  EXPECT_EQ(report.counters.LetterBodyErrors, 1);
  EXPECT_EQ(report.counters.FinalDbErrorCode, 0);  // no commit was tried
  EXPECT_FALSE(report.rowsRead.empty());
}

// The check reads back every table the new file holds by its name, even a name with a quote
// in it that another program made there during the run.
TEST(RunConversion, TheCheckCountsATableWhateverItsName) {
  TempDir dir;
  const std::string path = dir / "Kolvex2.dat";
  CDatabase source;
  source.Open(MakeMemorySource(Version1Tables("a letter", true)));
  RunSettings settings;
  settings.onSourceRow = [&path](const SourceProgress&) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    EXPECT_EQ(
        sqlite3_exec(db, "CREATE TABLE \"odd\"\"name\" (x); INSERT INTO \"odd\"\"name\" VALUES (1)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  const RunReport report = RunConversion(source, U(path), settings);
  ASSERT_TRUE(report.reachedEnd);
  EXPECT_FALSE(report.checkFailure) << report.checkFailure->message;
  const auto odd =
      std::find_if(report.written.begin(), report.written.end(),
                   [](const RunReport::TableRows& t) { return t.table == "odd\"name"; });
  ASSERT_NE(odd, report.written.end());
  EXPECT_EQ(odd->rows, 1);
}

}  // namespace
