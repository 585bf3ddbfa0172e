#pragma once
// The parts of the old database by their source tables, in the user's words: what a run's
// progress and its summary call them, in the dialog and on the terminal alike.

#include <optional>
#include <vector>

#include "text/Text.h"

// Every source table a run reads, in the order it reads them.
std::vector<const char16_t*> PartTables();

// The part a source table holds ("Donations and pledges"), letter case ignored as Access ignores
// it; a table not known here by its name.
CString PartName(const CString& table, bool english);

// A part's rows so far, of the count the old database's catalog holds when it holds one:
// "Donations and pledges: 84,230 of 100,000".
CString PartProgress(const CString& table, long long rowsRead, std::optional<long long> catalogRows,
                     bool english);
