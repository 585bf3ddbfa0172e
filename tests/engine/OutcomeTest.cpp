// What a run comes to, from its report alone, and what each outcome means to whoever ran the
// program.

#include <gtest/gtest.h>

#include <functional>

#include "engine/Outcome.h"

namespace {

RunReport Converted() {
  RunReport report;
  report.reachedEnd = true;
  report.integrity = "ok";
  return report;
}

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
    EXPECT_EQ(Classify(report), c.expected) << c.name;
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
