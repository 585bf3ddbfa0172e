/*
 * Copies each row of the old receipts table into the new one with a single INSERT, reading the
 * columns as text and turning them into numbers, flags and a date on the way. The descriptions
 * beside the converter tell the ledger code which columns identify and price a receipt, so the
 * names in them must match the column names in the INSERT.
 */
#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
constexpr TargetRecord kReceiptRecords[] = {
    {.table = u"receipts",
     .kind = {u"receipt", u"קבלה"},
     .number = u"id",
     .member = u"member_id",
     .amount = u"amount",
     .date = u"date",
     .madeOutTo = u"fname"},
};
}  // namespace

const SourceTable kReceiptsTable{
    .name = u"TBkabalot", .kind = {u"receipts", u"קבלות"}, .records = kReceiptRecords};

// Receipts keep their numbers: the credits link to them by number afterwards.
void ConvertReceipts(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kReceiptsTable.name];
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kReceiptsTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    const std::int32_t id = ToInt(value);
    ReadField(recordset, u"תאריך", value);
    const SourceDate date = ParseSourceDate(value);
    ReadField(recordset, u"IDחבר", value);
    const std::int32_t memberId = ToInt(value);
    ReadField(recordset, u"סכום", value);
    const double amount = ToReal(value);
    // Tallied before the insert, so that a receipt the target refuses still counts as read; the
    // ledger then sets its amount against the refused ones.
    tally.AddAmount(amount);
    ReadField(recordset, u"מקור", value);
    const std::int32_t printed = ToFlag(value);
    ReadField(recordset, u"בוטל", value);
    const std::int32_t cancelled = ToFlag(value);
    CString paidFor;
    ReadField(recordset, u"עבור", paidFor);
    CString madeOutTo;
    ReadField(recordset, u"לכבוד", madeOutTo);

    target.Execute(
        u"INSERT INTO receipts (id, member_id, amount, printed, cancelled, date, comment, fname) "
        u"VALUES(%d, %d, %f, %d, %d,'%0.4d-%0.2d-%0.2d', '%s', '%s')",
        id, memberId, amount, printed, cancelled, date.year, date.month, date.day,
        EscapeQuotes(paidFor), EscapeQuotes(madeOutTo));
    recordset.MoveNext();
  }
  recordset.Close();
}
