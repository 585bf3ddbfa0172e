#pragma once
// The checks of a file the program writes beside the conversion (a report, a dump), made
// alike by the command line and the dialog before it is written.

#include <optional>
#include <string>

#include "text/Text.h"

enum class OutputProblem {
  kNone,
  kRunFile,          // it would replace the source, or a file a run makes, moves or takes
  kLinkNotFollowed,  // it is reached through a symbolic link that a write does not follow
};

// What keeps output from being written (UTF-8 paths; targetFolder: where the run converts
// into, none for a dump or a check).
OutputProblem CheckOutput(const std::string& output, const std::string& source,
                          const std::optional<std::string>& targetFolder);

// Why a report may not be written to output, in the interface language; none when it may.
std::optional<CString> ReportRefusal(const std::string& output, const std::string& source,
                                     const std::optional<std::string>& targetFolder, bool english);
