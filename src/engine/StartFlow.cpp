#include "engine/StartFlow.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <new>
#include <vector>

#include "engine/Messages.h"
#include "platform/Files.h"

namespace {

// The longest path SQLite's file layer takes, in bytes.
constexpr std::size_t kMaxDatabasePath = 512;
// The longest target path, its journal's name (the path and "-journal") within that.
constexpr std::size_t kLongestTargetPath = kMaxDatabasePath - (sizeof("-journal") - 1);

// A backup name is tried with this many "~" at most; past it something other than a taken
// name keeps the move from working.
constexpr int kMaxBackupTries = 64;


// The files SQLite keeps beside a database while it is written (a crashed writer's journal, a
// WAL with committed rows not yet copied into the file): they belong with it.
constexpr const char16_t* kCompanionSuffixes[] = {u"-journal", u"-wal", u"-shm"};

// Moves the file at path aside with its companions, each under the backup's name, to
// ".bak", ".bak~", ".bak~~", ...: never over anything. The backup's name, or none when
// nothing could be moved; then everything is where it was.
std::optional<CString> MoveAsideWithCompanions(const CString& path) {
  std::vector<const char16_t*> companions;
  for (const char16_t* suffix : kCompanionSuffixes)
    if (PathExists(path + suffix)) companions.push_back(suffix);
  CString backupPath = path + u".bak";
  for (int tries = 0; tries < kMaxBackupTries; ++tries, backupPath += u'~') {
    // A name whose companion names are taken is passed over like a taken name.
    if (std::any_of(companions.begin(), companions.end(),
                    [&](const char16_t* suffix) { return PathExists(backupPath + suffix); }))
      continue;
    const MoveResult moved = MoveFileNoReplace(path, backupPath);
    if (moved == MoveResult::kNameTaken) continue;
    if (moved != MoveResult::kMoved) return std::nullopt;
    for (std::size_t i = 0; i < companions.size(); ++i) {
      if (MoveFileNoReplace(path + companions[i], backupPath + companions[i]) == MoveResult::kMoved)
        continue;
      // Never a database apart from its journal: what was moved goes back.
      while (i-- > 0) MoveFileNoReplace(backupPath + companions[i], path + companions[i]);
      MoveFileNoReplace(backupPath, path);
      return std::nullopt;
    }
    return backupPath;
  }
  return std::nullopt;
}

// The cause the program knows of a target that could not be opened or written.
CString TargetCause(const SQLite::Database::Failure& failure, const CString& targetPath,
                    bool english) {
  const int primary = failure.code & 0xFF;
  if (primary == SQLite::kNoMem) return kMsgOutOfMemory.Get(english);
  if (FolderExists(targetPath)) return kMsgCauseFolderInTheWay.Get(english);
  if (primary == SQLite::kBusy || primary == SQLite::kLocked) return kMsgCauseLocked.Get(english);
  // The library's error number is not always the one of the failed call: ask the folder itself.
  const std::string folder = ToUtf8(targetPath.substr(0, targetPath.rfind(u'/') + 1));
  if (access(folder.c_str(), W_OK) != 0)
    return (errno == EROFS ? kMsgCauseReadOnly : kMsgCausePermission).Get(english);
  if (primary == SQLite::kFull || failure.code == SQLite::kIoErrWrite ||
      failure.systemErrno == ENOSPC || failure.systemErrno == EFBIG)
    return kMsgCauseDiskFull.Get(english);
  if (primary == SQLite::kReadOnly) return kMsgCauseReadOnly.Get(english);
  return Format(kMsgCauseOther.Get(english), FromUtf8(failure.message));
}

}  // namespace

// Hebrew reads right to left, aligned right.
unsigned StartFlow::Flags(unsigned flags) const {
  return m_english ? flags : (flags | MB_RTLREADING | MB_RIGHT);
}

int StartFlow::Show(const CString& text, unsigned flags) {
  return m_messages.Show(text, Flags(flags));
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

  // SQLite names a file by its absolute path, its journal's too, in at most 512 bytes: a longer
  // one is refused here, before an earlier file is moved aside for a run that cannot start.
  std::error_code error;
  const std::size_t absoluteLength =
      std::filesystem::absolute(ToUtf8(targetPath), error).string().size();
  if (absoluteLength > kLongestTargetPath) {
    Show(Format(kMsgTargetPathTooLong.Get(m_english),
                static_cast<std::int32_t>(std::min<std::size_t>(absoluteLength, INT32_MAX)),
                static_cast<std::int32_t>(kLongestTargetPath)),
         MB_ICONERROR);
    return run;
  }

  // The source is only read: never moved aside as the earlier target, never written over.
  if (SameFile(ToUtf8(sourcePath), ToUtf8(targetPath))) {
    Show(kMsgSourceIsTarget.Get(m_english), MB_ICONERROR);
    return run;
  }

  // One run per target folder: held from before the question until the new file is closed.
  const FolderLock lock(targetFolder);
  if (lock.HeldElsewhere()) {
    Show(kMsgRunInProgress.Get(m_english), MB_ICONERROR);
    return run;
  }

  // 6. An existing target is moved aside, never deleted: to ".bak", ".bak~", ".bak~~", ...
  // A link there, live or dangling, is an earlier file: moved aside as the link itself.
  const bool link = IsSymbolicLink(targetPath);
  if (link || FileExists(targetPath)) {
    // Not while another program writes it: it would lose what that program commits.
    if (!link && SQLite::HeldByAnotherConnection(targetPath)) {
      Show(kMsgEarlierInUse.Get(m_english), MB_ICONERROR);
      return run;
    }
    if (Show(kMsgOverwrite.Get(m_english), MB_ICONINFORMATION | MB_YESNO) != IDYES) return run;
    // A stop asked for before the move: nothing is moved.
    if (m_shouldStop && m_shouldStop()) {
      run.outcome = Outcome::kInterrupted;
      Show(CString(kMsgStopped.Get(m_english)) + u"\n" + kMsgNothingConverted.Get(m_english),
           MB_ICONERROR);
      return run;
    }
    run.backupPath = MoveAsideWithCompanions(targetPath);
    if (!run.backupPath) {
      run.outcome = Outcome::kFailed;
      Show(kMsgBackupFailed.Get(m_english), MB_ICONERROR);
      return run;
    }
  }

  // Lines added to an outcome's own text: that nothing was converted, where the earlier file is.
  CString backupLine;
  if (run.backupPath)
    backupLine = u"\n" + Format(kMsgBackupKept.Get(m_english), *run.backupPath);
  const CString nothingConverted = u"\n" + CString(kMsgNothingConverted.Get(m_english));

  // 7. The run.
  run.outcome = Outcome::kAborted;  // should the run leave by an exception
  try {
    run.report = RunConversion(sourcePath, targetPath, {m_english, m_onSourceRow, m_shouldStop});
  } catch (const std::bad_alloc&) {
    // The run's memory is freed on the way out, its transaction discarded: enough is left to
    // say so, and where the earlier file is.
    run.outcome = Outcome::kFailed;
    Show(kMsgRunFailed.Get(m_english) + CString(u"\n") + kMsgOutOfMemory.Get(m_english) +
             nothingConverted + backupLine,
         MB_ICONERROR);
    return run;
  }
  const RunReport& report = run.report;

  // 8. The outcome. The source's own message comes first, in either language; after the
  // outcome's own text, why it failed.
  if (report.sourceOpenError) m_messages.Show(*report.sourceOpenError, MB_ICONERROR);
  if (report.stoppedBy) {
    // Shown as the framework shows an error that leaves a command handler.
    const CDBException& e = *report.stoppedBy;
    run.outcome = e.m_nRetCode == CDBException::kMissingTable ||
                          e.m_nRetCode == CDBException::kMissingColumn
                      ? Outcome::kAborted
                      : Outcome::kFailed;
    m_messages.Show(e.GetErrorMessage() + nothingConverted + backupLine, MB_ICONSTOP);
    return run;
  }
  if (report.stopRequested) {
    run.outcome = Outcome::kInterrupted;
    Show(kMsgStopped.Get(m_english) + nothingConverted + backupLine, MB_ICONERROR);
    return run;
  }
  const unsigned failedFlags = m_english ? MB_ICONINFORMATION : MB_ICONERROR;
  if (!report.reachedEnd) {
    run.outcome = Outcome::kFailed;
    CString cause;
    if (report.targetFailure) cause = u"\n" + TargetCause(*report.targetFailure, targetPath, m_english);
    Show(kMsgRunFailed.Get(m_english) + cause + nothingConverted + backupLine, failedFlags);
    return run;
  }
  if (report.checkFailure) {
    run.outcome = Outcome::kFailed;
    Show(kMsgRunFailed.Get(m_english) + CString(u"\n") + kMsgNotChecked.Get(m_english) + u"\n" +
             TargetCause(*report.checkFailure, targetPath, m_english) + backupLine,
         failedFlags);
    return run;
  }
  if (report.integrity != "ok") {
    run.outcome = Outcome::kFailed;
    Show(kMsgRunFailed.Get(m_english) + CString(u"\n") +
             Format(kMsgIntegrityFailed.Get(m_english), FromUtf8(report.integrity)) + backupLine,
         failedFlags);
    return run;
  }
  const ErrorCounters& counters = report.counters;
  CString message;
  if (counters.FinalDbErrorCode > 0 || counters.MemberRowErrors > 0 ||
      counters.LetterBodyErrors > 0) {
    run.outcome = Outcome::kErrors;
    message = Format(kMsgErrors.Get(m_english), counters.FinalDbErrorCode, counters.MemberRowErrors,
                     counters.LetterBodyErrors) +
              FromUtf8(KOLVEX_SUPPORT_EMAIL);
  } else {
    run.outcome = Outcome::kSuccess;
    message = kMsgSuccess.Get(m_english);
  }
  // Rows the new database refused are told, not lost silently, and named in the details.
  CString details;
  if (report.refusedStatements > 0) {
    message += u"\n" + Format(kMsgRefusedNote.Get(m_english),
                              static_cast<std::int32_t>(report.refusedStatements));
    for (const Refusal& refusal : report.refused)
      details += (details.empty() ? u"" : u"\n") + DescribeRefusal(refusal, m_english);
  }
  message += backupLine;
  if (details.empty())
    Show(message, MB_ICONINFORMATION);
  else
    m_messages.ShowWithDetails(message, Flags(MB_ICONINFORMATION), details);
  return run;
}

CString DescribeRefusal(const Refusal& refusal, bool english) {
  CString from = kMsgRefusalNoSource.Get(english);
  if (refusal.source) {
    from = Format(kMsgRefusalSource.Get(english), refusal.source->table,
                  static_cast<std::int32_t>(refusal.source->row));
    if (refusal.source->key) from += u" (ID " + *refusal.source->key + u")";
  }
  // SQLite names the columns of a constraint after the colon.
  const std::size_t colon = refusal.reason.find(": ");
  const CString columns =
      colon == std::string::npos ? CString() : u" (" + FromUtf8(refusal.reason.substr(colon + 2)) + u")";
  CString why;
  switch (refusal.code) {
    case SQLite::kConstraintUnique:
    case SQLite::kConstraintPrimaryKey: why = kMsgRepeatedValue.Get(english) + columns; break;
    case SQLite::kConstraintNotNull: why = kMsgMissingValue.Get(english) + columns; break;
    case SQLite::kConstraintDatatype:
    case SQLite::kMismatch: why = kMsgWrongKind.Get(english) + columns; break;
    default: why = FromUtf8(refusal.reason);
  }
  return Format(kMsgRefusalTarget.Get(english), from, refusal.targetTable, why);
}
