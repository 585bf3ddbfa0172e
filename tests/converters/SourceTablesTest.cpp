// The descriptions of the source tables against what the converters write: every column a
// record is named by is one its statements give a value of the right kind, read from
// refusals of the real statements of the sample.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "ConvertedTarget.h"
#include "access/AccessFile.h"
#include "converters/SourceTables.h"

namespace testing_support {
namespace {

using Value = std::variant<std::int32_t, double, CString>;

// The value a refused statement gave the column, offset values after its first.
template <typename Kind>
bool GivesA(const Refusal& refusal, const char16_t* column, std::size_t offset = 0) {
  if (column == nullptr) return true;
  const std::optional<std::size_t> at = ValueOfColumn(refusal.statement, column);
  return at && *at + offset < refusal.values.size() &&
         std::holds_alternative<Kind>(refusal.values[*at + offset]);
}

TEST(SourceTables, EveryRecordIsNamedByColumnsItsStatementsGive) {
  ConvertedTarget target(true);
  // Every new table a source row is a record of refuses every row.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(target.Path().c_str(), &db), SQLITE_OK);
  std::set<std::u16string_view> described;
  for (const SourceTable* table : kSourceTables)
    for (const TargetRecord& record : table->records) {
      described.insert(record.table);
      const std::string name = U8(record.table);
      EXPECT_EQ(sqlite3_exec(db,
                             ("CREATE TRIGGER refuse_" + name + " BEFORE INSERT ON " + name +
                              " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .c_str(),
                             nullptr, nullptr, nullptr),
                SQLITE_OK)
          << sqlite3_errmsg(db);
    }
  sqlite3_close(db);

  CDatabase source;
  source.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
  target.Convert(source, {kConverterOrder.begin(), kConverterOrder.end()});

  std::set<std::u16string_view> named;
  for (const Refusal& refusal : target.refused) {
    const TargetRecord* record = FindTargetRecord(refusal.targetTable);
    if (record == nullptr || refusal.values.empty()) continue;
    SCOPED_TRACE(U8(refusal.statement));
    EXPECT_TRUE(GivesA<std::int32_t>(refusal, record->number));
    EXPECT_TRUE(GivesA<std::int32_t>(refusal, record->member));
    EXPECT_TRUE(GivesA<double>(refusal, record->amount));
    for (std::size_t part = 0; part < 3; ++part)
      EXPECT_TRUE(GivesA<std::int32_t>(refusal, record->date, part));
    EXPECT_TRUE(GivesA<CString>(refusal, record->name));
    EXPECT_TRUE(GivesA<CString>(refusal, record->lastName));
    EXPECT_TRUE(GivesA<CString>(refusal, record->madeOutTo));
    named.insert(record->table);
  }
  // Every record was refused at least once.
  EXPECT_EQ(named, described);
}

}  // namespace
}  // namespace testing_support
