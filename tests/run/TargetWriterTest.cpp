// The writer thread: statements run in the order given, each refusal named with the source row
// that was being read when its statement was given, however far the reading has run ahead.

#include "run/TargetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConvertedTarget.h"
#include "TestSupport.h"
#include "converters/SourceReading.h"

using namespace testing_support;

namespace {

// The target, with a hook that each template statement passes on the writing thread first.
class HookedTarget : public SQLite::Database {
 public:
  int ExecuteTemplate(SQLite::StatementTemplate sql, std::span<const FormatArg> args) override {
    if (hook) hook(args);
    return Database::ExecuteTemplate(sql, args);
  }
  std::function<void(std::span<const FormatArg> args)> hook;
};

class TargetWriterTest : public ::testing::Test {
 protected:
  TargetWriterTest() {
    EXPECT_EQ(m_target.Open(U(m_path)), 0);
    EXPECT_EQ(m_target.Execute(u"create table t (id integer PRIMARY KEY, v text)"), 0);
    EXPECT_EQ(m_target.Execute(u"create table link (id integer PRIMARY KEY)"), 0);
  }

  // A transaction for a writer to hold.
  SQLite::Database::Transaction Begin() {
    std::optional<SQLite::Database::Transaction> transaction =
        SQLite::Database::Transaction::Begin(m_target);
    if (!transaction) throw std::runtime_error(m_target.LastFailure().message);
    return std::move(*transaction);
  }

  // Waits for the writer, keeps its refusals and commits what it wrote.
  void FinishAndCommit(TargetWriter& writer) {
    TargetWriter::Finished written = writer.Finish();
    m_refused = std::move(written.refused);
    EXPECT_TRUE(written.transaction.Commit());
  }

  Rows Query(const std::string& sql) {
    m_target.Close();
    return QueryRows(m_path, sql);
  }

  TempDir m_dir;
  std::string m_path = m_dir / "target.db";
  HookedTarget m_target;
  CDatabase m_source;
  std::vector<Refusal> m_refused;
};

// Source rows whose IDs repeat at rows 5, 300 and 1999: the second and third lie batches
// behind the reading by the time they run, one text is longer than a batch holds. At row 300
// a second table, without an ID column, is read inside the loop (as the seats read their
// cells), and a statement made from its second row is refused too.
TEST_F(TargetWriterTest, RefusalsNameTheRowsTheirStatementsWereMadeFrom) {
  const std::vector<long long> repeated = {5, 300, 1999};
  std::vector<SourceRow> rows;
  std::size_t textWritten = 0;
  for (long long row = 1; row <= 2000; ++row) {
    const bool repeats = std::find(repeated.begin(), repeated.end(), row) != repeated.end();
    const std::string id = std::to_string(repeats ? 1 : row);
    const std::string text = row == 1000 ? std::string(70000, 'x') : "row " + std::to_string(row);
    if (!repeats) textWritten += text.size();
    rows.push_back(Row({id, text}));
  }
  m_source.Open(MakeMemorySource({Table("TBsource", {"ID", "text"}, std::move(rows)),
                                  Table("TBinner", {"number"}, {Row({"7"}), Row({"8"})})}));

  TargetWriter writer(Begin(), m_source);
  CRecordset recordset(&m_source);
  recordset.Open(u"SELECT * FROM TBsource");
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString id;
  CString text;
  for (long long row = 1; !recordset.IsEOF(); ++row) {
    ReadField(recordset, u"ID", id);
    ReadField(recordset, u"text", text);
    if (row == 300) {
      CRecordset inner(&m_source);
      inner.Open(u"SELECT * FROM TBinner");
      inner.MoveNext();
      writer.Execute(u"INSERT INTO t (id) VALUES(%d)", 1);
    }
    writer.Execute(u"INSERT INTO t (id, v) VALUES(%d, '%s')", std::stoi(U8(id)), text);
    recordset.MoveNext();
  }
  recordset.Close();
  writer.Execute(u"INSERT INTO t (id) VALUES(1)");  // made from no row
  FinishAndCommit(writer);

  const struct {
    const char* table;
    long long row;
    std::optional<CString> key;
  } expected[] = {
      {"TBsource", 5, u"1"},
      {"TBinner", 2, std::nullopt},
      {"TBsource", 300, u"1"},
      {"TBsource", 1999, u"1"},
  };
  ASSERT_EQ(m_refused.size(), std::size(expected) + 1);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_TRUE(m_refused[i].source.has_value());
    EXPECT_EQ(U8(m_refused[i].source->table), expected[i].table);
    EXPECT_EQ(m_refused[i].source->row, expected[i].row);
    EXPECT_EQ(m_refused[i].source->key, expected[i].key);
    EXPECT_EQ(U8(m_refused[i].targetTable), "t");
    EXPECT_EQ(m_refused[i].code, SQLite::kConstraintPrimaryKey);
  }
  EXPECT_FALSE(m_refused.back().source.has_value());
  EXPECT_EQ(m_target.RefusedStatements(), 5);
  EXPECT_EQ(Query("SELECT count(*), sum(length(v)), max(id) FROM t"),
            (Rows{{Cell("1997"), Cell(std::to_string(textWritten)), Cell("2000")}}));
}

// A statement given to run only after a success runs after a statement that succeeded, and
// after nothing else: a refused one, a skipped one, or none at all.
TEST_F(TargetWriterTest, ALinkRunsOnlyAfterTheStatementBeforeItSucceeded) {
  TargetWriter writer(Begin(), m_source);
  writer.ExecuteIfLastSucceeded(u"INSERT INTO link (id) VALUES(%d)", 1);  // nothing before
  writer.Execute(u"INSERT INTO t (id) VALUES(%d)", 10);
  writer.ExecuteIfLastSucceeded(u"INSERT INTO link (id) VALUES(%d)", 2);  // after a success
  writer.Execute(u"INSERT INTO t (id) VALUES(%d)", 10);
  writer.ExecuteIfLastSucceeded(u"INSERT INTO link (id) VALUES(%d)", 3);  // after a refusal
  writer.ExecuteIfLastSucceeded(u"INSERT INTO link (id) VALUES(%d)", 4);  // after a skip
  writer.Execute(u"INSERT INTO t (id) VALUES(11)");
  writer.ExecuteIfLastSucceeded(u"INSERT INTO link (id) VALUES(%d)", 5);  // after no values
  FinishAndCommit(writer);
  EXPECT_EQ(m_refused.size(), 1u);
  EXPECT_EQ(Query("SELECT group_concat(id) FROM link"), (Rows{{Cell("2,5")}}));
}

// Each refusal carries its kind, decided from SQLite's code and the values given: a number
// that is not one (written as inf or nan, which SQLite reads as a column's name) is told as
// such, and what the program cannot tell stays SQLite's.
TEST_F(TargetWriterTest, RefusalsCarryTheirKind) {
  EXPECT_EQ(m_target.Execute(u"create table m (id integer PRIMARY KEY, amount real NOT NULL, "
                             u"n integer) STRICT"),
            0);
  const double inf = std::numeric_limits<double>::infinity();
  TargetWriter writer(Begin(), m_source);
  writer.Execute(u"INSERT INTO m (id, amount) VALUES(%d, %f)", 1, 10.0);
  writer.Execute(u"INSERT INTO m (id, amount) VALUES(%d, %f)", 1, 20.0);
  writer.Execute(u"INSERT INTO m (id, amount) VALUES(%d, %f)", 2, inf);
  writer.Execute(u"INSERT INTO m (id, amount) VALUES(%d, %f)", 3, std::nan(""));
  writer.Execute(u"INSERT INTO m (id, amount) VALUES(%d, NULL)", 4);
  writer.Execute(u"INSERT INTO m (id, amount, n) VALUES(%d, %f, '%s')", 5, 1.0, u"x");
  writer.Execute(u"INSERT INTO nowhere (id) VALUES(%d)", 6);
  FinishAndCommit(writer);
  const std::pair<RefusalKind, std::size_t> expected[] = {
      {RefusalKind::kRepeated, 0},     {RefusalKind::kNotANumber, 1}, {RefusalKind::kNotANumber, 1},
      {RefusalKind::kMissingValue, 0}, {RefusalKind::kWrongKind, 0},  {RefusalKind::kOther, 0}};
  ASSERT_EQ(m_refused.size(), std::size(expected));
  for (std::size_t i = 0; i < m_refused.size(); ++i) {
    SCOPED_TRACE(m_refused[i].reason);
    EXPECT_EQ(m_refused[i].kind, expected[i].first);
    if (expected[i].first == RefusalKind::kNotANumber) {
      EXPECT_EQ(m_refused[i].notANumberAt, expected[i].second);
    }
  }
}

// A converter that throws leaves the writer to its destructor, which drops what waits: what
// was written is a run of whole batches from the start, and the statements still gathering
// are never written, the refused one among them neither. The transaction goes with the
// writer: the file holds what it held before.
TEST_F(TargetWriterTest, WhatWaitsWhenAConverterThrowsIsDropped) {
  std::vector<std::int32_t> written;  // the writing thread's until the writer ends
  m_target.hook = [&written](std::span<const FormatArg> args) {
    written.push_back(std::get<std::int32_t>(args[0]));
  };
  try {
    TargetWriter writer(Begin(), m_source);
    for (int id = 1; id <= 1000; ++id) writer.Execute(u"INSERT INTO t (id) VALUES(%d)", id % 999);
    throw std::runtime_error("the source failed");
  } catch (const std::runtime_error&) {
  }
  m_target.hook = nullptr;
  EXPECT_LT(written.size(), 999u);
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], std::int32_t(i + 1));
  EXPECT_EQ(Query("SELECT count(*) FROM t"), (Rows{{Cell("0")}}));
}

// A statement that throws on the writing thread (out of memory, say) ends the writing there:
// the giving thread meets the exception at a later hand-over or at Finish, the transaction is
// rolled back, and the target is the caller's again, its failures no longer the writer's
// refusals (whose sink would stop the program for a failure on this thread).
TEST_F(TargetWriterTest, AStatementThatThrowsEndsTheWriting) {
  int run = 0;  // the writing thread's
  m_target.hook = [&run](std::span<const FormatArg>) {
    if (++run == 300) throw std::bad_alloc();
  };
  {
    TargetWriter writer(Begin(), m_source);
    EXPECT_THROW(
        {
          for (int id = 1; id <= 5000; ++id)
            writer.Execute(u"INSERT INTO t (id) VALUES(%d)", id == 5 ? 1 : id);
          writer.Finish();
        },
        std::bad_alloc);
    // Nor does a second Finish hand out what the failed writing left: it meets the failure
    // again. A statement given after it is a fault as after any Finish.
    EXPECT_THROW(writer.Finish(), std::bad_alloc);
    EXPECT_THROW(writer.Execute(u"INSERT INTO t (id) VALUES(%d)", 1), std::logic_error);
  }
  m_target.hook = nullptr;
  EXPECT_EQ(run, 300);
  EXPECT_EQ(m_target.Execute(u"INSERT INTO t (id) VALUES(1)"), SQLite::kOk);
  EXPECT_EQ(m_target.Execute(u"INSERT INTO t (id) VALUES(1)"), SQLite::kConstraint);
  EXPECT_EQ(Query("SELECT count(*), max(id) FROM t"), (Rows{{Cell("1"), Cell("1")}}));
}

// Finish hands the transaction back once, uncommitted: what is committed is the caller's
// choice. From then on the writer takes nothing: a statement or a Finish given to it is a fault
// of the program, told at once, and never written.
TEST_F(TargetWriterTest, FinishHandsTheTransactionBackOnce) {
  const unsigned char bytes[] = {0, 0xFF};
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "left");
    const std::int32_t first = commit ? 1 : 11;
    TargetWriter writer(Begin(), m_source);
    writer.Execute(u"INSERT INTO t (id, v) VALUES(%d, '%s')", first, CString(u"it''s"));
    writer.ExecuteWithBlob(u"INSERT INTO t (id, v) VALUES(%d, ?)", bytes, first + 1);
    std::optional<TargetWriter::Finished> written = writer.Finish();
    EXPECT_TRUE(written->refused.empty());
    EXPECT_EQ(&written->transaction.Connection(), &m_target);
    if (commit) {
      EXPECT_TRUE(written->transaction.Commit());
    }
    written.reset();
    EXPECT_THROW(writer.Execute(u"INSERT INTO t (id) VALUES(%d)", 3), std::logic_error);
    EXPECT_THROW(writer.Execute(u"INSERT INTO t (id) VALUES(4)"), std::logic_error);
    EXPECT_THROW(writer.ExecuteWithBlob(u"INSERT INTO t (id, v) VALUES(5, ?)", bytes),
                 std::logic_error);
    EXPECT_THROW(writer.ExecuteIfLastSucceeded(u"INSERT INTO link (id) VALUES(%d)", 6),
                 std::logic_error);
    EXPECT_THROW(writer.Finish(), std::logic_error);
  }
  EXPECT_EQ(
      Query("SELECT id, typeof(v), hex(v) FROM t ORDER BY id"),
      (Rows{{Cell("1"), Cell("text"), Cell("69742773")}, {Cell("2"), Cell("blob"), Cell("00FF")}}));
  EXPECT_EQ(Query("SELECT count(*) FROM link"), (Rows{{Cell("0")}}));
}

// A reading much faster than the writing is held back a few batches ahead of it, however many
// statements it gives, and woken as the writing catches up: everything given is written.
TEST_F(TargetWriterTest, TheReadingWaitsForTheWriting) {
  constexpr int kStatements = 20000;
  std::atomic<int> given = 0;
  int written = 0;    // the writing thread's
  int mostAhead = 0;  // the writing thread's
  m_target.hook = [&](std::span<const FormatArg>) {
    mostAhead = std::max(mostAhead, given.load() - written++);
  };
  TargetWriter writer(Begin(), m_source);
  for (int id = 1; id <= kStatements; ++id) {
    writer.Execute(u"INSERT INTO t (id, v) VALUES(%d, '%s')", id, U("given " + std::to_string(id)));
    ++given;
  }
  FinishAndCommit(writer);
  EXPECT_LE(mostAhead, 4096);  // a few batches, not the run
  EXPECT_TRUE(m_refused.empty());
  const Cell all = std::to_string(kStatements);
  EXPECT_EQ(Query("SELECT count(*), sum(v = 'given ' || id), max(id) FROM t"),
            (Rows{{all, all, all}}));
}

}  // namespace
