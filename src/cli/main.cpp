// kolvexconv: the conversion dialog without arguments, else the command line.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Dump.h"
#include "ui/KolvexConvApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return RunKolvexConvApp(argc, argv);
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << UsageText();
    return kExitConverted;
  }
  if (args[0] == "--version") {
    std::cout << "kolvexconv " << KOLVEX_VERSION << "\n";
    return kExitConverted;
  }
  if (args[0] == "--dump") {
    if (args.size() < 2 || args.size() > 3) {
      std::cerr << UsageText();
      return kExitRefused;
    }
    return RunDump(args[1], args.size() == 3 ? std::optional<std::string>(args[2]) : std::nullopt);
  }
  return RunCommandLine(args);
}
