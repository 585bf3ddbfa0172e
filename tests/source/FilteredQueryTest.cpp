// "SELECT * FROM <table> WHERE <column>='<text>'": the rows it gives, every value as read, and
// that a table is read from the source only once for the filters opened on it while another
// reading goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "access/AccessFile.h"
#include "source/SourceDatabase.h"

using namespace testing_support;

namespace {

// A memory source that counts how often each table is opened.
class CountingSource : public SourceBackend {
 public:
  CountingSource(std::vector<MemoryTable> tables, int& opens)
      : m_inner(MakeMemorySource(std::move(tables))), m_opens(opens) {}
  std::vector<SourceTableInfo> Tables() override { return m_inner->Tables(); }
  std::unique_ptr<SourceTableReader> OpenTable(const CString& name) override {
    ++m_opens;
    return m_inner->OpenTable(name);
  }

 private:
  std::unique_ptr<SourceBackend> m_inner;
  int& m_opens;
};

MemoryTable Cells() {
  MemoryTable table{u"TBmap", {u"ID", u"אזור"}, {}};
  const std::vector<std::pair<const char16_t*, std::optional<CString>>> rows = {
      {u"1", u"Main"},  {u"2", u"צד ג'"}, {u"3", u"MAIN"}, {u"4", std::nullopt},
      {u"5", u"main "}, {u"6", u"main"},  {u"7", u""},
  };
  for (const auto& [id, zone] : rows) table.rows.push_back({CString(id), zone});
  return table;
}

MemoryTable Zones() { return {u"TBezormap", {u"ID"}, {{CString(u"1")}}}; }

// The IDs of the rows the query gives, read with the converters' loop.
std::vector<std::string> Ids(CDatabase& db, const CString& sql) {
  CRecordset rs(&db);
  rs.Open(sql);
  if (!rs.IsBOF()) rs.MoveFirst();
  std::vector<std::string> ids;
  CString id;
  while (!rs.IsEOF()) {
    rs.GetFieldValue(u"ID", id);
    ids.push_back(U8(id));
    rs.MoveNext();
  }
  rs.Close();
  return ids;
}

// Every column of every row the query gives, NULLs as nullopt.
std::vector<SourceRow> Rows(CDatabase& db, const CString& sql,
                            const std::vector<CString>& columns) {
  CRecordset rs(&db);
  rs.Open(sql);
  if (!rs.IsBOF()) rs.MoveFirst();
  std::vector<SourceRow> rows;
  while (!rs.IsEOF()) {
    SourceRow& row = rows.emplace_back();
    for (const CString& column : columns) {
      CString value;
      rs.GetFieldValue(column, value);
      row.push_back(rs.IsFieldNull(column) ? SourceValue() : SourceValue(value));
    }
    rs.MoveNext();
  }
  return rows;
}

TEST(FilteredQuery, RowsOfTheValueInTableOrder) {
  int opens = 0;
  CDatabase db;
  db.Open(std::make_unique<CountingSource>(std::vector<MemoryTable>{Zones(), Cells()}, opens));
  // The filters are opened while another table is read, as the seats of each zone are.
  CRecordset zones(&db);
  zones.Open(u"SELECT * FROM TBezormap");
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור='main'"),
            std::vector<std::string>({"1", "3", "6"}));
  EXPECT_EQ(Ids(db, u"SELECT * FROM tbmap WHERE אזור='צד ג'''"), std::vector<std::string>({"2"}));
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור=''"), std::vector<std::string>({"7"}));
  EXPECT_TRUE(Ids(db, u"SELECT * FROM TBmap WHERE אזור='none'").empty());
  EXPECT_EQ(opens, 2) << "the table is read once for all its filters";

  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap").size(), 7u);
  EXPECT_EQ(opens, 3);
  // The kept rows go with the last open recordset: a later filter reads the table again.
  zones.Close();
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור='main'").size(), 3u);
  EXPECT_EQ(opens, 4);
  // Only the rows a recordset moves to are counted as read.
  ASSERT_EQ(db.RowsRead().size(), 2u);
  EXPECT_EQ(db.RowsRead()[1].rowsRead, 3 + 1 + 1 + 0 + 7 + 3);
}

// The rows are kept encoded between the filters: every kind of value comes back as it was.
TEST(FilteredQuery, EveryValueComesBackAsRead) {
  const std::vector<SourceValue> values = {
      std::nullopt,
      u"",
      u"12",
      u"caf\u00e9 \u00ff",
      u"\u00ff\u0100",
      u"משה",
      u"a ש 1",
      CString(1, u'\0'),
      CString(u"\xD800x"),
      u"\U0001F600",
      CString(200, u'ש'),
      CString(20000, u'x'),
      u"Zone",
  };

  // The filter column in more than one letter case, its first spelling included, and NULL.
  const std::vector<SourceValue> zones = {u"Zone", u"ZONE", u"zone", std::nullopt};
  MemoryTable table{u"TBmap", {u"ID", u"אזור", u"family"}, {}};
  std::vector<SourceRow> expected;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SourceValue& zone = zones[i % zones.size()];
    table.rows.push_back({CString(1, static_cast<char16_t>(u'a' + i)), zone, values[i]});
    if (zone) expected.push_back(table.rows.back());
  }
  CDatabase db;
  db.Open(MakeMemorySource({table}));
  EXPECT_EQ(Rows(db, u"SELECT * FROM TBmap WHERE אזור='zONE'", table.columns), expected);
}

// Real Access files through the reader process: each zone's filter gives the rows of a whole
// reading whose zone is the same but for letter case, in their order, every value as read.
TEST(FilteredQuery, RealFilesGiveTheRowsOfAWholeReading) {
  for (const char* file : {"v1-sample.mdb", "v1-random-text-seed1.mdb"}) {
    SCOPED_TRACE(file);
    CDatabase db;
    db.Open(OpenAccessFile(U(TestData(file))));
    std::vector<CString> columns;
    for (const SourceTableInfo& info : db.Backend().Tables())
      if (info.name == u"TBmap")
        for (const SourceColumnInfo& column : info.columns) columns.push_back(column.name);
    const std::vector<SourceRow> all = Rows(db, u"SELECT * FROM TBmap", columns);
    ASSERT_FALSE(all.empty());
    for (const SourceRow& cell : all) {
      if (!cell[1]) continue;
      std::vector<SourceRow> expected;
      for (const SourceRow& row : all)
        if (row[1] && AccessTextEquals(*row[1], *cell[1])) expected.push_back(row);
      CString quoted;
      for (const char16_t u : *cell[1]) quoted += u == u'\'' ? CString(u"''") : CString(1, u);
      EXPECT_EQ(Rows(db, u"SELECT * FROM TBmap WHERE אזור='" + quoted + u"'", columns), expected)
          << U8(*cell[1]);
    }
  }
}

TEST(FilteredQuery, MoveFirstStartsAgainFromTheFirstMatch) {
  CDatabase db;
  db.Open(MakeMemorySource({Cells()}));
  CRecordset rs(&db);
  rs.Open(u"SELECT * FROM TBmap WHERE אזור='MAIN'");
  rs.MoveNext();
  rs.MoveNext();
  CString id;
  rs.GetFieldValue(u"ID", id);
  EXPECT_EQ(id, u"6");
  rs.MoveFirst();
  rs.GetFieldValue(u"ID", id);
  EXPECT_EQ(id, u"1");
}

TEST(FilteredQuery, MissingTableOrColumnRaises) {
  CDatabase db;
  db.Open(MakeMemorySource({Cells()}));
  CRecordset rs(&db);
  try {
    rs.Open(u"SELECT * FROM TBmap WHERE zone='x'");
    FAIL() << "no error";
  } catch (const CDBException& e) {
    EXPECT_EQ(e.m_nRetCode, CDBException::kMissingColumn);
    // The names it is about, for the words of the interface language.
    EXPECT_EQ(e.m_column, u"zone");
    EXPECT_EQ(e.m_table, u"TBmap");
  }
  // Column names match exactly, also after the table was read for another filter.
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור='x'").size(), 0u);
  EXPECT_THROW(rs.Open(u"SELECT * FROM TBmap WHERE ID ='1'"), CDBException);
  EXPECT_THROW(rs.Open(u"SELECT * FROM TBezormap WHERE אזור='x'"), CDBException);
}

TEST(FilteredQuery, ANewSourceIsReadAfresh) {
  CDatabase db;
  db.Open(MakeMemorySource({Cells()}));
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור='main'").size(), 3u);
  MemoryTable other = Cells();
  other.rows.resize(1);
  db.Open(MakeMemorySource({other}));
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור='main'"), std::vector<std::string>({"1"}));
}

}  // namespace
