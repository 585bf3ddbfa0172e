#pragma once
// The new database's schema statements and the seed rows written at the start of every run.

#include <array>

#include "sqlite/Database.h"

// Checked as templates without values: a "%" in them would not compile.
extern const std::array<FormatString<>, 20> kSchemaStatements;
extern const std::array<FormatString<>, 4> kSeedStatements;

// Creates the new database's tables; the result of the last statement.
int CreateSchema(SQLite::Database& target);
