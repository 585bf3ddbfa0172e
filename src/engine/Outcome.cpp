#include "engine/Outcome.h"

#include <algorithm>

Outcome Classify(const RunReport& report) {
  if (report.stoppedBy) {
    const int kind = report.stoppedBy->m_nRetCode;
    return kind == CDBException::kMissingTable || kind == CDBException::kMissingColumn
               ? Outcome::kAborted
               : Outcome::kFailed;
  }
  if (report.stopRequested) return Outcome::kInterrupted;
  // A commit that failed kept no row; a file that could not be checked is not told as sound.
  if (!report.reachedEnd || report.counters.FinalDbErrorCode != 0 || report.checkFailure ||
      report.integrity != "ok")
    return Outcome::kFailed;
  // A ledger that does not balance is an error to report, however the counters stand.
  const bool balanced = std::all_of(report.ledgers.begin(), report.ledgers.end(),
                                    [](const Ledger& ledger) { return ledger.Balanced(); });
  if (report.counters.MemberRowErrors > 0 || report.counters.LetterBodyErrors > 0 || !balanced)
    return Outcome::kErrors;
  return Outcome::kSuccess;
}

namespace {

struct OutcomeCode {
  Outcome outcome;
  ExitCode exitCode;
  const char* word;
};
constexpr OutcomeCode kOutcomeCodes[] = {
    {Outcome::kSuccess, kExitConverted, "success"},
    {Outcome::kErrors, kExitConvertedWithErrors, "errors"},
    {Outcome::kRefused, kExitRefused, "refused"},
    {Outcome::kFailed, kExitFailed, "failed"},
    {Outcome::kAborted, kExitAborted, "aborted"},
    {Outcome::kInterrupted, kExitInterrupted, "interrupted"},
};

const OutcomeCode& CodeOf(Outcome outcome) {
  for (const OutcomeCode& code : kOutcomeCodes)
    if (code.outcome == outcome) return code;
  return kOutcomeCodes[3];  // not reached: every outcome is listed
}

}  // namespace

ExitCode ExitCodeOf(Outcome outcome, int stopSignal) {
  if (outcome == Outcome::kInterrupted && stopSignal == kStopTerminate) return kExitTerminated;
  if (outcome == Outcome::kInterrupted && stopSignal == kStopHangUp) return kExitHungUp;
  return CodeOf(outcome).exitCode;
}

const char* ReportWord(Outcome outcome) { return CodeOf(outcome).word; }
