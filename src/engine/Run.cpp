// The start flow and the conversion run.

#include "engine/ErrorCounters.h"
#include "engine/KolvexConvDlg.h"
#include "engine/Messages.h"
#include "engine/Schema.h"
#include "engine/SourceReading.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

namespace {

// Flags of a message box of the start flow: Hebrew reads right to left, aligned right.
unsigned MessageFlags(bool english, unsigned flags) {
  return english ? flags : (flags | MB_RTLREADING | MB_RIGHT);
}

// A backup name is tried with this many "~" at most; past it something other than a taken
// name keeps the move from working.
constexpr int kMaxBackupTries = 64;

const char16_t kSettingsDocument[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Kolvex2Settings>"
    u"<FeesRemind Type=\"Boolean\">True</FeesRemind>"
    u"</Kolvex2Settings>";

// The buffer the source's error message is taken into holds 512 characters, terminator included.
constexpr std::size_t kErrorMessageLength = 511;

}  // namespace

void CKolvexConvDlg::OnStart() {
  m_lastRun = LastRun{};
  m_lastRun.outcome = Outcome::kRefused;

  // 1. The two paths, without white space at either end.
  const CString sourcePath = Trim(GetDlgItemText(IDC_SOURCE_PATH));
  const CString targetFolder = Trim(GetDlgItemText(IDC_TARGET_FOLDER));
  m_lastRun.sourcePath = sourcePath;

  // 2-4. Both given, the source a file, the target a folder.
  if (sourcePath.empty() || targetFolder.empty()) {
    AfxMessageBox(kMsgEmptyPaths.Get(m_bEnglish), MessageFlags(m_bEnglish, MB_ICONINFORMATION));
    return;
  }
  if (!FileExists(sourcePath)) {
    AfxMessageBox(kMsgSourceNotFound.Get(m_bEnglish), MessageFlags(m_bEnglish, MB_ICONINFORMATION));
    return;
  }
  if (!FolderExists(targetFolder)) {
    AfxMessageBox(kMsgTargetFolderMissing.Get(m_bEnglish),
                  MessageFlags(m_bEnglish, MB_ICONINFORMATION));
    return;
  }

  // 5. The target file directly in the folder.
  const CString targetPath = TrimTrailingSeparators(targetFolder) + u"/Kolvex2.dat";
  m_lastRun.targetPath = targetPath;

  // 6. An existing target is moved aside, never deleted: to ".bak", ".bak~", ".bak~~", ...
  if (FileExists(targetPath)) {
    if (AfxMessageBox(kMsgOverwrite.Get(m_bEnglish),
                      MessageFlags(m_bEnglish, MB_ICONINFORMATION | MB_YESNO)) != IDYES)
      return;
    CString backupPath = targetPath + u".bak";
    MoveResult moved = MoveFileNoReplace(targetPath, backupPath);
    for (int tries = 1; moved == MoveResult::kNameTaken && tries < kMaxBackupTries; ++tries) {
      backupPath += u'~';
      moved = MoveFileNoReplace(targetPath, backupPath);
    }
    if (moved != MoveResult::kMoved) {
      m_lastRun.outcome = Outcome::kFailed;
      AfxMessageBox(kMsgBackupFailed.Get(m_bEnglish), MessageFlags(m_bEnglish, MB_ICONERROR));
      return;
    }
    m_lastRun.backupPath = backupPath;
  }

  // 7. The run.
  m_lastRun.outcome = Outcome::kAborted;  // until the run returns
  const bool reachedEnd = RunConversion(sourcePath, targetPath);

  // 8. The outcome.
  if (!reachedEnd) {
    m_lastRun.outcome = Outcome::kFailed;
    AfxMessageBox(kMsgRunFailed.Get(m_bEnglish),
                  MessageFlags(m_bEnglish, m_bEnglish ? MB_ICONINFORMATION : MB_ICONERROR));
    return;
  }
  CString message;
  if (ErrorCounters::FinalDbErrorCode > 0 || ErrorCounters::MemberRowErrors > 0 ||
      ErrorCounters::LetterBodyErrors > 0) {
    m_lastRun.outcome = Outcome::kErrors;
    message = Format(kMsgErrors.Get(m_bEnglish),
                     ErrorCounters::FinalDbErrorCode, ErrorCounters::MemberRowErrors,
                     ErrorCounters::LetterBodyErrors) +
              FromUtf8(KOLVEX_SUPPORT_EMAIL);
  } else {
    m_lastRun.outcome = Outcome::kSuccess;
    message = kMsgSuccess.Get(m_bEnglish);
  }
  // Rows the new database refused are told, not lost silently.
  if (m_lastRun.refusedStatements > 0) {
    message += u"\n" + Format(kMsgRefusedNote.Get(m_bEnglish),
                              static_cast<std::int32_t>(m_lastRun.refusedStatements));
  }
  AfxMessageBox(message, MessageFlags(m_bEnglish, MB_ICONINFORMATION));
}

bool CKolvexConvDlg::RunConversion(CString sourcePath, CString targetPath) {
  // 1. Fresh counters.
  ErrorCounters::FinalDbErrorCode = 0;
  ErrorCounters::MemberRowErrors = 0;
  ErrorCounters::LetterBodyErrors = 0;
  m_lastRun.refusedStatements = 0;
  m_lastRun.rowsRead.clear();

  // 2. The target, created when absent.
  SQLite::Database target;
  if (target.Open(targetPath) != 0) return false;

  // 3-4. The source, read-only.
  CDatabase source;
  try {
    source.Open(sourcePath);
  } catch (const CDBException& e) {
    AfxMessageBox(e.GetErrorMessage().substr(0, kErrorMessageLength), MB_ICONERROR);
    target.Close();
    return false;
  }
  if (!source.IsOpen()) {
    target.Close();
    return false;
  }
  source.m_onRow = m_onSourceRow;

  try {
    // 5. The tables, each committed as it is created.
    CreateSchema(target);

    // 6-8. One transaction for the seed rows, the settings document and every converted row.
    target.BeginTransaction();
    const long long refusedBefore = target.RefusedStatements();
    for (const char16_t* statement : kSeedStatements) target.Execute(statement);
    target.Execute(Format(u"INSERT INTO settings (name, value) VALUES('Kolvex2Settings', '%s')",
                          EscapeQuotes(kSettingsDocument)));

    // 9. The converters, in an order that lets later ones link to rows of earlier ones.
    ConvertMembers(source, target);
    ConvertMemberFees(source, target);
    ConvertReceipts(source, target);
    ConvertCredits(source, target);
    ConvertExpenses(source, target);
    ConvertAliyaTypes(source, target);
    ConvertAliyot(source, target);
    ConvertLetters(source, target);
    ConvertSeatsMap(source, target);
    ConvertWeekEvents(source, target);
    ConvertRegularEvents(source, target);

    // 10. Receipts take the names of their members.
    target.Execute(
        u"update receipts set lname=(select lname from members where members.id=member_id), "
        u"mname=(select mname from members where members.id=member_id), fname=(select fname from "
        u"members where members.id=member_id), prefix=(select prefix from members where "
        u"members.id=member_id), suffix=(select suffix from members where members.id=member_id)");
    m_lastRun.refusedStatements = target.RefusedStatements() - refusedBefore;

    // A file that could not be written (a full disk, say) has lost rows, or even its tables:
    // that is a failed run, never a success with a note.
    if (target.StorageFailed()) {
      m_lastRun.rowsRead = source.RowsRead();
      return false;
    }

    // 11. The commit; its code is the first number of the report.
    target.CommitTransaction();
    ErrorCounters::FinalDbErrorCode = target.LastErrorCode();
  } catch (...) {
    // Closing both databases below discards the open transaction.
    m_lastRun.rowsRead = source.RowsRead();
    throw;
  }

  // 12. Both closed.
  m_lastRun.rowsRead = source.RowsRead();
  source.Close();
  target.Close();
  return true;
}
