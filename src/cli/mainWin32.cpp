// kolvexconv-cli: the command line on Windows, a console program (the dialog is a program of
// its own there).

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Signals.h"
#include "engine/Outcome.h"
#include "text/Win32Text.h"

namespace {

const char kNoArguments[] =
    "kolvexconv: kolvexconv-cli [--lang he|en] [--yes] SOURCE TARGET_FOLDER (kolvexconv-cli --help "
    "tells more).\n"
    "kolvexconv: kolvexconv-cli [--lang he|en] [--yes] SOURCE TARGET_FOLDER (kolvexconv-cli --help "
    "מפרט עוד).\n";

// Whether the standard handle is a console (a file or a pipe is not, nor the NUL device).
bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

int main() {
  CatchStopSignals();
  // The summary and the messages are UTF-8, and so is the console; the output is written as it
  // is, line ends included, as on Linux.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The progress line is redrawn with the terminal's escape sequences.
  DWORD mode = 0;
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  try {
    const std::vector<std::string> arguments = CommandLineArguments();
    const std::vector<std::string> args(arguments.begin() + (arguments.empty() ? 0 : 1),
                                        arguments.end());
    if (args.empty()) {
      std::cerr << kNoArguments;
      return ExitCodeOf(Outcome::kRefused);
    }
    Console console{std::cin, std::cout, std::cerr, IsConsole(STD_INPUT_HANDLE),
                    IsConsole(STD_ERROR_HANDLE)};
    std::ofstream terminal;
    if (console.inIsTerminal && !console.errIsTerminal) {
      terminal.open("CONOUT$", std::ios::binary);
      if (terminal) console.terminal = &terminal;
    }
    return RunCommandLine(args, console);
  } catch (const std::bad_alloc&) {
    std::cerr << kOutOfMemoryLine;
    return ExitCodeOf(OutcomeOf(Reason::kOutOfMemory));
  }
}
