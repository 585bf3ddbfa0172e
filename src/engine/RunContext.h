#pragma once
// What one conversion run carries through its converters: the interface language, the three
// error counters and the row progress. A new context per run, so nothing of one run shows in
// the next.

#include <cstdint>
#include <functional>

#include "platform/Text.h"

// The three numbers that carry what went wrong in a run into its outcome message, in this
// order.
struct ErrorCounters {
  std::int32_t FinalDbErrorCode = 0;  // result code of the final commit
  std::int32_t MemberRowErrors = 0;   // member rows abandoned on a source error
  std::int32_t LetterBodyErrors = 0;  // letters whose body could not be read
};

// Called after each source row read, with the table and its rows read so far.
using RowProgress = std::function<void(const CString& table, long long rowsRead)>;

struct RunContext {
  bool english = false;  // the interface language; some stored comments follow it
  ErrorCounters counters;
  RowProgress onSourceRow;  // may stay empty
};
