#pragma once
// The command line: options and paths in, the start flow run with messages on the terminal,
// an exit code out.

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes of the command line.
enum ExitCode : int {
  kExitConverted = 0,
  kExitConvertedWithErrors = 1,
  kExitRefused = 2,  // nothing converted: a path, the overwrite question, or the options
  kExitFailed = 3,   // the run failed: a file could not be opened, moved or written, or is damaged
  kExitAborted = 4,  // the old database lacks a table or column the conversion reads
  kExitReportNotWritten = 5,  // converted (0 or 1), but the --report file could not be written
  // Stopped by a signal, nothing converted: 128 + the signal's number, as shells expect.
  kExitHungUp = 129,       // SIGHUP (the terminal closed)
  kExitInterrupted = 130,  // SIGINT (Ctrl-C)
  kExitTerminated = 143,   // SIGTERM
};

// The streams the command line talks through, and whether they are terminals.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool inIsTerminal = false;
  bool errIsTerminal = false;
  // The terminal standard input reads from, when standard error is not it: the overwrite
  // question is asked there. Null: on err.
  std::ostream* terminal = nullptr;
};

// args are the arguments after the program name (at least one).
int RunCommandLine(const std::vector<std::string>& args, Console& console);
