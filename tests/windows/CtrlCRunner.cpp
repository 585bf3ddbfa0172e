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

#include "text/Win32Text.h"

namespace {

BOOL WINAPI Ignore(DWORD) { return TRUE; }  // the Ctrl-C is for the program

std::wstring Quoted(const std::string& argument) { return L"\"" + Wide(argument) + L"\""; }

}  // namespace

int main() {
  const std::vector<std::string> args = CommandLineArguments();
  if (args.size() < 5) return 2;
  SetConsoleCtrlHandler(Ignore, TRUE);
  const std::filesystem::path watched(Wide(args[2]));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE err = CreateFileW(Wide(args[3]).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  std::wstring line;
  for (std::size_t i = 4; i < args.size(); ++i)
    line += (line.empty() ? L"" : L" ") + Quoted(args[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    return 3;
  // Pressed once the run is writing its new file, or after 20 s.
  for (int waited = 0; waited < 2000 && std::filesystem::is_empty(watched); ++waited) Sleep(10);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::ofstream(std::filesystem::path(Wide(args[1]))) << code;
  return 0;
}
