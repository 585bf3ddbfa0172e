#pragma once
// What a start came to, decided from what happened and nothing else, and what it means to
// whoever ran the program: its exit code and its word in a report, the same for every way the
// program ends.

#include <cstddef>

#include "engine/Run.h"
#include "engine/TargetFiles.h"

enum class Outcome {
  kRefused,  // nothing done: a path, or the overwrite question answered no
  kFailed,   // the run failed: a file could not be opened, moved or written, or is damaged
  kSuccess,
  kErrors,       // converted, with errors to report
  kAborted,      // the old database lacks a table or column the conversion reads
  kInterrupted,  // a stop request ended the run, or came before anything was moved
};

// Why a start ended as it did: each reason has one outcome, and its own words for the user.
enum class Reason {
  // Converted.
  kConverted,
  kConvertedWithErrors,  // errors counted, or a ledger that does not balance
  kConvertedUnfinished,  // a step after the new file took its name failed
  // Refused before anything was made.
  kEmptyPaths,
  kSourceNotFound,
  kTargetFolderMissing,
  kRunInProgress,
  kFolderLockedByOther,
  kFolderNotReadable,
  kFolderCannotOpen,
  kPathNotUtf8,
  kSourceIsTarget,
  kTargetPathTooLong,
  kFamilyProblem,  // a name of the earlier file's family cannot be moved
  kEarlierInUse,
  kDeclined,  // the overwrite question answered no
  // Failed.
  kRecoveryFailed,  // what a run that died left could not be finished or undone
  kFolderInTheWay,  // a folder named Kolvex2.dat
  kEarlierNotReadable,
  kEarlierNotHeld,
  kNoTemporaryName,
  kRunNotRecorded,
  kSourceNotOpened,
  kSourceFailed,  // a source error other than a missing table or column stopped the run
  kTargetFailed,  // the new file could not be opened or written
  kCommitFailed,
  kNotChecked,
  kIntegrityFailed,
  kSwapFailed,
  kOutOfMemory,
  kProcessLimit,
  kException,
  kNoCheckFolder,  // a check had no folder of its own to convert into
  // Aborted.
  kNotVersion1,
  kSourceMissing,  // the old database lacks a table or column the conversion reads
  // Interrupted.
  kStopRequested,  // the last: kLastReason
};
inline constexpr Reason kLastReason = Reason::kStopRequested;

// Whether a table keyed by reason holds a row for each, in their order: it is read by index.
template <class Row, std::size_t N>
constexpr bool OneRowPerReason(const Row (&rows)[N]) {
  if (N != static_cast<std::size_t>(kLastReason) + 1) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (rows[i].reason != static_cast<Reason>(i)) return false;
  return true;
}

struct Classified {
  Outcome outcome;
  Reason reason;
};

Outcome OutcomeOf(Reason reason);
inline Classified ClassifiedAs(Reason reason) { return {OutcomeOf(reason), reason}; }

// The outcome of a run from its report, before its new file takes its name: a conversion
// (kSuccess or kErrors) is one only once that is done too.
Classified Classify(const RunReport& report);
// The same once the swap was tried: one that failed fails the run, and a step after it that
// failed makes the conversion one with errors.
Classified Classify(const RunReport& report, const SwapResult& swap);

// Whether the outcome is a new file the user keeps.
constexpr bool IsConversion(Outcome outcome) {
  return outcome == Outcome::kSuccess || outcome == Outcome::kErrors;
}

// The program's exit codes.
enum ExitCode : int {
  kExitConverted = 0,
  kExitConvertedWithErrors = 1,
  kExitRefused = 2,  // nothing converted: a path, the overwrite question, or the options
  kExitFailed = 3,   // the run failed: a file could not be opened, moved or written, or is damaged
  kExitAborted = 4,  // the old database lacks a table or column the conversion reads
  kExitReportNotWritten = 5,  // converted (0 or 1), but the --report file could not be written
  // Stopped by a signal, nothing converted: 128 + the signal's number, as shells expect.
  kExitHungUp = 129,       // SIGHUP (the terminal closed)
  kExitInterrupted = 130,  // SIGINT (Ctrl-C)
  kExitTerminated = 143,   // SIGTERM
};

// What asked a run to stop, by the numbers POSIX gives the signals; on Windows the console's
// events are told by the same (Ctrl-C and Ctrl-Break an interrupt, a closed console a hang-up,
// a logoff or shutdown a termination).
inline constexpr int kStopHangUp = 1;
inline constexpr int kStopInterrupt = 2;
inline constexpr int kStopTerminate = 15;

// Whether the file a run was asked to write beside its outcome (a report) was written.
enum class Output { kWritten, kNotWritten };

// stopSignal: the signal that asked the run to stop, 0 when none did. An output not written
// makes a conversion's code 5; any other outcome keeps its own.
ExitCode ExitCodeOf(Outcome outcome, int stopSignal = 0, Output output = Output::kWritten);
const char* ReportWord(Outcome outcome);
