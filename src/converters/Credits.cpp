#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
// The payment means of a donation, by its exact word.
std::int32_t MeansCode(const CString& means) {
  if (means == u"שק") return 1;
  if (means == u"הוראת קבע") return 2;
  return 0;
}

constexpr TargetRecord kDonationRecords[] = {
    {.table = u"credits",
     .kind = {u"donation", u"תרומה"},
     .number = u"id",
     .member = u"member_id",
     .amount = u"amount",
     .date = u"date"},
    {.table = u"debts",
     .kind = {u"pledge", u"התחייבות"},
     .number = u"id",
     .member = u"member_id",
     .amount = u"amount",
     .date = u"date"},
};

}  // namespace

const SourceTable kCreditsTable{.name = u"TBteromot",
                                .kind = {u"donations and pledges", u"תרומות והתחייבויות"},
                                .records = kDonationRecords};

// Paid donations become credits linked both ways with their receipts; unpaid ones become
// debts. Both keep the donation's number, which the aliyot name afterwards.
void ConvertCredits(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kCreditsTable.name];
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kCreditsTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    const std::int32_t id = ToInt(value);
    ReadField(recordset, u"IDחבר", value);
    const std::int32_t memberId = ToInt(value);
    ReadField(recordset, u"סכום", value);
    const double amount = ToReal(value);
    tally.AddAmount(amount);
    CString reason;
    ReadField(recordset, u"סיבה", reason);
    ReadField(recordset, u"שולם", value);
    const bool paid = ToFlag(value) != 0;
    ReadField(recordset, u"באמצעות", value);
    const std::int32_t means = MeansCode(value);
    ReadField(recordset, paid ? u"תאריך_תשלום" : u"תאריך_התחייבות", value);
    const SourceDate date = ParseSourceDate(value);
    ReadField(recordset, u"type", value);
    // Wraps at the 32-bit limit instead of overflowing.
    const auto type = static_cast<std::int32_t>(static_cast<std::uint32_t>(ToInt(value)) - 1u);
    ReadField(recordset, u"מספר_קבלה", value);
    const std::int32_t receiptId = ToInt(value);
    ReadField(recordset, u"בנק", value);
    const std::int32_t bankId = ToFlag(value) != 0 ? 1 : -1;
    CString reference;
    ReadField(recordset, u"אסמכתא", reference);

    if (paid) {
      target.Execute(
          u"INSERT INTO credits (id, member_id, amount, comment, receipt_id, date, bank_id, means, "
          u"reference) VALUES(%d, %d, %f, '%s', %d, '%0.4d-%0.2d-%0.2d', %d, %d, '%s')",
          id, memberId, amount, EscapeQuotes(reason), receiptId, date.year, date.month, date.day,
          bankId, means, EscapeQuotes(reference));
      // The receipt links to the credit only when the credit went in, whose row id is the id
      // it was given.
      target.ExecuteIfLastSucceeded(u"UPDATE receipts SET credit_id=%d WHERE id=%d", id, receiptId);
    } else {
      target.Execute(
          u"INSERT INTO debts (id, member_id, amount, comment, date, type) "
          u"VALUES(%d, %d, %f, '%s', '%0.4d-%0.2d-%0.2d', %d)",
          id, memberId, amount, EscapeQuotes(reason), date.year, date.month, date.day, type);
    }
    recordset.MoveNext();
  }
  recordset.Close();
}
