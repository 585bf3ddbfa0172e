#include "cli/Summary.h"

#include "cli/TerminalText.h"
#include "engine/Messages.h"
#include "engine/Parts.h"

namespace {

constexpr Message kMsgCheckWouldGet{u"Records of each kind the new database would get:",
                                    u"רשומות מכל סוג שהמסד החדש היה מקבל:"};
constexpr Message kMsgRowsRead{u"Rows read from the old database:", u"רשומות שנקראו מהמסד הישן:"};
constexpr Message kMsgLedgersHeading{u"Records and amounts, read = written + refused + left out:",
                                     u"רשומות וסכומים, נקראו = נכתבו + נדחו + הושארו בחוץ:"};
constexpr Message kMsgDoesNotBalance{u"  (does not balance)", u"  (אינו מתאזן)"};
constexpr Message kMsgRefusedHeading{u"Records the new database refused: ",
                                     u"רשומות שהמסד החדש דחה: "};

// One line of the summary, its text from the old file made safe for the terminal.
void Line(std::ostream& out, const std::string& indent, const CString& text) {
  out << indent << ForTerminal(ToUtf8(text)) << "\n";
}

}  // namespace

void PrintSummary(const LastRun& run, bool english, bool check, std::ostream& out) {
  const RunReport& report = run.report;
  // A check tells what the new file would hold, since it is not kept.
  if (check && !report.ledgers.empty()) {
    Line(out, "", kMsgCheckWouldGet.Get(english));
    for (const Ledger& ledger : report.ledgers)
      Line(out, "  ",
           PartName(ledger.sourceTable, english) + u": " + FormatCount(ledger.rowsWritten));
  }
  if (report.rowsRead.empty()) return;
  Line(out, "", kMsgRowsRead.Get(english));
  for (const CDatabase::TableCount& t : report.rowsRead)
    Line(out, "  ", PartName(t.table, english) + u": " + FormatCount(t.rowsRead));
  // Each ledger: read = written + refused + left out, and the amounts alike.
  if (!report.ledgers.empty()) Line(out, "", kMsgLedgersHeading.Get(english));
  for (const Ledger& ledger : report.ledgers) {
    CString line = PartName(ledger.sourceTable, english) + u": " + FormatCount(ledger.rowsRead) +
                   u" = " + FormatCount(ledger.rowsWritten) + u" + " +
                   FormatCount(ledger.rowsRefused) + u" + " + FormatCount(ledger.rowsLeftOut);
    if (ledger.money && ledger.amountsCountable) {
      line += u"; " + FormatAmount(ledger.amountRead) + u" = " +
              FormatAmount(ledger.amountWritten) + u" + " + FormatAmount(ledger.amountRefused);
      if (ledger.amountLeftOut) line += u" + " + FormatAmount(*ledger.amountLeftOut);
    }
    if (!ledger.Balanced()) line += kMsgDoesNotBalance.Get(english);
    Line(out, "  ", line);
    for (const auto& [rule, rows] : ledger.leftOutRules)
      Line(out, "    ", FormatCount(rows) + u": " + RuleWords(rule, english));
  }
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (IsConversion(run.outcome)) {
    Line(out, "",
         kMsgRefusedHeading.Get(english) +
             FormatCount(static_cast<long long>(report.refused.size())));
    // The first few by name; the report holds them all.
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i < report.refused.size() && i < kListed; ++i)
      Line(out, "  ", DescribeRefusal(report.refused[i], english));
    if (report.refused.size() > kListed) {
      Line(out, "  ",
           Format(kMsgMoreRefusals.Get(english),
                  static_cast<std::int32_t>(report.refused.size() - kListed)));
    }
  }
  out << std::flush;
}
