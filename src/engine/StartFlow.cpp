#include "engine/StartFlow.h"

#include "engine/Messages.h"
#include "platform/Files.h"

namespace {

// A backup name is tried with this many "~" at most; past it something other than a taken
// name keeps the move from working.
constexpr int kMaxBackupTries = 64;

}  // namespace

// Hebrew reads right to left, aligned right.
int StartFlow::Show(const CString& text, unsigned flags) {
  return m_messages.Show(text, m_english ? flags : (flags | MB_RTLREADING | MB_RIGHT));
}

LastRun StartFlow::Start(const CString& sourceText, const CString& targetText) {
  LastRun run;

  // 1. The two paths, without white space at either end.
  const CString sourcePath = Trim(sourceText);
  const CString targetFolder = Trim(targetText);
  run.sourcePath = sourcePath;

  // 2-4. Both given, the source a file, the target a folder.
  if (sourcePath.empty() || targetFolder.empty()) {
    Show(kMsgEmptyPaths.Get(m_english), MB_ICONINFORMATION);
    return run;
  }
  if (!FileExists(sourcePath)) {
    Show(kMsgSourceNotFound.Get(m_english), MB_ICONINFORMATION);
    return run;
  }
  if (!FolderExists(targetFolder)) {
    Show(kMsgTargetFolderMissing.Get(m_english), MB_ICONINFORMATION);
    return run;
  }

  // 5. The target file directly in the folder.
  const CString targetPath = TrimTrailingSeparators(targetFolder) + u"/Kolvex2.dat";
  run.targetPath = targetPath;

  // 6. An existing target is moved aside, never deleted: to ".bak", ".bak~", ".bak~~", ...
  if (FileExists(targetPath)) {
    if (Show(kMsgOverwrite.Get(m_english), MB_ICONINFORMATION | MB_YESNO) != IDYES) return run;
    CString backupPath = targetPath + u".bak";
    MoveResult moved = MoveFileNoReplace(targetPath, backupPath);
    for (int tries = 1; moved == MoveResult::kNameTaken && tries < kMaxBackupTries; ++tries) {
      backupPath += u'~';
      moved = MoveFileNoReplace(targetPath, backupPath);
    }
    if (moved != MoveResult::kMoved) {
      run.outcome = Outcome::kFailed;
      Show(kMsgBackupFailed.Get(m_english), MB_ICONERROR);
      return run;
    }
    run.backupPath = backupPath;
  }

  // 7. The run.
  run.outcome = Outcome::kAborted;  // should the run leave by an exception
  run.report = RunConversion(sourcePath, targetPath, {m_english, m_onSourceRow});
  const RunReport& report = run.report;

  // 8. The outcome. The source's own message comes first, in either language.
  if (report.sourceOpenError) m_messages.Show(*report.sourceOpenError, MB_ICONERROR);
  if (report.stoppedBy) {
    // Shown as the framework shows an error that leaves a command handler.
    const CDBException& e = *report.stoppedBy;
    run.outcome = e.m_nRetCode == CDBException::kMissingTable ||
                          e.m_nRetCode == CDBException::kMissingColumn
                      ? Outcome::kAborted
                      : Outcome::kFailed;
    m_messages.Show(e.GetErrorMessage(), MB_ICONSTOP);
    return run;
  }
  if (!report.reachedEnd) {
    run.outcome = Outcome::kFailed;
    Show(kMsgRunFailed.Get(m_english), m_english ? MB_ICONINFORMATION : MB_ICONERROR);
    return run;
  }
  const ErrorCounters& counters = report.counters;
  CString message;
  if (counters.FinalDbErrorCode > 0 || counters.MemberRowErrors > 0 ||
      counters.LetterBodyErrors > 0) {
    run.outcome = Outcome::kErrors;
    message = Format(kMsgErrors.Get(m_english),
                     {counters.FinalDbErrorCode, counters.MemberRowErrors,
                      counters.LetterBodyErrors}) +
              FromUtf8(KOLVEX_SUPPORT_EMAIL);
  } else {
    run.outcome = Outcome::kSuccess;
    message = kMsgSuccess.Get(m_english);
  }
  // Rows the new database refused are told, not lost silently.
  if (report.refusedStatements > 0) {
    message += u"\n" + Format(kMsgRefusedNote.Get(m_english),
                              {static_cast<std::int32_t>(report.refusedStatements)});
  }
  Show(message, MB_ICONINFORMATION);
  return run;
}
