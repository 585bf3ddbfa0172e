#include "engine/StartFlow.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "engine/Messages.h"
#include "engine/OutputFiles.h"
#include "engine/TargetFiles.h"
#include "platform/Files.h"

namespace {

// The longest path SQLite's file layer takes, in bytes.
constexpr std::size_t kMaxDatabasePath = 512;
// The longest path of the new file, its journal's name (the path and "-journal") within that.
constexpr std::size_t kLongestTargetPath = kMaxDatabasePath - (sizeof("-journal") - 1);
// How much longer the temporary name is than Kolvex2.dat.
constexpr std::size_t kTemporaryExtra = kTemporaryNameLength - (sizeof(kTargetName) - 1);

// The cause the program knows of a target that could not be opened or written.
CString TargetCause(const SQLite::Database::Failure& failure, const std::string& folderPath,
                    bool english) {
  const int primary = failure.code & 0xFF;
  const int number = failure.systemErrno;
  if (primary == SQLite::kNoMem || number == ENOMEM) return kMsgOutOfMemory.Get(english);
  if (IsDescriptorLimit(number)) return kMsgCauseDescriptorLimit.Get(english);
  if (primary == SQLite::kBusy || primary == SQLite::kLocked) return kMsgCauseLocked.Get(english);
  // The library's error number is not always the one of the failed call: ask the folder itself.
  if (const std::optional<WriteRefusal> refusal = FolderWriteRefusal(folderPath))
    return (*refusal == WriteRefusal::kReadOnly ? kMsgCauseReadOnly : kMsgCausePermission)
        .Get(english);
  if (primary == SQLite::kFull || IsDiskFull(number) || IsQuotaFull(number))
    return kMsgCauseDiskFull.Get(english);
  if (IsIoError(number)) return kMsgCauseIoError.Get(english);
  // A write refused without a number the program knows: a limit on the file's size, as a
  // full disk.
  if (failure.code == SQLite::kIoErrWrite) return kMsgCauseDiskFull.Get(english);
  if (primary == SQLite::kReadOnly) return kMsgCauseReadOnly.Get(english);
  return Format(kMsgCauseOther.Get(english),
                Isolate(FromUtf8(failure.message), Embedded::kLeftToRight, english));
}

// The cause of a failed step on a name of the target folder, from the system's error number.
CString StepCause(int error, const std::string& folderPath, bool english) {
  if (IsDiskFull(error) || IsQuotaFull(error)) return kMsgCauseDiskFull.Get(english);
  if (IsIoError(error)) return kMsgCauseIoError.Get(english);
  if (IsDescriptorLimit(error)) return kMsgCauseDescriptorLimit.Get(english);
  if (const std::optional<WriteRefusal> refusal = FolderWriteRefusal(folderPath))
    return (*refusal == WriteRefusal::kReadOnly ? kMsgCauseReadOnly : kMsgCausePermission)
        .Get(english);
  if (error == EROFS) return kMsgCauseReadOnly.Get(english);
  if (error == EACCES || error == EPERM) return kMsgCausePermission.Get(english);
  return FromUtf8(SystemErrorText(error));
}

// Why the swap did not put the new file in place.
CString SwapCause(const SwapResult& swap, const std::string& folderPath, bool english) {
  switch (swap.kind) {
    case SwapResult::Kind::kBackupNamesTaken: return kMsgBackupNamesTaken.Get(english);
    case SwapResult::Kind::kBackupFailed: return kMsgBackupFailed.Get(english);
    case SwapResult::Kind::kNewFileGone: return kMsgNewFileGone.Get(english);
    case SwapResult::Kind::kNotRecorded:
      return Format(kMsgNotRecorded.Get(english), StepCause(swap.error, folderPath, english));
    default: break;
  }
  return Format(kMsgNewNameFailed.Get(english), StepCause(swap.error, folderPath, english));
}

// A file system that cannot rename the new file at all (rather than one that failed).
bool CannotRename(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
         error == EXDEV;
}

CString Named(const std::string& name, bool english) {
  return Isolate(FromUtf8(name), Embedded::kLeftToRight, english);
}

// The lines that say where each file stands that could not be put back.
void TellMisplaced(const std::vector<Misplaced>& misplaced, std::vector<CString>& lines,
                   bool english) {
  for (const Misplaced& file : misplaced)
    lines.push_back(
        Format(kMsgMisplaced.Get(english), Named(file.name, english), Named(file.now, english)));
}

// Why the earlier file's family cannot be moved.
CString FamilyCause(const FamilyProblem& problem, bool english) {
  const CString name = Named(problem.name, english);
  switch (problem.kind) {
    case FamilyProblem::Kind::kNotAFile: return Format(kMsgNotAFile.Get(english), name);
    case FamilyProblem::Kind::kCannotLookAt:
      return Format(kMsgCannotLookAt.Get(english), name, FromUtf8(SystemErrorText(problem.error)));
    case FamilyProblem::Kind::kNotTheUsers: break;
  }
  return Format(kMsgCompanionNotTheUsers.Get(english), name);
}

// A path on a line of its own after a message, then what to do.
CString WithPath(const Message& message, const CString& path, const Message& nextStep,
                 bool english) {
  return message.Get(english) + (u"\n" + Isolate(path, Embedded::kLeftToRight, english)) + u"\n" +
         nextStep.Get(english);
}

// The run's new file under its temporary name, removed unless kept: an exception's way out
// included. The run's record of it goes once the file is gone.
class NewFile {
 public:
  NewFile(const TargetFolder& folder, const std::string& name) : m_folder(folder), m_name(name) {}
  ~NewFile() { Discard(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // What the run says it made there (none: it made nothing).
  void Made(const std::optional<FileIdentity>& identity) {
    m_identity = identity;
    m_told = true;
  }
  void Keep() { m_done = true; }
  void Discard() {
    if (m_done) return;
    m_done = true;
    // A run that did not come back to tell made whatever holds the name now: the name was free
    // under the folder's lock.
    const std::optional<FileIdentity> identity =
        m_told ? m_identity : m_folder.EntryIdentity(m_name);
    // A file that stays is the next run's to remove, by the record.
    if (identity && m_folder.EntryIdentity(m_name) == identity &&
        !m_folder.RemoveIf(m_name, *identity).Done())
      return;
    ForgetRun(m_folder);
  }

 private:
  const TargetFolder& m_folder;
  const std::string& m_name;
  std::optional<FileIdentity> m_identity;
  bool m_told = false;
  bool m_done = false;
};

}  // namespace

// Hebrew reads right to left, aligned right.
unsigned StartFlow::Flags(unsigned flags) const {
  return m_english ? flags : (flags | MB_RTLREADING | MB_RIGHT);
}

int StartFlow::Show(const CString& text, unsigned flags, MessageKind kind) {
  return m_messages.Show({text, Flags(flags), kind});
}

void StartFlow::End(LastRun& run, Outcome outcome, const CString& text, unsigned flags) {
  run.outcome = outcome;
  Show(text, flags, MessageKind::kProblem);
}

bool StartFlow::StopAsked() const { return m_shouldStop && m_shouldStop(); }

// A failure takes the error icon, in either language.
unsigned StartFlow::FailedFlags() const { return MB_ICONERROR; }

CString StartFlow::RunFailed(const CString& cause) const {
  return kMsgRunFailed.Get(m_english) + (u"\n" + cause);
}

CString StartFlow::Ending::Told(CString text) const {
  text += notConverted;
  for (const CString& line : tail) text += u"\n" + line;
  return text;
}

LastRun StartFlow::Start(const CString& sourceText, const CString& targetText) {
  LastRun run;
  Ending ending;
  // Whatever leaves the flow ends it here: failed, said, and its new file thrown away on the way.
  try {
    Convert(sourceText, targetText, run, ending);
  } catch (const std::bad_alloc&) {
    // The run's memory is freed on the way out, its transaction discarded: enough is left to
    // say so.
    End(run, Outcome::kFailed, ending.Told(RunFailed(kMsgOutOfMemory.Get(m_english))),
        MB_ICONERROR);
  } catch (const std::system_error& e) {
    const bool limit = e.code() == std::errc::resource_unavailable_try_again;
    End(run, Outcome::kFailed,
        ending.Told(
            RunFailed(limit ? CString(kMsgProcessLimit.Get(m_english)) : FromUtf8(e.what()))),
        FailedFlags());
  } catch (const std::exception& e) {
    End(run, Outcome::kFailed, ending.Told(RunFailed(FromUtf8(e.what()))), FailedFlags());
  }
  return run;
}

void StartFlow::Convert(const CString& sourceText, const CString& targetText, LastRun& run,
                        Ending& ending) {
  // 1. The two paths, without white space at either end: these texts from here on.
  const CString sourcePath = Trim(sourceText);
  const CString targetFolder = Trim(targetText);
  run.sourcePath = sourcePath;

  // 2-4. Both given, the source a file, the target a folder.
  if (sourcePath.empty() || targetFolder.empty())
    return End(run, Outcome::kRefused, kMsgEmptyPaths.Get(m_english), MB_ICONINFORMATION);
  if (!FileExists(sourcePath))
    return End(run, Outcome::kRefused,
               WithPath(kMsgSourceNotFound, sourcePath, kMsgCheckSourcePath, m_english),
               MB_ICONINFORMATION);
  if (!FolderExists(targetFolder))
    return End(run, Outcome::kRefused,
               WithPath(kMsgTargetFolderMissing, targetFolder, kMsgCheckTargetPath, m_english),
               MB_ICONINFORMATION);

  // 5. The target file directly in the folder.
  const CString targetPath = InFolder(targetFolder, u"Kolvex2.dat");
  run.targetPath = targetPath;

  // One run per target folder. The folder is held open from here until the new file is in
  // place, and every file of the run is reached through it.
  const TargetFolder folder(targetFolder);
  switch (folder.GetState()) {
    case TargetFolder::State::kHeld: break;
    case TargetFolder::State::kHeldByAnotherRun:
      return End(run, Outcome::kRefused, kMsgRunInProgress.Get(m_english), MB_ICONERROR);
    case TargetFolder::State::kHeldByAnotherProgram:
      return End(run, Outcome::kRefused, kMsgFolderLockedByOther.Get(m_english), MB_ICONERROR);
    case TargetFolder::State::kCannotOpen:
      return End(run, Outcome::kRefused,
                 folder.OpenError() == EACCES
                     ? CString(kMsgFolderNotReadable.Get(m_english))
                     : Format(kMsgFolderCannotOpen.Get(m_english),
                              FromUtf8(SystemErrorText(folder.OpenError()))),
                 MB_ICONERROR);
  }
  // The folder's own path, links resolved, names the run's files for SQLite: text that does
  // not name it exactly is refused rather than sent elsewhere.
  const std::string folderPath = folder.Path();
  if (!IsUtf8(folderPath))
    return End(run, Outcome::kRefused, kMsgPathNotUtf8.Get(m_english), MB_ICONERROR);

  // The source is only read: never moved aside with the earlier target, never written over.
  if (IsAmongTargetFiles(folder, ToUtf8(sourcePath)))
    return End(run, Outcome::kRefused, kMsgSourceIsTarget.Get(m_english), MB_ICONERROR);

  // SQLite names a file by its absolute path, its journal's too, in at most 512 bytes, links
  // resolved: a longer one is refused before anything is made.
  const std::size_t targetLength = folderPath.size() + 1 + (sizeof(kTargetName) - 1);
  if (folderPath.empty() || targetLength + kTemporaryExtra > kLongestTargetPath) {
    return End(run, Outcome::kRefused,
               Format(kMsgTargetPathTooLong.Get(m_english),
                      static_cast<std::int32_t>(std::min<std::size_t>(targetLength, INT32_MAX)),
                      static_cast<std::int32_t>(kLongestTargetPath - kTemporaryExtra)),
               MB_ICONERROR);
  }

  // What a run that died left is finished, undone or removed before anything else.
  const Recovery recovery = RecoverFolder(folder);
  if (recovery.failed) {
    std::vector<CString> lines;
    TellMisplaced(recovery.misplaced, lines, m_english);
    CString text =
        RunFailed(Format(kMsgRecoveryFailed.Get(m_english),
                         recovery.error != 0 ? StepCause(recovery.error, folderPath, m_english)
                                             : Named(kSwapRecordName, m_english)));
    for (const CString& line : lines) text += u"\n" + line;
    return End(run, Outcome::kFailed, text, FailedFlags());
  }
  if (recovery.swap == Recovery::Swap::kFinished)
    ending.tail.push_back(
        recovery.backupName ? Format(kMsgSwapFinished.Get(m_english),
                                     Isolate(InFolder(targetFolder, FromUtf8(*recovery.backupName)),
                                             Embedded::kLeftToRight, m_english))
                            : CString(kMsgSwapFinishedAlone.Get(m_english)));
  if (recovery.swap == Recovery::Swap::kUndone)
    ending.tail.push_back(kMsgSwapUndone.Get(m_english));
  run.leftoversRemoved = recovery.removed;
  if (!run.leftoversRemoved.empty()) {
    CString names;
    for (const std::string& name : run.leftoversRemoved)
      names += (names.empty() ? u"" : u", ") +
               Isolate(FromUtf8(name), Embedded::kLeftToRight, m_english);
    ending.tail.push_back(Format(kMsgLeftoversRemoved.Get(m_english),
                                 static_cast<std::int32_t>(run.leftoversRemoved.size()), names));
  }
  const bool earlier = folder.HasEntry(kTargetName) && !folder.IsFolder(kTargetName);
  // A run that does not convert says so, and what became of the earlier file.
  ending.notConverted = u"\n" + CString(kMsgNothingConverted.Get(m_english)) + u"\n" +
                        (earlier ? kMsgEarlierUnchanged : kMsgNoFileMade).Get(m_english);

  // A folder where the new file should be: told before anything is read.
  if (folder.IsFolder(kTargetName)) {
    return End(run, Outcome::kFailed,
               ending.Told(RunFailed(kMsgCauseFolderInTheWay.Get(m_english))), FailedFlags());
  }

  // Nothing at the family's names is opened that could block, and nothing the run could not
  // keep away from the new file is left to meet it.
  if (const std::optional<FamilyProblem> problem = CheckEarlierFamily(folder))
    return End(run, Outcome::kRefused, FamilyCause(*problem, m_english), MB_ICONERROR);

  // The old database is opened and looked at before anything is asked: one that cannot be
  // converted is told without a question.
  CDatabase source;
  if (!OpenSource(source, sourcePath, run.report)) {
    run.outcome = Classify(run.report);
    const auto [text, flags] = NotConverted(run.report, std::nullopt, folderPath);
    Show(ending.Told(text), flags, MessageKind::kProblem);
    return;
  }

  // 6. An existing target is asked about; it stays in place until the new file is complete.
  // A link there, live or dangling, is an earlier file, moved aside as the link itself.
  if (earlier) {
    // Not while another program writes it: it would lose what that program commits.
    if (!folder.IsLink(kTargetName) &&
        SQLite::HeldByAnotherConnection(FromUtf8(folderPath + "/" + kTargetName)))
      return End(run, Outcome::kRefused, kMsgEarlierInUse.Get(m_english), MB_ICONERROR);
    // Yes keeps the earlier file under a backup name, which the question names.
    CString question = kMsgOverwrite.Get(m_english);
    if (const std::optional<std::string> backup = FreeBackupName(folder))
      question += u"\n" + Format(kMsgOverwriteKeeps.Get(m_english),
                                 Isolate(FromUtf8(*backup), Embedded::kLeftToRight, m_english));
    const int answer = Show(question, MB_ICONINFORMATION | MB_YESNO, MessageKind::kQuestion);
    if (!StopAsked() && answer != IDYES) return;
  }
  if (StopAsked())
    return End(run, Outcome::kInterrupted, ending.Told(kMsgStopped.Get(m_english)), MB_ICONERROR);

  // From the answer to the end of the swap, an earlier SQLite database is held with SQLite's
  // own lock, so that nothing writes into what becomes the backup, and made one file, so that
  // no journal or WAL of it is ever moved on its own or left beside the new file.
  std::optional<SQLite::HeldDatabase> earlierHeld;
  const std::optional<bool> isDatabase = IsSQLiteDatabase(folder, kTargetName);
  if (earlier && !isDatabase) {
    return End(
        run, Outcome::kFailed,
        ending.Told(RunFailed(Format(kMsgCannotLookAt.Get(m_english), Named(kTargetName, m_english),
                                     StepCause(errno, folderPath, m_english)))),
        FailedFlags());
  }
  if (earlier && *isDatabase) {
    earlierHeld.emplace(FromUtf8(folderPath + "/" + kTargetName));
    if (earlierHeld->GetState() == SQLite::HeldDatabase::State::kInUse)
      return End(run, Outcome::kRefused, kMsgEarlierInUse.Get(m_english), MB_ICONERROR);
    const std::optional<FileIdentity> there = folder.EntryIdentity(kTargetName);
    const auto identity = earlierHeld->Identity();
    // SQLite goes on when it cannot remove a journal or WAL it no longer needs: one left
    // would be replayed into whatever file has the name next.
    const bool oneFile = !folder.HasEntry(std::string(kTargetName) + "-journal") &&
                         !folder.HasEntry(std::string(kTargetName) + "-wal");
    if (earlierHeld->GetState() != SQLite::HeldDatabase::State::kHeld || !identity || !there ||
        there->device != identity->first || there->inode != identity->second || !oneFile) {
      const std::string why = !earlierHeld->Failure().empty() ? earlierHeld->Failure()
                              : oneFile                       ? "the file was replaced"
                                        : "its journal or WAL could not be removed";
      return End(
          run, Outcome::kFailed,
          ending.Told(RunFailed(Format(kMsgEarlierNotHeld.Get(m_english),
                                       Isolate(FromUtf8(why), Embedded::kLeftToRight, m_english)))),
          FailedFlags());
    }
  }

  // 7. The run, into a new file under a temporary name, recorded before it is made.
  const std::optional<std::string> temporary = FreeTemporaryName(folder);
  if (!temporary)
    return End(run, Outcome::kFailed, ending.Told(kMsgRunFailed.Get(m_english)), FailedFlags());
  if (const Step recorded = RecordRun(folder, *temporary); !recorded.Done()) {
    return End(run, Outcome::kFailed,
               ending.Told(RunFailed(Format(kMsgNotRecorded.Get(m_english),
                                            StepCause(recorded.error, folderPath, m_english)))),
               FailedFlags());
  }
  // Whatever does not end in the swap throws the new file away, an exception's way out too.
  NewFile made(folder, *temporary);
  run.report = RunConversion(source, FromUtf8(folderPath + "/" + *temporary),
                             {m_english, m_onSourceRow, m_shouldStop});
  const RunReport& report = run.report;
  made.Made(report.created);

  // 8. The outcome.
  run.outcome = Classify(report);
  // Complete and checked: the earlier file moves aside and the new one takes its name, with
  // the stop signals waiting those few steps.
  std::optional<SwapResult> swap;
  if (IsConversion(run.outcome)) {
    const StopSignalsHeld held;
    // Where the held file cannot be moved aside, it is let go just before: under the folder's
    // lock no run of this program takes it, and another program that opens it in that instant
    // makes the move fail, which leaves it as it was.
    if (!OpenFilesCanBeRenamed()) earlierHeld.reset();
    swap = SwapIntoPlace(folder, *temporary, *report.created);
  }
  earlierHeld.reset();  // the earlier file, wherever it is now, is the user's again
  if (swap && swap->kind != SwapResult::Kind::kDone) run.outcome = Outcome::kFailed;
  if (!IsConversion(run.outcome)) {
    // A file system that cannot rename it keeps the complete new file where the user finds it.
    if (swap && swap->kind == SwapResult::Kind::kNameFailed && swap->misplaced.empty() &&
        CannotRename(swap->error) && folder.EntryIdentity(*temporary) == report.created) {
      made.Keep();
      ForgetRun(folder);
      ending.tail.push_back(Format(kMsgNewFileKept.Get(m_english),
                                   Isolate(InFolder(targetFolder, FromUtf8(*temporary)),
                                           Embedded::kLeftToRight, m_english)));
    } else {
      made.Discard();
    }
    if (swap) TellMisplaced(swap->misplaced, ending.tail, m_english);
    const auto [text, flags] = NotConverted(report, swap, folderPath);
    Show(ending.Told(text), flags, MessageKind::kProblem);
    return;
  }
  made.Keep();
  if (swap->backupName)
    run.backupPath = targetPath + FromUtf8(swap->backupName->substr(sizeof(kTargetName) - 1));
  // Steps after the new file took its name that failed: converted, and told so, never as a
  // plain success.
  std::vector<CString> warnings;
  for (const auto& [what, error] : swap->unfinished) {
    const CString cause = StepCause(error, folderPath, m_english);
    switch (what) {
      case SwapResult::Unfinished::kEarlierNotNamed:
        warnings.push_back(Format(kMsgEarlierNotNamed.Get(m_english), cause,
                                  Named(*temporary, m_english),
                                  Named(swap->backupName.value_or(""), m_english)));
        break;
      case SwapResult::Unfinished::kNotSynced:
        warnings.push_back(Format(kMsgNotSynced.Get(m_english), cause));
        break;
      case SwapResult::Unfinished::kRecordLeft:
        warnings.push_back(
            Format(kMsgRecordLeft.Get(m_english), Named(kSwapRecordName, m_english), cause));
        break;
    }
  }
  if (const Step forgotten = ForgetRun(folder); !forgotten.Done())
    warnings.push_back(Format(kMsgRecordLeft.Get(m_english), Named(kRunRecordName, m_english),
                              StepCause(forgotten.error, folderPath, m_english)));
  const bool plain = run.outcome == Outcome::kSuccess;
  if (!warnings.empty()) run.outcome = Outcome::kErrors;

  CString message = plain ? CString(kMsgSuccess.Get(m_english)) : ErrorsText(report.counters);
  for (const CString& warning : warnings) message += u"\n" + warning;
  // Rows the new database refused are told, not lost silently, and named in the details.
  CString details;
  if (!report.refused.empty()) {
    message +=
        u"\n" +
        Format(kMsgRefusedNote.Get(m_english), static_cast<std::int32_t>(report.refused.size())) +
        u" " + kMsgRefusedListed.Get(m_english);
    for (const Refusal& refusal : report.refused)
      details += (details.empty() ? u"" : u"\n") + DescribeRefusal(refusal, m_english);
  }
  if (!report.ledgers.empty()) message += u"\n" + DescribeLedgers(report.ledgers, m_english);
  if (!m_check) message += u"\n" + WhereTheFilesAre(run, m_english);
  for (const CString& line : ending.tail) message += u"\n" + line;
  // A conversion that refused records, or whose ledgers differ, is told with a warning.
  const unsigned icon = run.outcome == Outcome::kSuccess && report.refused.empty()
                            ? MB_ICONINFORMATION
                            : MB_ICONWARNING;
  // The report is of the run as it stands when the user asks, and never replaces a file the
  // run read or keeps.
  ReportSaver save;
  if (m_writeReport) {
    save.refusal = [&run, folderPath, this](const std::string& path) -> std::optional<CString> {
      switch (CheckOutput(path, ToUtf8(run.sourcePath), folderPath)) {
        case OutputProblem::kRunFile: return CString(kMsgSavedReportIsRunFile.Get(m_english));
        case OutputProblem::kLinkNotFollowed:
          return CString(kMsgSavedReportThroughLink.Get(m_english));
        case OutputProblem::kNone: break;
      }
      return std::nullopt;
    };
    save.write = [&](const std::string& path) { return m_writeReport(path, run, message); };
  }
  m_messages.Show({message, Flags(icon), MessageKind::kOutcome, details,
                   TrimTrailingSeparators(targetFolder) + u"/Kolvex2-report.pdf", save});
}

CString StartFlow::ErrorsText(const ErrorCounters& counters) const {
  return Format(kMsgErrors.Get(m_english), counters.FinalDbErrorCode, counters.MemberRowErrors,
                counters.LetterBodyErrors) +
         Isolate(FromUtf8(KOLVEX_SUPPORT_EMAIL), Embedded::kLeftToRight, m_english);
}

std::pair<CString, unsigned> StartFlow::NotConverted(const RunReport& report,
                                                     const std::optional<SwapResult>& swap,
                                                     const std::string& folderPath) const {
  const auto failed = [this](const CString& cause) {
    return std::pair{RunFailed(cause), FailedFlags()};
  };
  // Shown as the framework shows an error that leaves a command handler.
  if (report.notVersion1)
    return {kMsgNotVersion1.Get(m_english) + (u"\n" + CString(kMsgChooseVersion1.Get(m_english))),
            MB_ICONSTOP};
  if (report.stoppedBy) return {DescribeSourceError(*report.stoppedBy, m_english), MB_ICONSTOP};
  if (report.sourceOpenError)
    return failed(DescribeSourceError(*report.sourceOpenError, m_english));
  if (report.stopRequested) return {kMsgStopped.Get(m_english), MB_ICONERROR};
  if (!report.reachedEnd) {
    if (!report.targetFailure) return {kMsgRunFailed.Get(m_english), FailedFlags()};
    return failed(TargetCause(*report.targetFailure, folderPath, m_english));
  }
  // A commit that failed kept no row: the errors text with its code, and nothing converted.
  if (report.counters.FinalDbErrorCode != 0) {
    CString text = ErrorsText(report.counters);
    if (report.targetFailure)
      text += u"\n" + TargetCause(*report.targetFailure, folderPath, m_english);
    return {text, FailedFlags()};
  }
  if (report.checkFailure)
    return failed(kMsgNotChecked.Get(m_english) +
                  (u"\n" + TargetCause(*report.checkFailure, folderPath, m_english)));
  if (report.integrity != "ok")
    return failed(Format(kMsgIntegrityFailed.Get(m_english), FromUtf8(report.integrity)));
  return failed(SwapCause(*swap, folderPath, m_english));
}

CString DescribeSourceError(const CDBException& error, bool english) {
  const auto table = [english](const CString& name) {
    const CString isolated = Isolate(name, NameDirection(name), english);
    if (const std::optional<CString> kind = TableKind(name, english))
      return Format(kMsgTableInWords.Get(english), *kind, isolated);
    return Format(kMsgTableByName.Get(english), isolated);
  };
  const CString check = kMsgChooseVersion1.Get(english);
  switch (error.m_nRetCode) {
    case CDBException::kMissingTable:
      return Format(kMsgSourceMissingTable.Get(english), table(error.m_table)) + u"\n" + check;
    case CDBException::kMissingColumn:
      return Format(kMsgSourceMissingColumn.Get(english),
                    Isolate(error.m_column, NameDirection(error.m_column), english),
                    table(error.m_table)) +
             u"\n" + check;
    case CDBException::kCannotOpen: return kMsgSourceNotAccess.Get(english) + (u"\n" + check);
    case CDBException::kVersion2File: return kMsgSourceVersion2.Get(english);
    case CDBException::kNoReadPermission: return kMsgSourceNoPermission.Get(english);
    case CDBException::kDamaged: return kMsgSourceDamaged.Get(english);
    case CDBException::kReaderNotStarted: return kMsgReaderNotStarted.Get(english);
    case CDBException::kReaderMissing: return kMsgReaderMissing.Get(english);
    case CDBException::kDescriptorLimit: return kMsgSourceDescriptorLimit.Get(english);
    case CDBException::kProcessLimit: return kMsgSourceProcessLimit.Get(english);
    case CDBException::kReadError: return kMsgSourceReadError.Get(english);
    case CDBException::kReaderSignalled:
      return Format((error.m_stopped ? kMsgReaderStopped : kMsgReaderEnded).Get(english),
                    static_cast<std::int32_t>(error.m_signal));
    case CDBException::kBadQuery: break;
  }
  // A query the layer cannot answer is the program's own fault: told as it is.
  return Isolate(error.GetErrorMessage(), Embedded::kLeftToRight, english);
}

CString WhereTheFilesAre(const LastRun& run, bool english) {
  // In full, as the user finds them from anywhere.
  const auto full = [english](const CString& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(ToUtf8(path), error);
    return Isolate(error ? path : FromUtf8(absolute.lexically_normal().string()),
                   Embedded::kLeftToRight, english);
  };
  CString text = Format(kMsgNewFileAt.Get(english), full(run.targetPath));
  if (run.backupPath) text += u"\n" + Format(kMsgBackupKept.Get(english), full(*run.backupPath));
  return text;
}

CString DescribeRefusal(const Refusal& refusal, bool english) {
  if (const std::optional<RecordInfo> record = DescribeRecord(refusal, english)) {
    // A label that opens with the kind's own word (a letter titled "letter of thanks") says it.
    // Letter case aside, and the isolate a name from the file starts with.
    const CString label = FoldCase(record->label);
    const CString kind = FoldCase(record->kind) + u" ";
    const bool saysKind = label.starts_with(kind) || label.starts_with(u"\u2068" + kind);
    return saysKind
               ? record->label + u": " + record->why
               : Format(kMsgRecordRefused.Get(english), record->kind, record->label, record->why);
  }
  CString from = kMsgRefusalNoSource.Get(english);
  if (refusal.source) {
    from = Format(kMsgRefusalSource.Get(english),
                  Isolate(refusal.source->table, Embedded::kLeftToRight, english),
                  static_cast<std::int32_t>(refusal.source->row));
    if (refusal.source->key)
      from +=
          u" (" + Isolate(u"ID " + *refusal.source->key, Embedded::kOwnDirection, english) + u")";
  }
  // SQLite names the columns of a constraint after the colon.
  const std::size_t colon = refusal.reason.find(": ");
  const CString columns = colon == std::string::npos
                              ? CString()
                              : u" (" +
                                    Isolate(FromUtf8(refusal.reason.substr(colon + 2)),
                                            Embedded::kLeftToRight, english) +
                                    u")";
  CString why;
  switch (refusal.code) {
    case SQLite::kConstraintUnique:
    case SQLite::kConstraintPrimaryKey: why = kMsgRepeatedValue.Get(english) + columns; break;
    case SQLite::kConstraintNotNull: why = kMsgMissingValue.Get(english) + columns; break;
    case SQLite::kConstraintDatatype:
    case SQLite::kMismatch: why = kMsgWrongKind.Get(english) + columns; break;
    default: why = Isolate(FromUtf8(refusal.reason), Embedded::kLeftToRight, english);
  }
  return Format(kMsgRefusalTarget.Get(english), from,
                Isolate(refusal.targetTable, Embedded::kLeftToRight, english), why);
}
