#pragma once
// The command-line mode: fills the dialog's two paths and runs the same start flow as the
// Start button, with messages on the terminal.

#include <string>
#include <vector>

// Exit codes of a conversion from the command line.
enum ExitCode : int {
  kExitConverted = 0,
  kExitConvertedWithErrors = 1,
  kExitRefused = 2,  // nothing converted: a path, the overwrite question, or the options
  kExitFailed = 3,   // the target or the source could not be opened, or the source is damaged
  kExitAborted = 4,  // the old database lacks a table or column the conversion reads
};

// args are the arguments after the program name.
int RunCommandLine(const std::vector<std::string>& args);

// The usage text (English).
std::string UsageText();
