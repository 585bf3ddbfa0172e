#pragma once
// What one conversion run carries through its converters: the interface language, the three
// error counters and what each source table's rows came to beside what was written. A new context
// per run, so nothing of one run shows in the next. The statements the new database refused are not
// here: they are the writer's (TargetWriter.h) until it finishes.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "source/SourceDatabase.h"
#include "text/Text.h"

// The three numbers that carry what went wrong in a run into its outcome message, in this
// order.
struct ErrorCounters {
  std::int32_t FinalDbErrorCode = 0;  // result code of the final commit
  std::int32_t MemberRowErrors = 0;   // member rows abandoned on a source error
  std::int32_t LetterBodyErrors = 0;  // letters whose body could not be read
};

// Where the reading of a run stands after a source row.
struct SourceProgress {
  const CString& table;                  // the table the row is from
  long long rowsRead;                    // of that table so far
  std::optional<long long> catalogRows;  // that table's count in the source's catalog, if known
  // Of every table the run reads whose count the catalog holds: the rows read, each table's up
  // to its count, and the sum of the counts (0 when none is known).
  long long runRowsRead;
  long long runCatalogRows;
};
// Called after each source row read.
using RowProgress = std::function<void(const SourceProgress&)>;

// Why the new database refused a statement, as far as the program can tell.
enum class RefusalKind {
  kRepeated,      // a number or name that must be unique is taken
  kMissingValue,  // a required value is missing
  kWrongKind,     // a value of the wrong kind for its column
  kNotANumber,    // a number of the statement is infinite or not a number
  kOther,         // anything else: SQLite's code and message tell it
};

// A statement the new database refused, and the source row it was made from.
struct Refusal {
  std::optional<CDatabase::RowPosition> source;  // none for statements not made from one row
  CString targetTable;
  int code = 0;        // SQLite's extended result code
  std::string reason;  // SQLite's message
  // The values the statement was given, in its order: what names the record to a person, and
  // its amount.
  std::vector<std::variant<std::int32_t, double, CString>> values;
  // The statement as given, its directives in place of the values: which column each value
  // went to.
  CString statement;
  RefusalKind kind = RefusalKind::kOther;
  std::size_t notANumberAt = 0;  // for kNotANumber: the value's place in values
};

// The kind of a refusal from SQLite's result code and the values the statement was given: a
// number written as inf or nan reads as a column name, which SQLite does not find.
void Classify(Refusal& refusal);

// Rows that a rule of the conversion leaves out on purpose.
enum class LeftOutRule {
  kMemberUnreadable,       // a member row abandoned on a source error before it was written
  kFeeNumberNotAboveZero,  // a fee whose number is not above 0
  kBuiltInAliyahKind,      // aliyah kinds 1 to 8, which the new program has built in
  kWeekReplaced,           // a week replaced by a later one of the same Shabbat
  kRegularEventReplaced,   // a regular event replaced by a later one of the same number
};

// An amount in agorot; none when it is not a number or too large to count to the agora (a
// double holds whole agorot exactly up to 2^53).
inline std::optional<long long> ToAgorot(double amount) {
  const double agorot = std::round(amount * 100);
  if (!std::isfinite(agorot) || std::fabs(agorot) > 9007199254740992.0) return std::nullopt;
  return static_cast<long long>(agorot);
}

// What the converters met of one source table beside what they wrote: the amounts they read
// (in agorot) and the rows their rules left out.
struct TableTally {
  long long amountRead = 0;
  bool amountsCountable = true;  // false once an amount cannot be counted to the agora
  // Rows of this table read for each row of another (the seat cells of each zone row), so
  // that a record refused takes its rows with it.
  std::map<long long, long long> rowsFor;
  std::map<LeftOutRule, long long> leftOut;
  void AddAmount(double amount) {
    if (const std::optional<long long> agorot = ToAgorot(amount))
      amountRead += *agorot;
    else
      amountsCountable = false;
  }
};

struct RunContext {
  bool english = false;  // the interface language; some stored comments follow it
  ErrorCounters counters;
  std::map<CString, TableTally> tallies;  // by source table
};
