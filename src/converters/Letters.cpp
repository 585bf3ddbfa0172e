// Form letters: TBdoc -> letters, identified by their subject.

#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
constexpr TargetRecord kLetterRecords[] = {
    {.table = u"letters", .kind = {u"letter", u"מכתב"}, .name = u"subject"},
};
}  // namespace

const SourceTable kLettersTable{
    .name = u"TBdoc", .kind = {u"letters", u"מכתבים"}, .records = kLetterRecords};

void ConvertLetters(CDatabase& source, TargetWriter& target, RunContext& run) {
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kLettersTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString subject;
  CString body;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"כותרת", subject);
    // A body that cannot be read is counted and stored empty, never with another letter's text.
    body.clear();
    try {
      ReadField(recordset, u"מכתב", body);
    } catch (...) {
      body.clear();
      ++run.counters.LetterBodyErrors;
    }
    target.Execute(u"INSERT INTO letters (subject, body, plain) VALUES('%s', '%s', 1)",
                   EscapeQuotes(subject), EscapeQuotes(body));
    recordset.MoveNext();
  }
  recordset.Close();
}
