/*
 * Prints a run's results in a fixed order: a check's expected rows, the rows read, the ledgers,
 * then the number of refused records and the first of them. The counts and amounts come from
 * run.report as they are; only the number of refusals beyond the listed ones is worked out here.
 */
#include "cli/Summary.h"

#include "engine/Messages.h"

void PrintSummary(const LastRun& run, bool english, bool check, std::ostream& out) {
  const RunReport& report = run.report;
  // A check tells what the new file would hold, since it is not kept.
  if (check && !report.written.empty()) {
    out << (english ? "This was a check: the new database was made in a temporary folder and "
                      "removed.\nRows each table of the new database would get:"
                    : "זו הייתה בדיקה: המסד החדש נוצר בתיקיה זמנית ונמחק.\n"
                      "רשומות שכל טבלה במסד החדש הייתה מקבלת:")
        << "\n";
    for (const RunReport::TableRows& t : report.written)
      out << "  " << t.table << ": " << t.rows << "\n";
  }
  // Without any table read, the ledgers and the refusal count are not printed either.
  if (report.rowsRead.empty()) return;
  out << (english ? "Rows read from the old database:" : "רשומות שנקראו מהמסד הישן:") << "\n";
  for (const CDatabase::TableCount& t : report.rowsRead)
    out << "  " << ToUtf8(t.table) << ": " << t.rowsRead << "\n";
  // Each ledger: read = written + refused + left out, and the amounts alike.
  if (!report.ledgers.empty())
    out << (english ? "Records and amounts, read = written + refused + left out:"
                    : "רשומות וסכומים, נקראו = נכתבו + נדחו + הושארו בחוץ:")
        << "\n";
  for (const Ledger& ledger : report.ledgers) {
    // 10 read, 7 written, 2 refused and 1 left out print as 10 = 7 + 2 + 1.
    out << "  " << ToUtf8(ledger.kind) << ": " << ToUtf8(FormatCount(ledger.rowsRead)) << " = "
        << ToUtf8(FormatCount(ledger.rowsWritten)) << " + "
        << ToUtf8(FormatCount(ledger.rowsRefused)) << " + "
        << ToUtf8(FormatCount(ledger.rowsLeftOut));
    // Amounts follow only for a ledger of money whose amounts could be counted. The left-out sum
    // may be absent, and then the line ends after the refused amount instead of showing a zero.
    if (ledger.money && ledger.amountsCountable)
      out << "; " << ToUtf8(FormatAmount(ledger.amountRead)) << " = "
          << ToUtf8(FormatAmount(ledger.amountWritten)) << " + "
          << ToUtf8(FormatAmount(ledger.amountRefused))
          << (ledger.amountLeftOut ? " + " + ToUtf8(FormatAmount(*ledger.amountLeftOut))
                                   : std::string());
    if (!ledger.Balanced()) out << (english ? "  (does not balance)" : "  (אינו מתאזן)");
    out << "\n";
    // Breaks the left-out rows down by rule, one line for each.
    for (const auto& [rule, rows] : ledger.leftOutRules)
      out << "    " << ToUtf8(FormatCount(rows)) << ": " << ToUtf8(RuleWords(rule, english))
          << "\n";
  }
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (run.outcome == Outcome::kSuccess || run.outcome == Outcome::kErrors) {
    out << (english ? "Records the new database refused: " : "רשומות שהמסד החדש דחה: ")
        << report.refused.size() << "\n";
    // The first few by name; the report holds them all.
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i < report.refused.size() && i < kListed; ++i)
      out << "  " << WithoutIsolates(ToUtf8(DescribeRefusal(report.refused[i], english))) << "\n";
    // With 13 refusals ten are named and this line tells of the other 3; with exactly ten it is
    // not printed.
    if (report.refused.size() > kListed) {
      out << "  "
          << ToUtf8(Format(kMsgMoreRefusals.Get(english),
                           static_cast<std::int32_t>(report.refused.size() - kListed)))
          << "\n";
    }
  }
  out << std::flush;
}
