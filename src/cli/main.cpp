// kolvexconv: the conversion dialog without arguments, else the command line.

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "ui/KolvexConvApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return RunKolvexConvApp(argc, argv);
  Console console{std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) != 0,
                  isatty(STDERR_FILENO) != 0};
  std::ofstream terminal;
  if (console.inIsTerminal && !console.errIsTerminal) {
    terminal.open("/dev/tty");
    if (terminal) console.terminal = &terminal;
  }
  return RunCommandLine(args, console);
}
