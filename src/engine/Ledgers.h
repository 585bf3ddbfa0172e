#pragma once
// Every record and every amount accounted for: for each source table a run reads, the rows
// read against the rows written (queried from the new file after its commit), refused and
// left out by a rule of the conversion, and for the money tables the same in agorot. And each
// refused record named in a person's words, from the values its statement was given.

#include <optional>
#include <string>
#include <vector>

#include "run/RunContext.h"
#include "source/SourceDatabase.h"
#include "sqlite/Database.h"
#include "text/Text.h"

struct Ledger {
  CString sourceTable;
  CString kind;  // the user's words for its records, in the interface language
  long long rowsRead = 0;
  long long rowsWritten = 0;
  long long rowsRefused = 0;
  long long rowsLeftOut = 0;
  std::vector<std::pair<LeftOutRule, long long>> leftOutRules;
  // Rows of its new tables that no source row made (the member number 0), set apart, and
  // why the new file has them.
  long long rowsNotFromSource = 0;
  CString notFromSourceWhy;
  // Of the rows refused, those refused as part of a record of another table (the seats of a
  // refused seat zone): they are not records of their own in the list of refusals.
  long long rowsRefusedWithOther = 0;
  bool money = false;  // the amounts below are kept
  // False when an amount of the table is not a number or too large to count to the agora:
  // the amounts are then not compared.
  bool amountsCountable = true;
  long long amountRead = 0;  // agorot
  long long amountWritten = 0;
  long long amountRefused = 0;
  std::optional<long long> amountLeftOut;  // none when the rule does not read the amount
  // No difference found: the records add up, and the amounts where they can be added up.
  bool Balanced() const;
  // Whether its amounts could be checked at all: every amount counted, the left-out ones too.
  bool AmountsChecked() const { return money && amountsCountable && amountLeftOut.has_value(); }
};

// The ledgers of a run, its written side read from file (the new file, committed). Tables
// the run did not read are left out. None when a query of the file fails (its LastFailure
// says why): the ledgers could not be made.
std::optional<std::vector<Ledger>> ComputeLedgers(
    SQLite::Database& file, const std::vector<CDatabase::TableCount>& rowsRead,
    const std::map<CString, TableTally>& tallies, const std::vector<Refusal>& refused,
    bool english);

// The user's words for the records of a source table (letter case ignored); none for a table
// the run does not read.
std::optional<CString> TableKind(const CString& sourceTable, bool english);

// A rule in words.
CString RuleWords(LeftOutRule rule, bool english);

// A refused record as a person knows it.
struct RecordInfo {
  CString kind;  // "receipt", "member", ... in the interface language
  // What identifies it: its number as the old file holds it, names, date, amount ...; the
  // label is its parts separated by commas.
  std::vector<CString> parts;
  CString label;
  std::optional<long long> amount;  // agorot, for money records
  std::optional<std::string> date;  // ISO, where the record has one
  CString why;                      // the reason in plain words
};
// None for a statement not made from one record (the receipts' names, say).
std::optional<RecordInfo> DescribeRecord(const Refusal& refusal, bool english);

// An amount in agorot as a treasurer writes it: thousands separated, two decimals.
CString FormatAmount(long long agorot);
// The same with the currency, as the interface language writes it (NIS 1,234.50, 1,234.50 ₪).
CString FormatMoney(long long agorot, bool english);
// An amount as the old file holds it, whatever it is: in agorot when it can be counted to the
// agora, in powers of ten when larger, and in words when it is not a number.
CString FormatAnyAmount(double amount, bool english);
// A date as an Israeli writes it: DD/MM/YYYY.
CString FormatDate(std::int32_t year, std::int32_t month, std::int32_t day);
// Why a statement was refused, in words, never in SQLite's.
CString RefusalWhy(const Refusal& refusal, bool english);
// A count with thousands separated.
CString FormatCount(long long count);

// The ledgers in words, after an outcome's own text: that every record and amount is
// accounted for, or which ledgers differ and by how much.
CString DescribeLedgers(const std::vector<Ledger>& ledgers, bool english);
