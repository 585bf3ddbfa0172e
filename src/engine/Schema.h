#pragma once
// The new database's schema statements and the seed rows written at the start of every run.

#include <array>

extern const std::array<const char16_t*, 20> kSchemaStatements;
extern const std::array<const char16_t*, 4> kSeedStatements;
