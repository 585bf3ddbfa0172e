// Runs a program in this console and presses Ctrl-C there once the program has made its first
// file in a folder, then writes the program's exit code to a file. Wine sends console events
// only within a console of a program's own: the test starts this one through
// "cmd /c start /wait".
//
//   ctrl-c-runner RESULT_FILE WATCHED_FOLDER ERR_FILE PROGRAM [ARGUMENT ...]

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "text/Win32Text.h"

namespace {

BOOL WINAPI Ignore(DWORD) { return TRUE; }  // the Ctrl-C is for the program

}  // namespace

int main() {
  const std::vector<std::string> args = CommandLineArguments();
  if (args.size() < 5) return 2;
  SetConsoleCtrlHandler(Ignore, TRUE);
  const std::filesystem::path watched(Wide(args[2]));
  std::wstring line;
  for (std::size_t i = 4; i < args.size(); ++i)
    line += (line.empty() ? L"" : L" ") + Quoted(args[i]);
  PROCESS_INFORMATION process{};
  if (!StartWithErrorsTo(line, Wide(args[3]), process)) return 3;
  // Pressed once the run is writing its new file, or after 20 s.
  for (int waited = 0; waited < 2000 && std::filesystem::is_empty(watched); ++waited) Sleep(10);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::ofstream(std::filesystem::path(Wide(args[1]))) << code;
  return 0;
}
