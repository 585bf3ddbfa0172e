#include "sqlite/Database.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/TargetFolder.h"

using namespace testing_support;

namespace {

using Transaction = SQLite::Database::Transaction;

// A connection that runs statements as their texts too, as every statement once went.
class TextDatabase : public SQLite::Database {
 public:
  using Database::ExecuteText;
};

TEST(Database, ClosedConnectionRefusesEverything) {
  SQLite::Database db;
  EXPECT_FALSE(db.IsOpen());
  EXPECT_EQ(db.LastErrorCode(), 0);
  EXPECT_EQ(db.Execute(u"create table t (a)"), SQLite::kError);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kError);
  const unsigned char x[] = {'x'};
  EXPECT_EQ(db.ExecuteWithBlob(u"select ?", x), SQLite::kError);
  EXPECT_FALSE(Transaction::Begin(db));
  db.Close();  // nothing to do

  TempDir dir;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  std::optional<Transaction> transaction = Transaction::Begin(db);
  ASSERT_TRUE(transaction);
  db.Close();
  EXPECT_EQ(db.Execute(u"create table t (a)"), SQLite::kError);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kError);
  EXPECT_FALSE(transaction->Commit());
}

TEST(Database, RemembersFailuresUntilATransactionOverwritesThem) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  std::optional<Transaction> transaction = Transaction::Begin(db);
  ASSERT_TRUE(transaction);
  EXPECT_EQ(db.Execute(u"create table t (id integer PRIMARY KEY)"), 0);
  EXPECT_EQ(db.Execute(u"insert into t values(1)"), 0);
  EXPECT_EQ(db.Execute(u"insert into t values(1)"), SQLite::kConstraint);
  EXPECT_EQ(db.Execute(u"insert into t values(2)"), 0);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kConstraint);  // a success does not reset it
  EXPECT_EQ(db.RefusedStatements(), 1);
  EXPECT_TRUE(transaction->Commit());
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

// Create tells what it made; over a name that is taken, or in a folder that is gone, it made
// nothing.
TEST(Database, CreateTellsTheFileItMade) {
  TempDir dir;
  const std::string path = (dir.Path() / "new.dat").string();
  SQLite::Database db;
  ASSERT_EQ(db.Create(U(path)), 0);
  // The identity the target folder compares files by.
  const std::optional<FileIdentity> identity = IdentityOf(path);
  ASSERT_TRUE(identity);
  ASSERT_TRUE(db.Made());
  EXPECT_EQ(db.Made()->device, identity->device);
  EXPECT_EQ(db.Made()->inode, identity->inode);
  db.Close();

  SQLite::Database again;
  EXPECT_NE(again.Create(U(path)), 0);
  EXPECT_FALSE(again.Made());
  EXPECT_NE(again.Create(U((dir.Path() / "gone" / "new.dat").string())), 0);
  EXPECT_FALSE(again.Made());
}

TEST(Database, OpenClosesTheEarlierConnection) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_EQ(db.Execute(u"create table t (a)"), 0);
  std::optional<Transaction> transaction = Transaction::Begin(db);
  ASSERT_TRUE(transaction);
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
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('a', ?)", bytes), 0);
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('null', ?)", {}), 0);
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('empty', ?)", std::span(bytes, 0)), 0);
  // No parameter: the bind fails unnoticed and the statement still runs once.
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('none', x'00')", bytes), 0);
  // The values go into the statement's text as Format spells them.
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into t values('%s%d', ?)", std::span(bytes, 1),
                               CString(u"it''s "), 7),
            0);
  // A statement that cannot be prepared returns and records its code.
  EXPECT_EQ(db.ExecuteWithBlob(u"insert into nowhere values(?)", bytes), SQLite::kError);
  EXPECT_EQ(db.LastErrorCode(), SQLite::kError);
  db.Close();
  EXPECT_EQ(QueryRows(dir / "a.db", "select name, typeof(hall), hex(hall) from t"),
            (Rows{{Cell("a"), Cell("blob"), Cell("000102FF")},
                  {Cell("null"), Cell("null"), Cell("")},
                  {Cell("empty"), Cell("blob"), Cell("")},
                  {Cell("none"), Cell("blob"), Cell("00")},
                  {Cell("it's 7"), Cell("blob"), Cell("00")}}));
}

// A statement with its bytes bound fails as the same statement with them spelled out: the
// same code, kept as the last error code, and the same failure told with the statement's text.
TEST(Database, ExecuteWithBlobFailsAsExecuteDoes) {
  const unsigned char bytes[] = {0xAB};
  const struct {
    FormatString<> withBlob;
    const unsigned char* data;
    std::size_t size;
    FormatString<> spelled;
    int code;
  } cases[] = {
      {u"insert into t values('a', ?)", bytes, 1, u"insert into t values('a', x'AB')",
       SQLite::kConstraint},  // a repeated name, when the statement runs
      {u"insert into t values('b', ?)", nullptr, 0, u"insert into t values('b', NULL)",
       SQLite::kConstraint},  // a NULL hall
      {u"insert into nowhere values(?)", bytes, 1, u"insert into nowhere values(x'AB')",
       SQLite::kError},  // no such table, when it is prepared
  };
  for (const auto& c : cases) {
    TempDir dir;
    SQLite::Database db;
    ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
    ASSERT_EQ(db.Execute(u"create table t (name text UNIQUE, hall BLOB NOT NULL)"), 0);
    ASSERT_EQ(db.ExecuteWithBlob(u"insert into t values('a', ?)", bytes), 0);
    std::vector<std::string> told;
    const SQLite::Database::FailureSink sink(
        db, [&told](std::u16string_view sql, const SQLite::Database::Failure& failure) {
          told.push_back(std::to_string(failure.code) + " " + failure.message + " in " +
                         U8(CString(sql)));
        });
    const std::string withBlob = U8(CString(c.withBlob.Text()));
    const std::string spelled = U8(CString(c.spelled.Text()));
    EXPECT_EQ(db.ExecuteWithBlob(c.withBlob, std::span(c.data, c.size)), c.code) << withBlob;
    EXPECT_EQ(db.LastErrorCode(), c.code) << withBlob;
    EXPECT_EQ(db.Execute(c.spelled), c.code) << spelled;
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].substr(0, told[0].find(" in ")) + " in " + spelled, told[1]);
    EXPECT_EQ(told[0].substr(told[0].find(" in ") + 4), withBlob);
    EXPECT_EQ(db.RefusedStatements(), 2);
  }
}

// A query answers none when it fails, however far it got, and no rows when there are none.
TEST(Database, QueriesTellAFailureFromNoRows) {
  TempDir dir;
  SQLite::Database db;
  EXPECT_EQ(db.QueryColumn(u"select 1"), std::nullopt);  // not open
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_EQ(db.Execute(u"create table n (v)"), 0);
  EXPECT_EQ(db.QueryColumn(u"select v from n"), std::vector<std::string>());
  EXPECT_EQ(db.QueryBlobs(u"select v from n"), std::vector<std::vector<unsigned char>>());
  EXPECT_EQ(db.QueryColumn(u"select v from nowhere"), std::nullopt);
  ASSERT_EQ(db.Execute(u"insert into n values(1), (-9223372036854775807 - 1)"), 0);
  // The first row is read; the second fails.
  EXPECT_EQ(db.QueryColumn(u"select abs(v) from n order by rowid"), std::nullopt);
  EXPECT_EQ(db.LastFailure().message, "integer overflow");
  EXPECT_EQ(db.QueryBlobs(u"select abs(v) from n order by rowid"), std::nullopt);
  EXPECT_EQ(db.QueryColumn(u"select v from n order by rowid"),
            (std::vector<std::string>{"1", "-9223372036854775808"}));
  EXPECT_EQ(db.RefusedStatements(), 0);  // queries are no statements refused
}

// A transaction not committed is rolled back as it ends: left by an exception, or after a
// commit that failed (which leaves it open). It commits once: a second commit runs nothing.
TEST(Database, TransactionsNotCommittedAreRolledBack) {
  const struct {
    const char* name;
    bool commit;
    bool violate;  // a deferred key, which only the commit checks
    bool committed;
  } cases[] = {
      {"committed", true, false, true},
      {"left", false, false, false},
      {"commit refused", true, true, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    SQLite::Database db;
    ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
    ASSERT_EQ(db.Execute(u"PRAGMA foreign_keys=ON"), 0);
    ASSERT_EQ(db.Execute(u"create table p (id integer PRIMARY KEY)"), 0);
    ASSERT_EQ(db.Execute(u"create table c (p REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"), 0);
    ASSERT_EQ(db.Execute(u"insert into p values(1)"), 0);
    {
      std::optional<Transaction> transaction = Transaction::Begin(db);
      ASSERT_TRUE(transaction);
      ASSERT_EQ(db.Execute(u"insert into p values(2)"), 0);
      ASSERT_EQ(c.violate ? db.Execute(u"insert into c values(9)")
                          : db.Execute(u"insert into c values(2)"),
                0);
      if (c.commit) {
        EXPECT_EQ(transaction->Commit(), c.committed) << c.name;
        const long long refused = db.RefusedStatements();
        EXPECT_THROW(transaction->Commit(), std::logic_error) << c.name;
        EXPECT_EQ(db.RefusedStatements(), refused) << c.name;
      }
      if (c.violate) {
        EXPECT_EQ(db.LastErrorCode(), SQLite::kConstraint) << c.name;
      }
    }
    // The connection goes on outside any transaction.
    EXPECT_EQ(db.Execute(u"insert into p values(3)"), 0) << c.name;
    db.Close();
    EXPECT_EQ(QueryRows(dir / "a.db", "select group_concat(id) from p"),
              (Rows{{Cell(c.committed ? "1,2,3" : "1,3")}}))
        << c.name;
  }
}

// A transaction exists only when its BEGIN succeeded. One begun inside another gives none, so
// nothing can commit the outer one on its behalf; and a transaction committed already, or
// moved from, commits no later one. The outer transaction is left as it was, to commit or not.
TEST(Database, ATransactionCommitsItsOwnRowsOnly) {
  for (const bool commitOuter : {true, false}) {
    SCOPED_TRACE(commitOuter ? "outer committed" : "outer left");
    TempDir dir;
    SQLite::Database db;
    ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
    ASSERT_EQ(db.Execute(u"create table t (id integer PRIMARY KEY)"), 0);
    {
      std::optional<Transaction> first = Transaction::Begin(db);
      ASSERT_TRUE(first);
      ASSERT_EQ(db.Execute(u"insert into t values(1)"), 0);
      ASSERT_TRUE(first->Commit());

      std::optional<Transaction> outer = Transaction::Begin(db);
      ASSERT_TRUE(outer);
      ASSERT_EQ(db.Execute(u"insert into t values(2)"), 0);
      EXPECT_FALSE(Transaction::Begin(db));
      EXPECT_EQ(db.LastFailure().message, "cannot start a transaction within a transaction");
      EXPECT_THROW(first->Commit(), std::logic_error);
      const Transaction moved(std::move(*first));
      EXPECT_THROW(first->Commit(), std::logic_error);
      ASSERT_EQ(db.Execute(u"insert into t values(3)"), 0);
      if (commitOuter) {
        EXPECT_TRUE(outer->Commit());
      }
    }
    db.Close();
    EXPECT_EQ(QueryRows(dir / "a.db", "select group_concat(id) from t"),
              (Rows{{Cell(commitOuter ? "1,2,3" : "1")}}));
  }
}

// The failure sink is its thread's: told of failures while it lives, on that thread only.
TEST(DatabaseDeathTest, AFailureOnAnotherThreadThanTheSinksStopsTheProgram) {
  TempDir dir;
  SQLite::Database db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  int told = 0;
  {
    const SQLite::Database::FailureSink sink(
        db, [&told](std::u16string_view, const SQLite::Database::Failure&) { ++told; });
    EXPECT_EQ(db.Execute(u"insert into nowhere values(1)"), SQLite::kError);
    EXPECT_DEATH(std::thread([&db] { db.Execute(u"insert into nowhere values(2)"); }).join(), "");
  }
  EXPECT_EQ(db.Execute(u"insert into nowhere values(3)"), SQLite::kError);
  EXPECT_EQ(told, 1);
}

TEST(Database, TextArrivesAsUtf8) {
  TempDir dir;
  TextDatabase db;
  ASSERT_EQ(db.Open(U(dir / "a.db")), 0);
  ASSERT_EQ(db.Execute(u"create table t (id integer PRIMARY KEY, s text)"), 0);
  ASSERT_EQ(db.Execute(u"insert into t values(7, 'שלום 😀')"), 0);
  // An unpaired surrogate cannot be UTF-8: it arrives as U+FFFD, in a text and as a value.
  const CString lone = CString(u"a") + static_cast<char16_t>(0xD800) + u"b";
  ASSERT_EQ(db.ExecuteText(u"insert into t values(8, '" + lone + u"')"), 0);
  ASSERT_EQ(db.Execute(u"insert into t values(9, '%s')", lone), 0);
  db.Close();
  EXPECT_EQ(QueryRows(dir / "a.db", "select s from t order by id"), (Rows{{Cell("שלום 😀")},
                                                                          {Cell("a\xEF\xBF\xBD"
                                                                                "b")},
                                                                          {Cell("a\xEF\xBF\xBD"
                                                                                "b")}}));
}

// Two connections side by side: one takes each template with its arguments, the other the text
// Format makes of them, as every statement once went.
class BoundAndText {
 public:
  BoundAndText() {
    for (SQLite::Database* db : {&m_bound, static_cast<SQLite::Database*>(&m_text)}) {
      EXPECT_EQ(db->Open(U(m_dir / (db == &m_bound ? "bound.db" : "text.db"))), 0);
      // A column of each affinity, and one that refuses a repeated key.
      EXPECT_EQ(db->Execute(u"create table t (i integer, r real, x text, n numeric, b)"), 0);
      EXPECT_EQ(db->Execute(u"create table u (k integer PRIMARY KEY)"), 0);
      std::vector<std::string>& failures = db == &m_bound ? m_boundFailures : m_textFailures;
      (db == &m_bound ? m_boundSink : m_textSink)
          .emplace(*db,
                   [&failures](std::u16string_view sql, const SQLite::Database::Failure& failure) {
                     failures.push_back(U8(CString(sql)) + ": " + std::to_string(failure.code) +
                                        " " + failure.message);
                   });
    }
  }

  template <typename... Args>
  void Run(FormatString<std::type_identity_t<Args>...> sql, const Args&... args) {
    const std::string text = U8(Format(sql, args...));
    EXPECT_EQ(m_bound.Execute(sql, args...), m_text.ExecuteText(Format(sql, args...))) << text;
    EXPECT_EQ(m_bound.LastErrorCode(), m_text.LastErrorCode()) << text;
    EXPECT_EQ(m_bound.QueryColumn(u"SELECT last_insert_rowid()"),
              m_text.QueryColumn(u"SELECT last_insert_rowid()"))
        << text;
    EXPECT_EQ(m_boundFailures, m_textFailures) << text;
  }

  // Every value of both files with its storage type and bytes; quote() spells a real exactly.
  void ExpectSameFiles() {
    EXPECT_EQ(m_bound.RefusedStatements(), m_text.RefusedStatements());
    m_bound.Close();
    m_text.Close();
    std::string columns;
    for (const char* c : {"i", "r", "x", "n", "b"})
      columns += std::string(columns.empty() ? "" : ", ") + "typeof(" + c + "), hex(" + c +
                 "), quote(" + c + ")";
    for (const std::string& sql : {"select rowid, " + columns + " from t order by rowid",
                                   std::string("select k from u order by k")}) {
      const Rows bound = QueryRows(m_dir / "bound.db", sql);
      EXPECT_EQ(bound, QueryRows(m_dir / "text.db", sql)) << sql;
      EXPECT_FALSE(bound.empty()) << sql;
    }
  }

 private:
  TempDir m_dir;
  SQLite::Database m_bound;
  TextDatabase m_text;
  std::vector<std::string> m_boundFailures;
  std::vector<std::string> m_textFailures;
  std::optional<SQLite::Database::FailureSink> m_boundSink;
  std::optional<SQLite::Database::FailureSink> m_textSink;
};

TEST(Database, TemplateStoresWhatItsFormattedTextStores) {
  BoundAndText paths;
  for (const std::int32_t v : {0, -1, 42, INT32_MIN, INT32_MAX})
    paths.Run(u"INSERT INTO t VALUES(%d, %d, %d, %d, %d)", v, v, v, v, v);
  // A real is the number SQLite reads from six decimals; inf and nan spell names, not numbers.
  for (const double v : std::initializer_list<double>{
           0.0, -0.0, 1.5, -2.25, 4e-7, 5e-7, -5e-7, 0.1 + 0.2, 123456789.1234565, 2.0000005, 1e20,
           9007199254740993.0, -1e300, DBL_MAX, DBL_MIN, 5e-324, INFINITY, -INFINITY, NAN})
    paths.Run(u"INSERT INTO t VALUES(%f, %f, %f, %f, %f)", v, v, v, v, v);
  // Quoted texts arrive with their quotes doubled; a U+0000 ends the text; a lone quote ends
  // the literal early, and what follows runs as SQL, as it always did.
  const CString lone = CString(u"a") + static_cast<char16_t>(0xD800) + u"b";
  for (const CString& v :
       {CString(), CString(u"plain"), CString(u"it''s"), CString(u"''"), CString(u"12"),
        CString(u"-3"), CString(u"1.5"), CString(u" 12 "), CString(u"1e3"), CString(u"0x10"),
        CString(u"שלום 😀"), lone, CString(u"before\0after", 12), CString(u"%d %s"),
        CString(u"it's"), CString(u"x', 'y', 'z', 'w', 'v'); DELETE FROM u; --")})
    paths.Run(u"INSERT INTO t VALUES('%s', '%s', '%s', '%s', '%s')", v, v, v, v, v);
  paths.Run(u"INSERT INTO t (x, n, b) VALUES('%0.4d-%0.2d-%0.2d', 'event_%d', 'a''%s')", 2024, 2, 9,
            -3, CString(u"b''c"));
  paths.Run(u"INSERT INTO t (i, r) VALUES(7 %% %d, %f)", 3, 2.5);
  paths.Run(u"UPDATE t SET n=%d WHERE i=%d", 5, 42);
  // Refusals: a repeated key, a missing table.
  paths.Run(u"INSERT INTO u VALUES(%d)", 1);
  paths.Run(u"INSERT INTO u VALUES(%d)", 1);
  paths.Run(u"INSERT INTO nowhere VALUES(%d, '%s')", 1, CString(u"x"));
  // Templates whose values a parameter could not stand for exactly keep their text.
  paths.Run(u"INSERT INTO t (i) VALUES(%s)", CString(u"1+2"));
  paths.Run(u"INSERT INTO t (i) VALUES(1 -%d)", 5);
  paths.Run(u"INSERT INTO t (i) VALUES(1 -%d)", -5);
  paths.Run(u"INSERT INTO t (b) VALUES(X'%s')", CString(u"4142"));
  paths.Run(u"INSERT INTO t (\"x\") VALUES(%d)", 5);
  paths.Run(u"INSERT INTO t (i) VALUES(%0.4d)", 12);
  paths.ExpectSameFiles();
}

}  // namespace
