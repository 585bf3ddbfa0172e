// "SELECT * FROM <table> WHERE <column>='<text>'": the rows it gives, and that a table is read
// from the source only once however many filters are opened on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/SourceDatabase.h"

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
      {u"1", u"Main"}, {u"2", u"צד ג'"}, {u"3", u"MAIN"}, {u"4", std::nullopt},
      {u"5", u"main "}, {u"6", u"main"}, {u"7", u""},
  };
  for (const auto& [id, zone] : rows) table.rows.push_back({CString(id), zone});
  return table;
}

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

TEST(FilteredQuery, RowsOfTheValueInTableOrder) {
  int opens = 0;
  CDatabase db;
  db.Open(std::make_unique<CountingSource>(std::vector<MemoryTable>{Cells()}, opens));
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור='main'"),
            std::vector<std::string>({"1", "3", "6"}));
  EXPECT_EQ(Ids(db, u"SELECT * FROM tbmap WHERE אזור='צד ג'''"), std::vector<std::string>({"2"}));
  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap WHERE אזור=''"), std::vector<std::string>({"7"}));
  EXPECT_TRUE(Ids(db, u"SELECT * FROM TBmap WHERE אזור='none'").empty());
  EXPECT_EQ(opens, 1) << "the table is read once for all its filters";

  EXPECT_EQ(Ids(db, u"SELECT * FROM TBmap").size(), 7u);
  EXPECT_EQ(opens, 2);
  // Only the rows a recordset moves to are counted as read.
  ASSERT_EQ(db.RowsRead().size(), 1u);
  EXPECT_EQ(db.RowsRead()[0].rowsRead, 3 + 1 + 1 + 0 + 7);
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
    EXPECT_EQ(e.GetErrorMessage(),
              u"The column 'zone' does not exist in the table 'TBmap' of the old database.\n"
              u"העמודה 'zone' אינה קיימת בטבלה 'TBmap' של מסד הנתונים הישן.");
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
