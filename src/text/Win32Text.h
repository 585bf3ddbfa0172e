#pragma once
// Text from the Windows calls, in UTF-8 (for the Windows files only).

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "text/Wide.h"

// The system's words for a Win32 error.
inline std::string Win32ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text != nullptr ? text : L"", length);
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
    words.pop_back();
  return words.empty() ? "error " + std::to_string(error) : Utf8(words);
}

// The program's arguments as the system holds them, in UTF-16 whatever the code page, the
// program's name first.
inline std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; wide != nullptr && i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}
