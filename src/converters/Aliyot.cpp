#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
// Kinds 1 to 8 are the built-in ones; a user kind n (from 9) is aliyah type row n - 8,
// which the new program numbers 12 above its row.
// The shift wraps at the 32-bit limit instead of overflowing.
std::int32_t AliyaTypeNumber(std::int32_t kind) {
  return kind <= 8 ? kind : static_cast<std::int32_t>(static_cast<std::uint32_t>(kind) + 4u);
}

constexpr TargetRecord kAliyahRecords[] = {
    {.table = u"aliot",
     .kind = {u"aliyah", u"עליה"},
     .number = u"id",
     .member = u"member_id",
     .date = u"date"},
};
}  // namespace

const SourceTable kAliyotTable{
    .name = u"TBaliot", .kind = {u"aliyot", u"עליות"}, .records = kAliyahRecords};

// Aliyot keep their numbers; the unpaid donation recorded with an aliyah (a debt under the
// donation's number) is linked to it.
void ConvertAliyot(CDatabase& source, TargetWriter& target, RunContext& /*run*/) {
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kAliyotTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    const std::int32_t id = ToInt(value);
    ReadField(recordset, u"IDחבר", value);
    const std::int32_t memberId = ToInt(value);
    ReadField(recordset, u"עליהID", value);
    const std::int32_t type = AliyaTypeNumber(ToInt(value));
    ReadField(recordset, u"IDתרומה", value);
    const std::int32_t donationId = ToInt(value);
    ReadField(recordset, u"תאריך", value);
    const SourceDate date = ParseSourceDate(value);
    CString comment;
    ReadField(recordset, u"הערה", comment);

    target.Execute(
        u"INSERT INTO aliot (id, member_id, type, date, comment) "
        u"VALUES(%d, %d, %d, '%0.4d-%0.2d-%0.2d', '%s')",
        id, memberId, type, date.year, date.month, date.day, EscapeQuotes(comment));
    target.Execute(u"UPDATE debts SET alia_id=%d WHERE id=%d", id, donationId);
    recordset.MoveNext();
  }
  recordset.Close();
}
