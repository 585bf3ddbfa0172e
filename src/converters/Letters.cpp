// Form letters: TBdoc -> letters, identified by their subject.

#include "engine/ErrorCounters.h"
#include "engine/KolvexConvDlg.h"
#include "engine/SourceReading.h"

void CKolvexConvDlg::ConvertLetters(CDatabase& source, SQLite::Database& target) {
  CRecordset recordset(&source);
  recordset.Open(u"SELECT * FROM TBdoc");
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
      ++ErrorCounters::LetterBodyErrors;
    }
    target.Execute(Format(u"INSERT INTO letters (subject, body, plain) VALUES('%s', '%s', 1)",
                          EscapeQuotes(subject), EscapeQuotes(body)));
    recordset.MoveNext();
  }
  recordset.Close();
}
