// User-defined kinds of aliyah: TBtypealiot -> aliot_types. Kinds 1 to 8 are built in and not
// copied; kind n from 9 up becomes row n - 8 (its aliyot carry n + 4).

#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
constexpr TargetRecord kAliyaTypeRecords[] = {
    {.table = u"aliot_types",
     .kind = {u"aliyah kind", u"סוג עליה"},
     .number = u"id",
     .name = u"name"},
};
}  // namespace

const SourceTable kAliyaTypesTable{
    .name = u"TBtypealiot", .kind = {u"aliyah kinds", u"סוגי עליות"}, .records = kAliyaTypeRecords};

void ConvertAliyaTypes(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kAliyaTypesTable.name];
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kAliyaTypesTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    const std::int32_t id = ToInt(value);
    if (id > 8) {
      ReadField(recordset, u"Ups", value);
      target.Execute(u"INSERT INTO aliot_types (id, name) VALUES(%d, '%s')", id - 8,
                     EscapeQuotes(value));
    } else {
      ++tally.leftOut[LeftOutRule::kBuiltInAliyahKind];
    }
    recordset.MoveNext();
  }
  recordset.Close();
}
