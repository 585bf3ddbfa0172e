#include "sqlite/Database.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace testing_support;

namespace {

TEST(Database, ClosedConnectionRefusesEverything) {
  SQLite::Database db;
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.LastErrorCode(), 0);
  EXPECT_EQ(db.Execute(u"create table t (a)"), SQLite::kError);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kError);
  EXPECT_EQ(db.ExecuteWithBlob(u"select ?", "x", 1), SQLite::kError);
  EXPECT_FALSE(db.BeginTransaction());
  EXPECT_FALSE(db.CommitTransaction());
  EXPECT_EQ(db.LastInsertRowId(), 0);
  db.Close();  // nothing to do

  TempDir dir;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  db.Close();
  EXPECT_EQ(db.Execute(u"create table t (a)"), SQLite::kError);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kError);
}

TEST(Database, RemembersFailuresUntilATransactionOverwritesThem) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_TRUE(db.BeginTransaction());
  EXPECT_EQ(db.Execute(u"create table t (id integer PRIMARY KEY)"), 0);
  EXPECT_EQ(db.Execute(u"insert into t values(1)"), 0);
  EXPECT_EQ(db.Execute(u"insert into t values(1)"), SQLite::kConstraint);
  EXPECT_EQ(db.Execute(u"insert into t values(2)"), 0);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kConstraint);  // a success does not reset it
  EXPECT_EQ(db.RefusedStatements(), 1);
  EXPECT_TRUE(db.CommitTransaction());
  EXPECT_EQ(db.LastErrorCode(), 0);
  db.Close();
  EXPECT_EQ(QueryRows(dir / "a.db", "select id from t").size(), 2u);
}

TEST(Database, OpenFailsInAMissingFolderAndRecordsTheCode) {
  TempDir dir;
  SQLite::Database db;
  EXPECT_EQ(db.Open(U(dir / "missing/a.db")), SQLite::kCantOpen);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kCantOpen);
}

TEST(Database, OpenClosesTheEarlierConnection) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_EQ(db.Execute(u"create table t (a)"), 0);
  ASSERT_TRUE(db.BeginTransaction());
  ASSERT_EQ(db.Execute(u"insert into t values(1)"), 0);
  ASSERT_EQ(db.Open(U(dir / "b.db")), 0);
  // The first connection's open transaction was discarded with it and its lock released.
  SQLite::Database other;
  ASSERT_EQ(other.Open(U(dir / "a.db")), 0);
  EXPECT_EQ(other.Execute(u"insert into t values(2)"), 0);
  other.Close();
  EXPECT_EQ(QueryRows(dir / "a.db", "select a from t"), (Rows{{Cell("2")}}));
}

TEST(Database, ExecuteWithBlobBindsTheBytes) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_EQ(db.Execute(u"create table t (name text, hall BLOB)"), 0);
  const unsigned char bytes[] = {0, 1, 2, 0xFF};
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('a', ?)", bytes, 4), 0);
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('null', ?)", nullptr, 0), 0);
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('empty', ?)", bytes, 0), 0);
  // No parameter: the bind fails unnoticed and the statement still runs once.
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('none', x'00')", bytes, 4), 0);
  // A statement that cannot be prepared returns and records its code.
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into nowhere values(?)", bytes, 4), SQLite::kError);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kError);
  db.Close();
  EXPECT_EQ(QueryRows(dir / "a.db", "select name, typeof(hall), hex(hall) from t"),
            (Rows{{Cell("a"), Cell("blob"), Cell("000102FF")},
                  {Cell("null"), Cell("null"), Cell("")},
                  {Cell("empty"), Cell("blob"), Cell("")},
                  {Cell("none"), Cell("blob"), Cell("00")}}));
}

TEST(Database, TextArrivesAsUtf8) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_EQ(db.Execute(u"create table t (id integer PRIMARY KEY, s text)"), 0);
  ASSERT_EQ(db.Execute(u"insert into t values(7, 'שלום 😀')"), 0);
  EXPECT_EQ(db.LastInsertRowId(), 7);
  // An unpaired surrogate cannot be UTF-8: it arrives as U+FFFD.
  CString lone = u"insert into t values(8, 'a";
  lone += static_cast<char16_t>(0xD800);
  lone += u"b')";
  ASSERT_EQ(db.Execute(lone), 0);
  db.Close();
  EXPECT_EQ(QueryRows(dir / "a.db", "select s from t order by id"),
            (Rows{{Cell("שלום 😀")}, {Cell("a\xEF\xBF\xBD" "b")}}));
}

}  // namespace
