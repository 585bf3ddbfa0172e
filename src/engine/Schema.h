#pragma once
// The new database's schema statements and the seed rows written at the start of every run.

#include <array>

#include "sqlite/Database.h"

extern const std::array<const char16_t*, 20> kSchemaStatements;
extern const std::array<const char16_t*, 4> kSeedStatements;

// Creates the new database's tables; the result of the last statement.
int CreateSchema(SQLite::Database& target);
