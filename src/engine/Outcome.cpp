#include "engine/Outcome.h"

#include <algorithm>

namespace {

struct ReasonOutcome {
  Reason reason;
  Outcome outcome;
};
constexpr ReasonOutcome kReasonOutcomes[] = {
    {Reason::kConverted, Outcome::kSuccess},
    {Reason::kConvertedWithErrors, Outcome::kErrors},
    {Reason::kConvertedUnfinished, Outcome::kErrors},
    {Reason::kEmptyPaths, Outcome::kRefused},
    {Reason::kSourceNotFound, Outcome::kRefused},
    {Reason::kTargetFolderMissing, Outcome::kRefused},
    {Reason::kRunInProgress, Outcome::kRefused},
    {Reason::kFolderLockedByOther, Outcome::kRefused},
    {Reason::kFolderNotReadable, Outcome::kRefused},
    {Reason::kFolderCannotOpen, Outcome::kRefused},
    {Reason::kPathNotUtf8, Outcome::kRefused},
    {Reason::kSourceIsTarget, Outcome::kRefused},
    {Reason::kTargetPathTooLong, Outcome::kRefused},
    {Reason::kFamilyProblem, Outcome::kRefused},
    {Reason::kEarlierInUse, Outcome::kRefused},
    {Reason::kDeclined, Outcome::kRefused},
    {Reason::kRecoveryFailed, Outcome::kFailed},
    {Reason::kFolderInTheWay, Outcome::kFailed},
    {Reason::kEarlierNotReadable, Outcome::kFailed},
    {Reason::kEarlierNotHeld, Outcome::kFailed},
    {Reason::kNoTemporaryName, Outcome::kFailed},
    {Reason::kRunNotRecorded, Outcome::kFailed},
    {Reason::kSourceNotOpened, Outcome::kFailed},
    {Reason::kSourceFailed, Outcome::kFailed},
    {Reason::kTargetFailed, Outcome::kFailed},
    {Reason::kCommitFailed, Outcome::kFailed},
    {Reason::kNotChecked, Outcome::kFailed},
    {Reason::kIntegrityFailed, Outcome::kFailed},
    {Reason::kSwapFailed, Outcome::kFailed},
    {Reason::kOutOfMemory, Outcome::kFailed},
    {Reason::kProcessLimit, Outcome::kFailed},
    {Reason::kException, Outcome::kFailed},
    {Reason::kNoCheckFolder, Outcome::kFailed},
    {Reason::kNotVersion1, Outcome::kAborted},
    {Reason::kSourceMissing, Outcome::kAborted},
    {Reason::kStopRequested, Outcome::kInterrupted},
};
static_assert(OneRowPerReason(kReasonOutcomes), "every reason has its outcome, in order");

// Every way the program ends, with its code and its word in a report. kAnySignal and an output
// of either kind match whatever the run had.
constexpr int kAnySignal = -1;
struct Exit {
  Outcome outcome;
  int stopSignal;
  bool anyOutput;  // false: only where the output was not written
  ExitCode code;
  const char* word;
};
constexpr Exit kExits[] = {
    // A conversion whose report could not be written is not told as a plain one.
    {Outcome::kSuccess, kAnySignal, false, kExitReportNotWritten, "success"},
    {Outcome::kErrors, kAnySignal, false, kExitReportNotWritten, "errors"},
    {Outcome::kSuccess, kAnySignal, true, kExitConverted, "success"},
    {Outcome::kErrors, kAnySignal, true, kExitConvertedWithErrors, "errors"},
    {Outcome::kRefused, kAnySignal, true, kExitRefused, "refused"},
    {Outcome::kFailed, kAnySignal, true, kExitFailed, "failed"},
    {Outcome::kAborted, kAnySignal, true, kExitAborted, "aborted"},
    {Outcome::kInterrupted, kStopHangUp, true, kExitHungUp, "interrupted"},
    {Outcome::kInterrupted, kStopTerminate, true, kExitTerminated, "interrupted"},
    // Ctrl-C, or a stop asked without a signal.
    {Outcome::kInterrupted, kAnySignal, true, kExitInterrupted, "interrupted"},
};

constexpr const Exit* FindExit(Outcome outcome, int stopSignal, Output output) {
  for (const Exit& exit : kExits)
    if (exit.outcome == outcome &&
        (exit.stopSignal == kAnySignal || exit.stopSignal == stopSignal) &&
        (exit.anyOutput || output == Output::kNotWritten))
      return &exit;
  return nullptr;
}

// Every outcome has its row for every stop and either output, so that the lookup below always
// finds one.
constexpr bool EveryEndHasAnExit() {
  constexpr Outcome kOutcomes[] = {Outcome::kRefused, Outcome::kFailed,  Outcome::kSuccess,
                                   Outcome::kErrors,  Outcome::kAborted, Outcome::kInterrupted};
  for (const Outcome outcome : kOutcomes)
    for (const int stopSignal : {0, kStopHangUp, kStopInterrupt, kStopTerminate})
      for (const Output output : {Output::kWritten, Output::kNotWritten})
        if (FindExit(outcome, stopSignal, output) == nullptr) return false;
  return true;
}
static_assert(EveryEndHasAnExit());

const Exit& ExitOf(Outcome outcome, int stopSignal, Output output) {
  return *FindExit(outcome, stopSignal, output);
}

bool Balanced(const std::vector<Ledger>& ledgers) {
  return std::all_of(ledgers.begin(), ledgers.end(),
                     [](const Ledger& ledger) { return ledger.Balanced(); });
}

Reason ReasonOf(const RunReport& report) {
  // Found before anything was read: no table the conversion reads is there.
  if (report.notVersion1) return Reason::kNotVersion1;
  if (report.stoppedBy) {
    const int kind = report.stoppedBy->m_nRetCode;
    return kind == CDBException::kMissingTable || kind == CDBException::kMissingColumn
               ? Reason::kSourceMissing
               : Reason::kSourceFailed;
  }
  if (report.sourceOpenError) return Reason::kSourceNotOpened;
  if (report.stopRequested) return Reason::kStopRequested;
  if (!report.reachedEnd) return Reason::kTargetFailed;
  // A commit that failed kept no row; a file that could not be checked is not told as sound.
  if (report.counters.FinalDbErrorCode != 0) return Reason::kCommitFailed;
  if (report.checkFailure) return Reason::kNotChecked;
  if (report.integrity != "ok") return Reason::kIntegrityFailed;
  // A ledger that does not balance is an error to report, however the counters stand.
  if (report.counters.MemberRowErrors > 0 || report.counters.LetterBodyErrors > 0 ||
      !Balanced(report.ledgers))
    return Reason::kConvertedWithErrors;
  return Reason::kConverted;
}

}  // namespace

Outcome OutcomeOf(Reason reason) {
  return kReasonOutcomes[static_cast<std::size_t>(reason)].outcome;
}

Classified Classify(const RunReport& report) { return ClassifiedAs(ReasonOf(report)); }

Classified Classify(const RunReport& report, const SwapResult& swap) {
  const Classified run = Classify(report);
  if (!IsConversion(run.outcome)) return run;
  if (swap.kind != SwapResult::Kind::kDone) return ClassifiedAs(Reason::kSwapFailed);
  if (!swap.unfinished.empty() && run.reason == Reason::kConverted)
    return ClassifiedAs(Reason::kConvertedUnfinished);
  return run;
}

ExitCode ExitCodeOf(Outcome outcome, int stopSignal, Output output) {
  return ExitOf(outcome, stopSignal, output).code;
}

const char* ReportWord(Outcome outcome) { return ExitOf(outcome, 0, Output::kWritten).word; }
