// kolvexconv: the conversion dialog without arguments, else the command line.

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Options.h"
#include "cli/Signals.h"
#include "engine/Outcome.h"
#include "ui/KolvexConvApp.h"

namespace {

// An environment variable's value, empty when unset.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): never set here
  return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  CatchStopSignals();
  // A file-size limit then fails a write as a full disk does, and a closed output fails its
  // writes, instead of ending the program without a word or a report.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // Under an address-space limit a thread may find no room for a malloc arena of its own (one
  // reserves 64 MB or more); glibc then maps memory for each of its allocations, and the run
  // crawls. One arena for all threads, before any starts.
  rlimit addressSpace{};
  if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY)
    mallopt(M_ARENA_MAX, 1);  // NOLINT(concurrency-mt-unsafe): before any thread starts
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
      if (DesktopSettings().empty()) {
        std::cerr << NoDesktopText();
        return ExitCodeOf(Outcome::kRefused);
      }
      ReleaseStopSignals();
      return RunKolvexConvApp(argc, argv);
    }
    Console console{std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) != 0,
                    isatty(STDERR_FILENO) != 0};
    console.english = LocaleIsEnglish(LocaleVariables{Variable("LANGUAGE"), Variable("LC_ALL"),
                                                      Variable("LC_MESSAGES"), Variable("LANG")});
    std::ofstream terminal;
    if (console.inIsTerminal && !console.errIsTerminal) {
      terminal.open("/dev/tty");
      if (terminal) console.terminal = &terminal;
    }
    return RunCommandLine(args, console);
  } catch (const std::bad_alloc&) {
    std::cerr << kOutOfMemoryLine;
    return ExitCodeOf(OutcomeOf(Reason::kOutOfMemory));
  }
}
