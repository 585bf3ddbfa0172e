#pragma once
// The run's report as JSON (--report FILE): the outcome's word, the counters, each table read,
// each refused record and each ledger, and the message as shown.

#include <optional>
#include <string>

#include "engine/StartFlow.h"

// Writes it safely to path; the reason when it could not be written.
std::optional<std::string> WriteJsonReport(const std::string& path, const LastRun& run,
                                           bool english, const std::string& message);
