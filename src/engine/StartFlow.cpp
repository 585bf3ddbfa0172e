#include "engine/StartFlow.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// The cause the program knows of a failed step on a file of the target folder, from the
// system's error number. library: SQLite's failure, when SQLite took the step.
CString Cause(int error, const SQLite::Database::Failure* library, const std::string& folderPath,
              bool english) {
  const int primary = library != nullptr ? library->code & 0xFF : 0;
  const bool full = primary == SQLite::kFull || IsDiskFull(error) || IsQuotaFull(error);
  if (library != nullptr && (primary == SQLite::kNoMem || error == ENOMEM))
    return kMsgOutOfMemory.Get(english);
  if (IsDescriptorLimit(error)) return kMsgCauseDescriptorLimit.Get(english);
  if (primary == SQLite::kBusy || primary == SQLite::kLocked) return kMsgCauseLocked.Get(english);
  // The library's error number is not always the one of the failed call, so the folder itself
  // is asked first; the system's own number is.
  if (library == nullptr && full) return kMsgCauseDiskFull.Get(english);
  if (library == nullptr && IsIoError(error)) return kMsgCauseIoError.Get(english);
  if (const std::optional<WriteRefusal> refusal = FolderWriteRefusal(folderPath))
    return (*refusal == WriteRefusal::kReadOnly ? kMsgCauseReadOnly : kMsgCausePermission)
        .Get(english);
  if (full) return kMsgCauseDiskFull.Get(english);
  if (IsIoError(error)) return kMsgCauseIoError.Get(english);
  if (library != nullptr) {
    // A write refused without a number the program knows: a limit on the file's size, as a
    // full disk.
    if (library->code == SQLite::kIoErrWrite) return kMsgCauseDiskFull.Get(english);
    if (primary == SQLite::kReadOnly) return kMsgCauseReadOnly.Get(english);
    return Format(kMsgCauseOther.Get(english),
                  Isolate(FromUtf8(library->message), Embedded::kLeftToRight, english));
  }
  if (error == EROFS) return kMsgCauseReadOnly.Get(english);
  if (error == EACCES || error == EPERM) return kMsgCausePermission.Get(english);
  return FromUtf8(SystemErrorText(error));
}

CString Cause(const SQLite::Database::Failure& failure, const std::string& folderPath,
              bool english) {
  return Cause(failure.systemErrno, &failure, folderPath, english);
}

CString Cause(int error, const std::string& folderPath, bool english) {
  return Cause(error, nullptr, folderPath, english);
}

// Why the swap did not put the new file in place.
CString SwapCause(const SwapResult& swap, const std::string& folderPath, bool english) {
  switch (swap.kind) {
    case SwapResult::Kind::kBackupNamesTaken: return kMsgBackupNamesTaken.Get(english);
    case SwapResult::Kind::kBackupFailed: return kMsgBackupFailed.Get(english);
    case SwapResult::Kind::kNewFileGone: return kMsgNewFileGone.Get(english);
    case SwapResult::Kind::kNotRecorded:
      return Format(kMsgNotRecorded.Get(english), Cause(swap.error, folderPath, english));
    default: break;
  }
  return Format(kMsgNewNameFailed.Get(english), Cause(swap.error, folderPath, english));
}

// A file system that cannot rename the new file at all (rather than one that failed).
bool CannotRename(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
         error == EXDEV;
}

// A name in the target folder, set apart whole.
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

// Why a start ends, with what its words name beyond the reason itself.
struct StartStop {
  Reason reason;
  CString detail;           // a path, a name or a cause
  std::int32_t length = 0;  // of a target path too long
};

// What a start learns as it goes, kept for its outcome's words.
struct StartAttempt {
  LastRun run;
  CString targetFolder;    // as typed, trimmed
  std::string folderPath;  // the folder's own path, links resolved
  std::string temporary;   // the new file's name until the swap
  std::optional<SwapResult> swap;
  // That nothing was converted, and what became of the earlier file; then the lines after
  // every outcome's own text, as they become known.
  CString notConverted;
  std::vector<CString> tail;

  CString Told(CString text) const {
    text += notConverted;
    for (const CString& line : tail) text += u"\n" + line;
    return text;
  }
};

// What a start holds from its checks to the swap, let go before the outcome is told: the
// target folder, locked; the old database; the earlier file; the new one.
struct StartHeld {
  std::optional<TargetFolder> folder;
  CDatabase source;
  // What stood at Kolvex2.dat when the family was read; a folder there is no earlier file.
  std::optional<Entry> earlier;
  std::optional<SQLite::HeldDatabase> earlierDatabase;
  std::optional<NewFile> made;
};

namespace {

// That the run failed, with its cause on the next line.
CString RunFailed(const CString& cause, bool english) {
  return kMsgRunFailed.Get(english) + (u"\n" + cause);
}

CString ErrorsText(const ErrorCounters& counters, bool english) {
  return Format(kMsgErrors.Get(english), counters.FinalDbErrorCode, counters.MemberRowErrors,
                counters.LetterBodyErrors) +
         Isolate(FromUtf8(KOLVEX_SUPPORT_EMAIL), Embedded::kLeftToRight, english);
}

// Runs a start's steps; whatever leaves them ends the start here, failed and said, its new
// file thrown away on the way.
template <class Steps>
StartStop Caught(Steps&& steps) {
  try {
    return steps();
  } catch (const std::bad_alloc&) {
    // The run's memory is freed on the way out, its transaction discarded: enough is left to
    // say so.
    return {Reason::kOutOfMemory};
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::resource_unavailable_try_again) return {Reason::kProcessLimit};
    return {Reason::kException, FromUtf8(e.what())};
  } catch (const std::exception& e) {
    return {Reason::kException, FromUtf8(e.what())};
  }
}

// What the words of a reason are made of.
struct Telling {
  const StartStop& stop;
  const StartAttempt& attempt;
  bool english;
  bool check;  // the run was a check: its outcome says what a conversion would do

  const RunReport& Report() const { return attempt.run.report; }
  CString CauseOf(const SQLite::Database::Failure& failure) const {
    return Cause(failure, attempt.folderPath, english);
  }
  CString Failed(const CString& cause) const { return RunFailed(cause, english); }
  CString Converted() const { return (check ? kMsgCheckSucceeds : kMsgSuccess).Get(english); }
  CString ConvertedWithErrors() const {
    const CString errors = ErrorsText(Report().counters, english);
    return check ? kMsgCheckSucceedsWithErrors.Get(english) + (u"\n" + errors) : errors;
  }
};

// Each reason's icon and words; none for a start that ends without a word.
struct Words {
  Reason reason;
  unsigned icon;
  CString (*text)(const Telling&);
};

constexpr Words kWords[] = {
    {Reason::kConverted, MB_ICONINFORMATION, [](const Telling& t) { return t.Converted(); }},
    {Reason::kConvertedWithErrors, MB_ICONWARNING,
     [](const Telling& t) { return t.ConvertedWithErrors(); }},
    // The steps that failed after the new file took its name follow.
    {Reason::kConvertedUnfinished, MB_ICONWARNING, [](const Telling& t) { return t.Converted(); }},
    {Reason::kEmptyPaths, MB_ICONINFORMATION,
     [](const Telling& t) { return CString(kMsgEmptyPaths.Get(t.english)); }},
    {Reason::kSourceNotFound, MB_ICONINFORMATION,
     [](const Telling& t) {
       return WithPath(kMsgSourceNotFound, t.stop.detail, kMsgCheckSourcePath, t.english);
     }},
    {Reason::kTargetFolderMissing, MB_ICONINFORMATION,
     [](const Telling& t) {
       return WithPath(kMsgTargetFolderMissing, t.stop.detail, kMsgCheckTargetPath, t.english);
     }},
    {Reason::kRunInProgress, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgRunInProgress.Get(t.english)); }},
    {Reason::kFolderLockedByOther, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgFolderLockedByOther.Get(t.english)); }},
    {Reason::kFolderNotReadable, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgFolderNotReadable.Get(t.english)); }},
    {Reason::kFolderCannotOpen, MB_ICONERROR,
     [](const Telling& t) { return Format(kMsgFolderCannotOpen.Get(t.english), t.stop.detail); }},
    {Reason::kPathNotUtf8, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgPathNotUtf8.Get(t.english)); }},
    {Reason::kSourceIsTarget, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgSourceIsTarget.Get(t.english)); }},
    {Reason::kTargetPathTooLong, MB_ICONERROR,
     [](const Telling& t) {
       return Format(kMsgTargetPathTooLong.Get(t.english), t.stop.length,
                     static_cast<std::int32_t>(kLongestTargetPath - kTemporaryExtra));
     }},
    {Reason::kFamilyProblem, MB_ICONERROR, [](const Telling& t) { return t.stop.detail; }},
    {Reason::kEarlierInUse, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgEarlierInUse.Get(t.english)); }},
    // The answer was the last word.
    {Reason::kDeclined, 0, nullptr},
    {Reason::kRecoveryFailed, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(Format(kMsgRecoveryFailed.Get(t.english), t.stop.detail));
     }},
    {Reason::kFolderInTheWay, MB_ICONERROR,
     [](const Telling& t) { return t.Failed(kMsgCauseFolderInTheWay.Get(t.english)); }},
    {Reason::kEarlierNotReadable, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(
           Format(kMsgCannotLookAt.Get(t.english), Named(kTargetName, t.english), t.stop.detail));
     }},
    {Reason::kEarlierNotHeld, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(Format(kMsgEarlierNotHeld.Get(t.english),
                              Isolate(t.stop.detail, Embedded::kLeftToRight, t.english)));
     }},
    {Reason::kNoTemporaryName, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgRunFailed.Get(t.english)); }},
    {Reason::kRunNotRecorded, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(Format(kMsgNotRecorded.Get(t.english), t.stop.detail));
     }},
    {Reason::kSourceNotOpened, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(DescribeSourceError(*t.Report().sourceOpenError, t.english));
     }},
    // Shown as the framework shows an error that leaves a command handler.
    {Reason::kSourceFailed, MB_ICONSTOP,
     [](const Telling& t) { return DescribeSourceError(*t.Report().stoppedBy, t.english); }},
    {Reason::kTargetFailed, MB_ICONERROR,
     [](const Telling& t) {
       const std::optional<SQLite::Database::Failure>& failure = t.Report().targetFailure;
       return failure ? t.Failed(t.CauseOf(*failure)) : CString(kMsgRunFailed.Get(t.english));
     }},
    // A commit that failed kept no row: the errors text with its code, and nothing converted.
    {Reason::kCommitFailed, MB_ICONERROR,
     [](const Telling& t) {
       CString text = ErrorsText(t.Report().counters, t.english);
       if (t.Report().targetFailure) text += u"\n" + t.CauseOf(*t.Report().targetFailure);
       return text;
     }},
    {Reason::kNotChecked, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(kMsgNotChecked.Get(t.english) +
                       (u"\n" + t.CauseOf(*t.Report().checkFailure)));
     }},
    {Reason::kIntegrityFailed, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(Format(kMsgIntegrityFailed.Get(t.english), FromUtf8(t.Report().integrity)));
     }},
    {Reason::kSwapFailed, MB_ICONERROR,
     [](const Telling& t) {
       return t.Failed(SwapCause(*t.attempt.swap, t.attempt.folderPath, t.english));
     }},
    {Reason::kOutOfMemory, MB_ICONERROR,
     [](const Telling& t) { return t.Failed(kMsgOutOfMemory.Get(t.english)); }},
    {Reason::kProcessLimit, MB_ICONERROR,
     [](const Telling& t) { return t.Failed(kMsgProcessLimit.Get(t.english)); }},
    {Reason::kException, MB_ICONERROR, [](const Telling& t) { return t.Failed(t.stop.detail); }},
    {Reason::kNoCheckFolder, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgNoCheckFolder.Get(t.english)); }},
    {Reason::kNotVersion1, MB_ICONSTOP,
     [](const Telling& t) {
       return kMsgNotVersion1.Get(t.english) + (u"\n" + CString(kMsgChooseVersion1.Get(t.english)));
     }},
    {Reason::kSourceMissing, MB_ICONSTOP,
     [](const Telling& t) { return DescribeSourceError(*t.Report().stoppedBy, t.english); }},
    {Reason::kStopRequested, MB_ICONERROR,
     [](const Telling& t) { return CString(kMsgStopped.Get(t.english)); }},
};

static_assert(OneRowPerReason(kWords), "every reason has its words, in order");

const Words& WordsOf(Reason reason) { return kWords[static_cast<std::size_t>(reason)]; }

}  // namespace

// Hebrew reads right to left, aligned right.
unsigned StartFlow::Flags(unsigned flags) const {
  return m_english ? flags : (flags | MB_RTLREADING | MB_RIGHT);
}

int StartFlow::Show(const CString& text, unsigned flags, MessageKind kind) {
  return m_messages.Show({text, Flags(flags), kind});
}

bool StartFlow::StopAsked() const { return m_shouldStop && m_shouldStop(); }

LastRun StartFlow::Start(const CString& sourceText, const CString& targetText) {
  StartAttempt attempt;
  // A check's folder, removed with all it holds once the run has let go of everything in it.
  std::optional<TemporaryFolder> checkFolder;
  if (m_check) checkFolder.emplace();
  const StartStop stop = Caught([&] {
    if (checkFolder && !checkFolder->Made()) return StartStop{Reason::kNoCheckFolder};
    StartHeld held;
    const CString target = checkFolder ? FromUtf8(checkFolder->Path()) : targetText;
    if (std::optional<StartStop> refused = Validate(sourceText, target, held, attempt))
      return *refused;
    Run(held, attempt);
    return Swap(held, attempt);
  });
  attempt.run.outcome = OutcomeOf(stop.reason);
  // Words that cannot be composed (no memory left for them) are told as the failure they are.
  if (const StartStop failed = Caught([&] { return Present(attempt, stop); });
      failed.reason != stop.reason) {
    attempt.run.outcome = OutcomeOf(failed.reason);
    Present(attempt, failed);
  }
  // Nothing of a check is kept, so its outcome names no file.
  if (m_check) attempt.run.targetPath.clear();
  return std::move(attempt.run);
}

std::optional<StartStop> StartFlow::Validate(const CString& sourceText, const CString& targetText,
                                             StartHeld& held, StartAttempt& attempt) {
  // The two paths, without white space at either end: these texts from here on.
  const CString sourcePath = Trim(sourceText);
  attempt.targetFolder = Trim(targetText);
  attempt.run.sourcePath = sourcePath;
  if (sourcePath.empty() || attempt.targetFolder.empty()) return StartStop{Reason::kEmptyPaths};
  if (!FileExists(sourcePath)) return StartStop{Reason::kSourceNotFound, sourcePath};
  if (!FolderExists(attempt.targetFolder))
    return StartStop{Reason::kTargetFolderMissing, attempt.targetFolder};
  // The target file directly in the folder.
  attempt.run.targetPath = InFolder(attempt.targetFolder, u"Kolvex2.dat");

  // One run per target folder. The folder is held open from here until the new file is in
  // place, and every file of the run is reached through it.
  const TargetFolder& folder = held.folder.emplace(attempt.targetFolder);
  if (std::optional<StartStop> stop = CheckFolder(folder, sourcePath, attempt)) return stop;
  if (std::optional<StartStop> stop = Recover(folder, attempt)) return stop;
  if (std::optional<StartStop> stop = CheckEarlier(held, attempt)) return stop;
  // The old database is opened and looked at before anything is asked: one that cannot be
  // converted is told without a question.
  if (!OpenSource(held.source, sourcePath, attempt.run.report))
    return StartStop{Classify(attempt.run.report).reason};
  if (std::optional<StartStop> stop = Ask(held, attempt)) return stop;
  if (std::optional<StartStop> stop = HoldEarlier(held, attempt)) return stop;

  // The run goes into a new file under a temporary name, recorded before it is made.
  const std::optional<std::string> temporary = FreeTemporaryName(folder);
  if (!temporary) return StartStop{Reason::kNoTemporaryName};
  attempt.temporary = *temporary;
  if (const Step recorded = RecordRun(folder, *temporary); !recorded.Done())
    return StartStop{Reason::kRunNotRecorded, Cause(recorded.error, attempt.folderPath, m_english)};
  return std::nullopt;
}

std::optional<StartStop> StartFlow::CheckFolder(const TargetFolder& folder,
                                                const CString& sourcePath,
                                                StartAttempt& attempt) const {
  switch (folder.GetState()) {
    case TargetFolder::State::kHeld: break;
    case TargetFolder::State::kHeldByAnotherRun: return StartStop{Reason::kRunInProgress};
    case TargetFolder::State::kHeldByAnotherProgram: return StartStop{Reason::kFolderLockedByOther};
    case TargetFolder::State::kCannotOpen:
      if (folder.OpenError() == EACCES) return StartStop{Reason::kFolderNotReadable};
      return StartStop{Reason::kFolderCannotOpen, FromUtf8(SystemErrorText(folder.OpenError()))};
  }
  // The folder's own path, links resolved, names the run's files for SQLite: text that does
  // not name it exactly is refused rather than sent elsewhere.
  attempt.folderPath = folder.Path();
  const std::string& folderPath = attempt.folderPath;
  if (!IsUtf8(folderPath)) return StartStop{Reason::kPathNotUtf8};

  // The source is only read: never moved aside with the earlier target, never written over.
  if (IsAmongTargetFiles(folder, ToUtf8(sourcePath))) return StartStop{Reason::kSourceIsTarget};

  // SQLite names a file by its absolute path, its journal's too, in at most 512 bytes, links
  // resolved: a longer one is refused before anything is made.
  const std::size_t targetLength = folderPath.size() + 1 + (sizeof(kTargetName) - 1);
  if (folderPath.empty() || targetLength + kTemporaryExtra > kLongestTargetPath) {
    return StartStop{Reason::kTargetPathTooLong,
                     {},
                     static_cast<std::int32_t>(std::min<std::size_t>(targetLength, INT32_MAX))};
  }
  return std::nullopt;
}

std::optional<StartStop> StartFlow::Recover(const TargetFolder& folder,
                                            StartAttempt& attempt) const {
  // What a run that died left is finished, undone or removed before anything else.
  const Recovery recovery = RecoverFolder(folder);
  std::vector<CString>& tail = attempt.tail;
  if (recovery.failed) {
    TellMisplaced(recovery.misplaced, tail, m_english);
    return StartStop{Reason::kRecoveryFailed,
                     recovery.error != 0 ? Cause(recovery.error, attempt.folderPath, m_english)
                                         : Named(kSwapRecordName, m_english)};
  }
  if (recovery.swap == Recovery::Swap::kFinished)
    tail.push_back(recovery.backupName ? Format(kMsgSwapFinished.Get(m_english),
                                                Isolate(InFolder(attempt.targetFolder,
                                                                 FromUtf8(*recovery.backupName)),
                                                        Embedded::kLeftToRight, m_english))
                                       : CString(kMsgSwapFinishedAlone.Get(m_english)));
  if (recovery.swap == Recovery::Swap::kUndone) tail.push_back(kMsgSwapUndone.Get(m_english));
  attempt.run.leftoversRemoved = recovery.removed;
  if (!recovery.removed.empty()) {
    CString names;
    for (const std::string& name : recovery.removed)
      names += (names.empty() ? u"" : u", ") + Named(name, m_english);
    tail.push_back(Format(kMsgLeftoversRemoved.Get(m_english),
                          static_cast<std::int32_t>(recovery.removed.size()), names));
  }
  return std::nullopt;
}

std::optional<StartStop> StartFlow::CheckEarlier(StartHeld& held, StartAttempt& attempt) const {
  // What stands at the family's names, read once for every check before the question.
  const std::vector<FamilyMember> family = EarlierFamily(*held.folder);
  const auto target = std::find_if(family.begin(), family.end(), [](const FamilyMember& member) {
    return member.name == kTargetName;
  });
  const bool inTheWay = target != family.end() && target->entry.kind == Entry::Kind::kFolder;
  if (target != family.end() && !inTheWay) held.earlier = target->entry;
  // A run that does not convert says so, and what became of the earlier file.
  attempt.notConverted = u"\n" + CString(kMsgNothingConverted.Get(m_english)) + u"\n" +
                         (held.earlier ? kMsgEarlierUnchanged : kMsgNoFileMade).Get(m_english);

  // A folder where the new file should be: told before anything is read.
  if (inTheWay) return StartStop{Reason::kFolderInTheWay};
  // Nothing at the family's names is opened that could block, and nothing the run could not
  // keep away from the new file is left to meet it.
  if (const std::optional<FamilyProblem> problem = CheckEarlierFamily(*held.folder, family))
    return StartStop{Reason::kFamilyProblem, FamilyCause(*problem, m_english)};
  return std::nullopt;
}

std::optional<StartStop> StartFlow::Ask(const StartHeld& held, const StartAttempt& attempt) {
  // An existing target is asked about; it stays in place until the new file is complete. A
  // link there, live or dangling, is an earlier file, moved aside as the link itself.
  if (held.earlier) {
    // Not while another program writes it: it would lose what that program commits.
    if (held.earlier->kind != Entry::Kind::kLink &&
        SQLite::HeldByAnotherConnection(FromUtf8(attempt.folderPath + "/" + kTargetName)))
      return StartStop{Reason::kEarlierInUse};
    // Yes keeps the earlier file under a backup name, which the question names.
    CString question = kMsgOverwrite.Get(m_english);
    if (const std::optional<std::string> backup = FreeBackupName(*held.folder))
      question += u"\n" + Format(kMsgOverwriteKeeps.Get(m_english), Named(*backup, m_english));
    const int answer = Show(question, MB_ICONINFORMATION | MB_YESNO, MessageKind::kQuestion);
    if (!StopAsked() && answer != IDYES) return StartStop{Reason::kDeclined};
  }
  if (StopAsked()) return StartStop{Reason::kStopRequested};
  return std::nullopt;
}

std::optional<StartStop> StartFlow::HoldEarlier(StartHeld& held,
                                                const StartAttempt& attempt) const {
  // From the answer to the end of the swap, an earlier SQLite database is held with SQLite's
  // own lock, so that nothing writes into what becomes the backup, and made one file, so that
  // no journal or WAL of it is ever moved on its own or left beside the new file. It is looked
  // at again: the answer may have come long after the question.
  const TargetFolder& folder = *held.folder;
  const std::optional<bool> isDatabase = IsSQLiteDatabase(folder, kTargetName);
  if (held.earlier && !isDatabase)
    return StartStop{Reason::kEarlierNotReadable, Cause(errno, attempt.folderPath, m_english)};
  if (!held.earlier || !*isDatabase) return std::nullopt;
  const SQLite::HeldDatabase& earlier =
      held.earlierDatabase.emplace(FromUtf8(attempt.folderPath + "/" + kTargetName));
  if (earlier.GetState() == SQLite::HeldDatabase::State::kInUse)
    return StartStop{Reason::kEarlierInUse};
  const std::optional<FileIdentity> there = folder.EntryIdentity(kTargetName);
  const auto identity = earlier.Identity();
  // SQLite goes on when it cannot remove a journal or WAL it no longer needs: one left would be
  // replayed into whatever file has the name next.
  const bool oneFile = !folder.HasEntry(std::string(kTargetName) + "-journal") &&
                       !folder.HasEntry(std::string(kTargetName) + "-wal");
  if (earlier.GetState() == SQLite::HeldDatabase::State::kHeld && identity && there &&
      *there == *identity && oneFile)
    return std::nullopt;
  const std::string why = !earlier.Failure().empty() ? earlier.Failure()
                          : oneFile                  ? "the file was replaced"
                                                     : "its journal or WAL could not be removed";
  return StartStop{Reason::kEarlierNotHeld, FromUtf8(why)};
}

void StartFlow::Run(StartHeld& held, StartAttempt& attempt) const {
  // Whatever does not end in the swap throws the new file away, an exception's way out too.
  NewFile& made = held.made.emplace(*held.folder, attempt.temporary);
  attempt.run.report =
      RunConversion(held.source, FromUtf8(attempt.folderPath + "/" + attempt.temporary),
                    {m_english, m_onSourceRow, m_shouldStop});
  made.Made(attempt.run.report.created);
}

StartStop StartFlow::Swap(StartHeld& held, StartAttempt& attempt) const {
  const TargetFolder& folder = *held.folder;
  const RunReport& report = attempt.run.report;
  std::optional<SwapResult>& swap = attempt.swap;
  // Complete and checked: the earlier file moves aside and the new one takes its name, with
  // the stop signals waiting those few steps.
  if (IsConversion(Classify(report).outcome)) {
    const StopSignalsHeld signals;
    // Where the held file cannot be moved aside, it is let go just before: under the folder's
    // lock no run of this program takes it, and another program that opens it in that instant
    // makes the move fail, which leaves it as it was.
    if (!OpenFilesCanBeRenamed()) held.earlierDatabase.reset();
    swap = SwapIntoPlace(folder, attempt.temporary, *report.created);
  }
  held.earlierDatabase.reset();  // the earlier file, wherever it is now, is the user's again
  if (swap && swap->kind == SwapResult::Kind::kDone) {
    held.made->Keep();
    if (swap->backupName)
      attempt.run.backupPath =
          attempt.run.targetPath + FromUtf8(swap->backupName->substr(sizeof(kTargetName) - 1));
    if (const Step forgotten = ForgetRun(folder); !forgotten.Done())
      swap->unfinished.emplace_back(SwapResult::Unfinished::kRunRecordLeft, forgotten.error);
    return {Classify(report, *swap).reason};
  }
  // A file system that cannot rename it keeps the complete new file where the user finds it.
  if (swap && swap->kind == SwapResult::Kind::kNameFailed && swap->misplaced.empty() &&
      CannotRename(swap->error) && folder.EntryIdentity(attempt.temporary) == report.created) {
    held.made->Keep();
    ForgetRun(folder);
    attempt.tail.push_back(
        Format(kMsgNewFileKept.Get(m_english),
               Isolate(InFolder(attempt.targetFolder, FromUtf8(attempt.temporary)),
                       Embedded::kLeftToRight, m_english)));
  } else {
    held.made->Discard();
  }
  if (swap) TellMisplaced(swap->misplaced, attempt.tail, m_english);
  return {(swap ? Classify(report, *swap) : Classify(report)).reason};
}

StartStop StartFlow::Present(const StartAttempt& attempt, const StartStop& stop) {
  const Words& words = WordsOf(stop.reason);
  if (words.text == nullptr) return stop;
  const CString text = words.text({stop, attempt, m_english, m_check});
  if (IsConversion(attempt.run.outcome)) {
    PresentConversion(attempt, text, words.icon);
  } else {
    // A refusal comes before anything was done, and says only why.
    Show(attempt.run.outcome == Outcome::kRefused ? text : attempt.Told(text), words.icon,
         MessageKind::kProblem);
  }
  return stop;
}

void StartFlow::PresentConversion(const StartAttempt& attempt, CString message, unsigned icon) {
  const LastRun& run = attempt.run;
  const RunReport& report = run.report;
  // Steps after the new file took its name that failed: converted, and told so, never as a
  // plain success.
  for (const CString& warning : Unfinished(attempt)) message += u"\n" + warning;
  // Rows the new database refused are told, not lost silently, and named in the details.
  CString details;
  if (!report.refused.empty()) {
    message +=
        u"\n" +
        Format(kMsgRefusedNote.Get(m_english), static_cast<std::int32_t>(report.refused.size())) +
        u" " + kMsgRefusedListed.Get(m_english);
    for (const Refusal& refusal : report.refused)
      details += (details.empty() ? u"" : u"\n") + DescribeRefusal(refusal, m_english);
    // A conversion that refused records is told with a warning.
    icon = MB_ICONWARNING;
  }
  if (!report.ledgers.empty()) message += u"\n" + DescribeLedgers(report.ledgers, m_english);
  if (!m_check) message += u"\n" + WhereTheFilesAre(run, m_english);
  for (const CString& line : attempt.tail) message += u"\n" + line;
  // The report is of the run as it stands when the user asks, and never replaces a file the
  // run read or keeps.
  ReportSaver save;
  if (m_writeReport) {
    save.refusal = [&run, &attempt, this](const std::string& path) -> std::optional<CString> {
      switch (CheckOutput(path, ToUtf8(run.sourcePath), attempt.folderPath)) {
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
                   TrimTrailingSeparators(attempt.targetFolder) + u"/Kolvex2-report.pdf", save});
}

std::vector<CString> StartFlow::Unfinished(const StartAttempt& attempt) const {
  std::vector<CString> warnings;
  for (const auto& [what, error] : attempt.swap->unfinished) {
    const CString cause = Cause(error, attempt.folderPath, m_english);
    switch (what) {
      case SwapResult::Unfinished::kEarlierNotNamed:
        warnings.push_back(Format(kMsgEarlierNotNamed.Get(m_english), cause,
                                  Named(attempt.temporary, m_english),
                                  Named(attempt.swap->backupName.value_or(""), m_english)));
        break;
      case SwapResult::Unfinished::kNotSynced:
        warnings.push_back(Format(kMsgNotSynced.Get(m_english), cause));
        break;
      case SwapResult::Unfinished::kRecordLeft:
        warnings.push_back(
            Format(kMsgRecordLeft.Get(m_english), Named(kSwapRecordName, m_english), cause));
        break;
      case SwapResult::Unfinished::kRunRecordLeft:
        warnings.push_back(
            Format(kMsgRecordLeft.Get(m_english), Named(kRunRecordName, m_english), cause));
        break;
    }
  }
  return warnings;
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
  switch (refusal.kind) {
    case RefusalKind::kRepeated: why = kMsgRepeatedValue.Get(english) + columns; break;
    case RefusalKind::kMissingValue: why = kMsgMissingValue.Get(english) + columns; break;
    case RefusalKind::kWrongKind: why = kMsgWrongKind.Get(english) + columns; break;
    case RefusalKind::kNotANumber:
    case RefusalKind::kOther:
      why = Isolate(FromUtf8(refusal.reason), Embedded::kLeftToRight, english);
      break;
  }
  return Format(kMsgRefusalTarget.Get(english), from,
                Isolate(refusal.targetTable, Embedded::kLeftToRight, english), why);
}
