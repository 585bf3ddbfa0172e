/*
 * Reads TBhothahot row by row and issues one INSERT into expenses for each row, while the amounts
 * are summed in the run's tally for this table. One text buffer serves several columns in turn, so
 * each value is converted before the next read replaces it.
 */
#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
constexpr TargetRecord kExpenseRecords[] = {
    {.table = u"expenses",
     .kind = {u"expense", u"הוצאה"},
     .number = u"id",
     .amount = u"amount",
     .date = u"date",
     .name = u"comment"},
};
}  // namespace

const SourceTable kExpensesTable{
    .name = u"TBhothahot", .kind = {u"expenses", u"הוצאות"}, .records = kExpenseRecords};

// Expenses keep their numbers; the kind word picks expense kind 1 or 2 of the seed rows.
void ConvertExpenses(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kExpensesTable.name];
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kExpensesTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    const std::int32_t id = ToInt(value);
    ReadField(recordset, u"typ", value);
    // Anything but this exact word, an empty value included, becomes kind 2.
    const std::int32_t type = value == u"הוצאה" ? 1 : 2;
    CString description;
    ReadField(recordset, u"תיאור", description);
    ReadField(recordset, u"סכום", value);
    const double amount = ToReal(value);
    // Added before the INSERT is issued, so the total covers what was read from the source.
    tally.AddAmount(amount);
    CString reference;
    ReadField(recordset, u"אסמכתא", reference);
    ReadField(recordset, u"תאריך_תשלום", value);
    const SourceDate date = ParseSourceDate(value);
    ReadField(recordset, u"בנק", value);
    // A set flag becomes bank 1, a clear one -1, as for the donations.
    const std::int32_t bankId = ToFlag(value) != 0 ? 1 : -1;

    target.Execute(
        u"INSERT INTO expenses (id, amount, comment, date, type, bank_id, reference) "
        u"VALUES(%d, %f, '%s', '%0.4d-%0.2d-%0.2d', %d, %d, '%s')",
        id, amount, EscapeQuotes(description), date.year, date.month, date.day, type, bankId,
        EscapeQuotes(reference));
    recordset.MoveNext();
  }
  recordset.Close();
}
