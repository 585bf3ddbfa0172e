// What a run comes to, from its report alone, and what each outcome means to whoever ran the
// program.

#include <gtest/gtest.h>

#include <functional>

#include "engine/Outcome.h"

namespace {

// The least these tests need for a report to count as a success; each case below starts from it
// and then changes it.
RunReport Converted() {
  RunReport report;
  report.reachedEnd = true;
  report.integrity = "ok";
  return report;
}

// One of the three rows read is not written and no other field is set to explain it, so the ledger
// cannot balance.
Ledger Unbalanced() {
  Ledger ledger;
  ledger.rowsRead = 3;
  ledger.rowsWritten = 2;
  return ledger;
}

}  // namespace

TEST(Outcome, ClassifiedFromTheReport) {
  struct Case {
    const char* name;
    std::function<void(RunReport&)> change;
    Outcome expected;
  };
  const Case cases[] = {
      {"converted", [](RunReport&) {}, Outcome::kSuccess},
      {"refused rows alone", [](RunReport& r) { r.refused.resize(4); }, Outcome::kSuccess},
      {"member rows lost", [](RunReport& r) { r.counters.MemberRowErrors = 1; }, Outcome::kErrors},
      {"letter bodies lost", [](RunReport& r) { r.counters.LetterBodyErrors = 2; },
       Outcome::kErrors},
      {"a ledger off", [](RunReport& r) { r.ledgers.push_back(Unbalanced()); }, Outcome::kErrors},
      {"missing table",
       [](RunReport& r) {
         r.reachedEnd = false;
         r.stoppedBy = CDBException::MissingTable(u"TBdoc");
       },
       Outcome::kAborted},
      {"missing column",
       [](RunReport& r) {
         r.reachedEnd = false;
         r.stoppedBy = CDBException::MissingColumn(u"ID", u"TBdoc");
       },
       Outcome::kAborted},
      {"damaged source",
       [](RunReport& r) {
         r.reachedEnd = false;
         r.stoppedBy = CDBException::Damaged();
       },
       Outcome::kFailed},
      {"stop asked",
       [](RunReport& r) {
         r.reachedEnd = false;
         r.stopRequested = true;
       },
       Outcome::kInterrupted},
      {"not reached the commit", [](RunReport& r) { r.reachedEnd = false; }, Outcome::kFailed},
      {"commit failed, rows lost too",
       [](RunReport& r) {
         r.counters.FinalDbErrorCode = 13;
         r.counters.MemberRowErrors = 1;
       },
       Outcome::kFailed},
      {"not checked",
       [](RunReport& r) {
         r.checkFailure = SQLite::Database::Failure{14, "cannot open", 0};
       },
       Outcome::kFailed},
      {"integrity", [](RunReport& r) { r.integrity = "row 3 missing from index"; },
       Outcome::kFailed},
  };
  for (const Case& c : cases) {
    RunReport report = Converted();
    c.change(report);
    EXPECT_EQ(Classify(report).outcome, c.expected) << c.name;
  }
}

TEST(Outcome, ExitCodesAndReportWords) {
  struct Case {
    Outcome outcome;
    int stopSignal;
    int exitCode;
    const char* word;
  };
  const Case cases[] = {
      {Outcome::kSuccess, 0, 0, "success"},
      {Outcome::kErrors, 0, 1, "errors"},
      {Outcome::kRefused, 0, 2, "refused"},
      {Outcome::kFailed, 0, 3, "failed"},
      {Outcome::kAborted, 0, 4, "aborted"},
      {Outcome::kInterrupted, kStopInterrupt, 130, "interrupted"},
      {Outcome::kInterrupted, kStopTerminate, 143, "interrupted"},
      {Outcome::kInterrupted, kStopHangUp, 129, "interrupted"},
      // A signal that came after the run had ended changes nothing.
      {Outcome::kSuccess, kStopTerminate, 0, "success"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeOf(c.outcome, c.stopSignal), c.exitCode) << c.word;
    EXPECT_STREQ(ReportWord(c.outcome), c.word);
  }
}

// Every reason a start can end with has its outcome, and every outcome its code and word
// whatever signal and output came with it: no way of ending falls through the tables.
TEST(Outcome, EveryReasonAndOutcomeHasACodeAndAWord) {
  for (int r = 0; r <= static_cast<int>(Reason::kStopRequested); ++r) {
    const Reason reason = static_cast<Reason>(r);
    EXPECT_EQ(ClassifiedAs(reason).reason, reason);
    const Outcome outcome = OutcomeOf(reason);
    for (int signal : {0, kStopHangUp, kStopInterrupt, kStopTerminate}) {
      for (Output output : {Output::kWritten, Output::kNotWritten}) {
        const ExitCode code = ExitCodeOf(outcome, signal, output);
        // An output not written changes only a conversion's code.
        if (output == Output::kNotWritten) {
          EXPECT_EQ(code,
                    IsConversion(outcome) ? kExitReportNotWritten : ExitCodeOf(outcome, signal))
              << r;
        }
        EXPECT_STRNE(ReportWord(outcome), "") << r;
      }
    }
  }
  // Each outcome is one reason's at least, and the reasons of one outcome share its word.
  for (Outcome outcome : {Outcome::kRefused, Outcome::kFailed, Outcome::kSuccess, Outcome::kErrors,
                          Outcome::kAborted, Outcome::kInterrupted}) {
    bool reached = false;
    for (int r = 0; r <= static_cast<int>(Reason::kStopRequested); ++r)
      reached = reached || OutcomeOf(static_cast<Reason>(r)) == outcome;
    EXPECT_TRUE(reached) << ReportWord(outcome);
  }
}

// After the swap: one that failed fails the run whatever it converted; a step after the new
// file took its name that failed makes a plain conversion one with errors, and leaves a
// conversion with errors its own reason.
TEST(Outcome, TheSwapDecidesAConversion) {
  struct Case {
    const char* name;
    std::function<void(RunReport&)> change;
    SwapResult swap;
    Reason expected;
  };
  SwapResult failed;
  failed.kind = SwapResult::Kind::kNameFailed;
  SwapResult unfinished;
  unfinished.unfinished.emplace_back(SwapResult::Unfinished::kNotSynced, 5);
  const Case cases[] = {
      {"done", [](RunReport&) {}, SwapResult{}, Reason::kConverted},
      {"failed", [](RunReport&) {}, failed, Reason::kSwapFailed},
      {"unfinished", [](RunReport&) {}, unfinished, Reason::kConvertedUnfinished},
      {"errors and unfinished", [](RunReport& r) { r.counters.MemberRowErrors = 1; }, unfinished,
       Reason::kConvertedWithErrors},
      {"errors and failed", [](RunReport& r) { r.counters.MemberRowErrors = 1; }, failed,
       Reason::kSwapFailed},
      // A run that did not convert keeps its own reason: no swap was made of it.
      {"not converted", [](RunReport& r) { r.integrity = "bad"; }, failed,
       Reason::kIntegrityFailed},
  };
  for (const Case& c : cases) {
    RunReport report = Converted();
    c.change(report);
    const Classified classified = Classify(report, c.swap);
    EXPECT_EQ(classified.reason, c.expected) << c.name;
    EXPECT_EQ(classified.outcome, OutcomeOf(c.expected)) << c.name;
  }
}
