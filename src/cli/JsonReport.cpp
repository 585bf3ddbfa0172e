#include "cli/JsonReport.h"

#include <nlohmann/json.hpp>

#include "engine/Messages.h"
#include "engine/Outcome.h"
#include "platform/Files.h"

namespace {

const char* ReasonWord(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::kRepeated: return "repeated";
    case RefusalKind::kMissingValue: return "missing_value";
    case RefusalKind::kWrongKind: return "wrong_kind";
    case RefusalKind::kNotANumber: return "not_a_number";
    case RefusalKind::kOther: break;
  }
  return "other";
}

}  // namespace

std::optional<std::string> WriteJsonReport(const std::string& path, const LastRun& run,
                                           bool english, const std::string& message) {
  const RunReport& result = run.report;
  nlohmann::ordered_json report;
  report["outcome"] = ReportWord(run.outcome);
  report["counters"] = {{"final_db_error_code", result.counters.FinalDbErrorCode},
                        {"member_row_errors", result.counters.MemberRowErrors},
                        {"letter_body_errors", result.counters.LetterBodyErrors}};
  report["refused_statements"] = result.refused.size();
  report["tables"] = nlohmann::ordered_json::array();
  for (const CDatabase::TableCount& t : result.rowsRead) {
    report["tables"].push_back(
        {{"source", ToUtf8(t.table)},
         {"rows_read", t.rowsRead},
         {"catalog_rows",
          t.catalogRows ? nlohmann::ordered_json(*t.catalogRows) : nlohmann::ordered_json()}});
  }
  report["warnings"] = nlohmann::ordered_json::array();
  for (const CString& warning : RowCountWarnings(result.rowsRead, english))
    report["warnings"].push_back(ToUtf8(warning));
  auto textOrNull = [](const std::optional<CString>& text) {
    return text ? nlohmann::ordered_json(ToUtf8(*text)) : nlohmann::ordered_json();
  };
  report["refused"] = nlohmann::ordered_json::array();
  const auto amountOrNull = [](std::optional<long long> agorot) {
    return agorot ? nlohmann::ordered_json(static_cast<double>(*agorot) / 100)
                  : nlohmann::ordered_json();
  };
  for (const Refusal& r : result.refused) {
    nlohmann::ordered_json entry = {
        {"source_table", textOrNull(r.source ? std::optional(r.source->table) : std::nullopt)},
        {"source_row", r.source ? nlohmann::ordered_json(r.source->row) : nlohmann::ordered_json()},
        {"source_key", textOrNull(r.source ? r.source->key : std::nullopt)},
        {"target_table", ToUtf8(r.targetTable)},
        {"code", r.code},
        {"reason", r.reason},
        {"record", nullptr}};
    if (const std::optional<RecordInfo> record = DescribeRecord(r, english)) {
      entry["record"] = {
          {"kind", ToUtf8(record->kind)},
          {"label", ToUtf8(record->label)},
          {"amount", amountOrNull(record->amount)},
          {"date", record->date ? nlohmann::ordered_json(*record->date) : nlohmann::ordered_json()},
          {"reason", ToUtf8(record->why)}};
    }
    entry["reason_kind"] = ReasonWord(r.kind);
    report["refused"].push_back(std::move(entry));
  }
  report["ledgers"] = nlohmann::ordered_json::array();
  for (const Ledger& ledger : result.ledgers) {
    nlohmann::ordered_json entry = {{"source_table", ToUtf8(ledger.sourceTable)},
                                    {"kind", ToUtf8(ledger.kind)},
                                    {"rows_read", ledger.rowsRead},
                                    {"rows_written", ledger.rowsWritten},
                                    {"rows_refused", ledger.rowsRefused},
                                    {"rows_left_out", ledger.rowsLeftOut},
                                    {"left_out_rules", nlohmann::ordered_json::array()},
                                    {"rows_not_from_source", ledger.rowsNotFromSource}};
    for (const auto& [rule, rows] : ledger.leftOutRules)
      entry["left_out_rules"].push_back(
          {{"rule", ToUtf8(RuleWords(rule, english))}, {"rows", rows}});
    if (ledger.money) {
      const bool known = ledger.amountsCountable;
      entry["amount_read"] = amountOrNull(known ? std::optional(ledger.amountRead) : std::nullopt);
      entry["amount_written"] =
          amountOrNull(known ? std::optional(ledger.amountWritten) : std::nullopt);
      entry["amount_refused"] =
          amountOrNull(known ? std::optional(ledger.amountRefused) : std::nullopt);
      entry["amount_left_out"] = amountOrNull(known ? ledger.amountLeftOut : std::nullopt);
    }
    entry["balanced"] = ledger.Balanced();
    entry["rows_refused_with_other"] = ledger.rowsRefusedWithOther;
    if (ledger.money) entry["amounts_checked"] = ledger.AmountsChecked();
    report["ledgers"].push_back(std::move(entry));
  }
  report["written"] = nlohmann::ordered_json::array();
  for (const RunReport::TableRows& t : result.written)
    report["written"].push_back({{"table", t.table}, {"rows", t.rows}});
  report["integrity"] = result.integrity.empty() ? nlohmann::ordered_json()
                                                 : nlohmann::ordered_json(result.integrity);
  report["source"] = ToUtf8(run.sourcePath);
  report["target"] = run.targetPath.empty() ? nlohmann::ordered_json()
                                            : nlohmann::ordered_json(ToUtf8(run.targetPath));
  report["backup"] =
      run.backupPath ? nlohmann::ordered_json(ToUtf8(*run.backupPath)) : nlohmann::ordered_json();
  report["message"] = message;
  return WriteFileSafely(path, [&report](std::ostream& out) {
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  });
}
