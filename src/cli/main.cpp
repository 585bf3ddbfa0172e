// kolvexconv: the conversion dialog without arguments, else the command line.

#include <iostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cout << UsageText();
    return kExitRefused;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << UsageText();
    return kExitConverted;
  }
  if (args[0] == "--version") {
    std::cout << "kolvexconv " << KOLVEX_VERSION << "\n";
    return kExitConverted;
  }
  return RunCommandLine(args);
}
