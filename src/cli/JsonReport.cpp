/*
 * Turns a finished run into a JSON document and writes it to the path given. WriteJsonReport
 * builds the whole document in memory, with helpers that each make one entry for a table, a
 * refusal or a ledger, and hands it to WriteFileSafely at the end. The ordered JSON type keeps
 * keys in the order they are added, so the order of the statements is the order in the file. A
 * value that is not known is mostly written as null under its key, so readers find the key either
 * way.
 */
#include "cli/JsonReport.h"

#include <nlohmann/json.hpp>

#include "engine/Messages.h"
#include "engine/Outcome.h"
#include "platform/Files.h"

namespace {

// The switch has no default, so a compiler can warn when a new kind is added without a word. These
// words are part of the report's format and do not change with the language.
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

using Json = nlohmann::ordered_json;

// A missing text becomes null, while an empty one stays an empty string.
Json TextOrNull(const std::optional<CString>& text) { return text ? Json(ToUtf8(*text)) : Json(); }

// Agorot are hundredths, so 12345 is written as 123.45; the division is done in floating point to
// keep the fraction.
Json AmountOrNull(std::optional<long long> agorot) {
  return agorot ? Json(static_cast<double>(*agorot) / 100) : Json();
}

Json TablesRead(const RunReport& result) {
  Json tables = Json::array();
  for (const CDatabase::TableCount& t : result.rowsRead) {
    tables.push_back({{"source", ToUtf8(t.table)},
                      {"rows_read", t.rowsRead},
                      {"catalog_rows", t.catalogRows ? Json(*t.catalogRows) : Json()}});
  }
  return tables;
}

Json Refused(const Refusal& r, bool english) {
  // A refusal that no source row led to keeps its three source keys, all null. The record key
  // starts as null too, which fixes its place before reason_kind even when it is filled in below.
  Json entry = {
      {"source_table", TextOrNull(r.source ? std::optional(r.source->table) : std::nullopt)},
      {"source_row", r.source ? Json(r.source->row) : Json()},
      {"source_key", TextOrNull(r.source ? r.source->key : std::nullopt)},
      {"target_table", ToUtf8(r.targetTable)},
      {"code", r.code},
      {"reason", r.reason},
      {"record", nullptr}};
  // The description for people comes in the chosen language and has a reason of its own, apart
  // from the reason beside the code in the outer entry.
  if (const std::optional<RecordInfo> record = DescribeRecord(r, english)) {
    entry["record"] = {{"kind", ToUtf8(record->kind)},
                       {"label", ToUtf8(record->label)},
                       {"amount", AmountOrNull(record->amount)},
                       {"date", record->date ? Json(*record->date) : Json()},
                       {"reason", ToUtf8(record->why)}};
  }
  entry["reason_kind"] = ReasonWord(r.kind);
  return entry;
}

Json LedgerEntry(const Ledger& ledger, bool english) {
  Json entry = {{"source_table", ToUtf8(ledger.sourceTable)},
                {"kind", ToUtf8(ledger.kind)},
                {"rows_read", ledger.rowsRead},
                {"rows_written", ledger.rowsWritten},
                {"rows_refused", ledger.rowsRefused},
                {"rows_left_out", ledger.rowsLeftOut},
                {"left_out_rules", Json::array()},
                {"rows_not_from_source", ledger.rowsNotFromSource}};
  for (const auto& [rule, rows] : ledger.leftOutRules)
    entry["left_out_rules"].push_back({{"rule", ToUtf8(RuleWords(rule, english))}, {"rows", rows}});
  // A ledger without money gets no amount keys at all. One with money has them, but null when its
  // amounts could not be counted, so that no partial sum passes for a total.
  if (ledger.money) {
    const bool known = ledger.amountsCountable;
    entry["amount_read"] = AmountOrNull(known ? std::optional(ledger.amountRead) : std::nullopt);
    entry["amount_written"] =
        AmountOrNull(known ? std::optional(ledger.amountWritten) : std::nullopt);
    entry["amount_refused"] =
        AmountOrNull(known ? std::optional(ledger.amountRefused) : std::nullopt);
    // The left-out amount is optional in itself, so it can be null even when the other three are
    // known.
    entry["amount_left_out"] = AmountOrNull(known ? ledger.amountLeftOut : std::nullopt);
  }
  entry["balanced"] = ledger.Balanced();
  entry["rows_refused_with_other"] = ledger.rowsRefusedWithOther;
  if (ledger.money) entry["amounts_checked"] = ledger.AmountsChecked();
  return entry;
}

}  // namespace

std::optional<std::string> WriteJsonReport(const std::string& path, const LastRun& run,
                                           bool english, const std::string& message) {
  const RunReport& result = run.report;
  Json report;
  report["outcome"] = ReportWord(run.outcome);
  report["counters"] = {{"final_db_error_code", result.counters.FinalDbErrorCode},
                        {"member_row_errors", result.counters.MemberRowErrors},
                        {"letter_body_errors", result.counters.LetterBodyErrors}};
  report["refused_statements"] = result.refused.size();
  report["tables"] = TablesRead(result);
  report["warnings"] = Json::array();
  for (const CString& warning : RowCountWarnings(result.rowsRead, english))
    report["warnings"].push_back(ToUtf8(warning));
  report["refused"] = Json::array();
  for (const Refusal& r : result.refused) report["refused"].push_back(Refused(r, english));
  report["ledgers"] = Json::array();
  for (const Ledger& ledger : result.ledgers)
    report["ledgers"].push_back(LedgerEntry(ledger, english));
  report["written"] = Json::array();
  for (const RunReport::TableRows& t : result.written)
    report["written"].push_back({{"table", t.table}, {"rows", t.rows}});
  // An empty integrity text is written as null.
  report["integrity"] = result.integrity.empty() ? Json() : Json(result.integrity);
  report["source"] = ToUtf8(run.sourcePath);
  report["target"] = run.targetPath.empty() ? Json() : Json(ToUtf8(run.targetPath));
  report["backup"] = run.backupPath ? Json(ToUtf8(*run.backupPath)) : Json();
  report["message"] = message;
  return WriteFileSafely(path, [&report](std::ostream& out) {
    // Bytes that are not valid UTF-8 are replaced by U+FFFD; the library's default would throw and
    // leave no report.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  });
}
