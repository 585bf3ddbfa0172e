#pragma once
// What the command line prints after a run: the rows read, each ledger, and the refused
// records by name (a check: what the new file would hold).

#include <ostream>

#include "engine/StartFlow.h"

void PrintSummary(const LastRun& run, bool english, bool check, std::ostream& out);
