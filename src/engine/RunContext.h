#pragma once
// What one conversion run carries through its converters: the interface language, the three
// error counters and the row progress. A new context per run, so nothing of one run shows in
// the next.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SourceDatabase.h"
#include "platform/Text.h"

// The three numbers that carry what went wrong in a run into its outcome message, in this
// order.
struct ErrorCounters {
  std::int32_t FinalDbErrorCode = 0;  // result code of the final commit
  std::int32_t MemberRowErrors = 0;   // member rows abandoned on a source error
  std::int32_t LetterBodyErrors = 0;  // letters whose body could not be read
};

// Called after each source row read, with the table, its rows read so far and its row count
// in the source's catalog (none where the source has no catalog).
using RowProgress = std::function<void(const CString& table, long long rowsRead,
                                       std::optional<long long> catalogRows)>;

// A statement the new database refused, and the source row it was made from.
struct Refusal {
  std::optional<CDatabase::RowPosition> source;  // none for statements not made from one row
  CString targetTable;
  int code = 0;        // SQLite's extended result code
  std::string reason;  // SQLite's message
};

struct RunContext {
  bool english = false;  // the interface language; some stored comments follow it
  ErrorCounters counters;
  RowProgress onSourceRow;  // may stay empty
  std::vector<Refusal> refused;  // in the order of the statements
};
