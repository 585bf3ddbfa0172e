#pragma once
// Every table of a converted file with all its rows, read the way the version-2 program
// opens it: read-write, so that a transaction a killed run left behind is rolled back first.

#include <map>
#include <optional>
#include <string>

#include "TestSupport.h"

namespace fault_support {

using TargetTables = std::map<std::string, testing_support::Rows>;

// nullopt when the file is not a database that SQLite can read.
std::optional<TargetTables> ReadTargetTables(const std::string& path);

// True when no table has a row.
bool AllEmpty(const TargetTables& tables);

}  // namespace fault_support
