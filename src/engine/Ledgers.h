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
  // Rows of its new tables that no source row made (the member number 0), set apart.
  long long rowsNotFromSource = 0;
  bool money = false;  // the amounts below are kept
  // False when an amount of the table is not a number or too large to count to the agora:
  // the amounts are then not compared.
  bool amountsCountable = true;
  long long amountRead = 0;  // agorot
  long long amountWritten = 0;
  long long amountRefused = 0;
  std::optional<long long> amountLeftOut;  // none when the rule does not read the amount
  bool Balanced() const;
};

// The ledgers of a run, its written side read from file (the new file, committed). Tables
// the run did not read are left out.
std::vector<Ledger> ComputeLedgers(SQLite::Database& file,
                                   const std::vector<CDatabase::TableCount>& rowsRead,
                                   const std::map<CString, TableTally>& tallies,
                                   const std::vector<Refusal>& refused, bool english);

// The user's words for the records of a source table (letter case ignored); none for a table
// the run does not read.
std::optional<CString> TableKind(const CString& sourceTable, bool english);

// A rule in words.
CString RuleWords(LeftOutRule rule, bool english);

// A refused record as a person knows it.
struct RecordInfo {
  CString kind;                     // "receipt", "member", ... in the interface language
  CString label;                    // what identifies it: its number, names, date, amount ...
  std::optional<long long> amount;  // agorot, for money records
  std::optional<std::string> date;  // ISO, where the record has one
  CString why;                      // the reason in plain words
};
// None for a statement not made from one record (the receipts' names, say).
std::optional<RecordInfo> DescribeRecord(const Refusal& refusal, bool english);

// An amount in agorot as a treasurer writes it: thousands separated, two decimals.
CString FormatAmount(long long agorot);
// A count with thousands separated.
CString FormatCount(long long count);

// The ledgers in words, after an outcome's own text: that every record and amount is
// accounted for, or which ledgers differ and by how much.
CString DescribeLedgers(const std::vector<Ledger>& ledgers, bool english);
