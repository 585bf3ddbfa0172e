#pragma once
// The outcome of a run as a report to print and file away with the year's books: the files,
// the date, the message shown, every source table's ledger, the refused records and the
// warnings, as a PDF in the interface language (right to left in Hebrew).

#include <optional>
#include <string>

#include "engine/StartFlow.h"

// Writes the report to path (UTF-8) through a temporary file renamed into place, as
// WriteFileSafely does. message: the outcome's message as shown. Works without a running Qt
// application (the command line): one is made for the writing, needing no display. Returns
// the reason when it could not be written.
std::optional<std::string> WriteReportPdf(const std::string& path, const LastRun& run, bool english,
                                          const std::string& message);
