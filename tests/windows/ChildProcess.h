#pragma once
// Starting a program from the Windows tests: its input and output the null device, its standard
// error into a file.

#include <windows.h>

#include <string>

#include "text/Wide.h"

// The tests' arguments hold no quotes of their own.
inline std::wstring Quoted(const std::string& argument) { return L"\"" + Wide(argument) + L"\""; }

// Starts the command line with its standard error into errFile; false when it did not start.
inline bool StartWithErrorsTo(std::wstring line, const std::wstring& errFile,
                              PROCESS_INFORMATION& process) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE err = CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           0, nullptr);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = err;
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(err);  // the program holds copies of its own
  CloseHandle(nul);
  return started;
}
