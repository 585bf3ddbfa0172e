// Fee definitions: TBtarifdemihaver -> member_fees, each under its own number.

#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
constexpr TargetRecord kFeeRecords[] = {
    {.table = u"member_fees",
     .kind = {u"fee", u"דמי חבר"},
     .number = u"id",
     .amount = u"amount",
     .name = u"desc"},
};
}  // namespace

const SourceTable kMemberFeesTable{
    .name = u"TBtarifdemihaver", .kind = {u"member fees", u"דמי חבר"}, .records = kFeeRecords};

// ConvertMembers runs earlier and has already put the source's fee numbers into
// fees_members.fee_id, so a fee must keep its number here or those links would point elsewhere.
void ConvertMemberFees(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kMemberFeesTable.name];
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kMemberFeesTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    const std::int32_t id = ToInt(value);
    // Numbers from 1 up are copied; for 0 or a negative number the price is not even read, so it
    // does not enter the tallied amount.
    if (id > 0) {
      ReadField(recordset, u"מחיר", value);
      const double price = ToReal(value);
      tally.AddAmount(price);
      CString name;
      ReadField(recordset, u"שם", name);
      // The source gives number, name and price; the four reminder columns get the constant 1 in
      // each row.
      target.Execute(
          u"INSERT INTO member_fees (id, desc, amount, remind_month, remind_day, "
          u"remind_heb, remind) VALUES(%d, '%s', %f, 1, 1, 1, 1)",
          id, EscapeQuotes(name), price);
    } else {
      ++tally.leftOut[LeftOutRule::kFeeNumberNotAboveZero];
    }
    recordset.MoveNext();
  }
  recordset.Close();
}
