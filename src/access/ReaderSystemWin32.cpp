/*
 * Ties the reader process to Windows, where messages leave through a private copy of standard
 * output. Open makes that copy and then points the usual output at NUL, so it has to run before
 * the library prints anything. ReadInput and Write move bytes over the pipes, and the file
 * functions sort Windows error codes into device errors and the rest.
 */
#include <windows.h>

#include <io.h>

#include <cstdlib>

#include "access/ReaderSystem.h"
#include "platform/HandleWin32.h"
#include "text/Win32Text.h"

namespace reader_system {

Pipe Open(int /*argc*/, char** /*argv*/, std::vector<std::string>& arguments) {
  // Jet 3 text is taken through unchanged (each byte one character) and decoded with the
  // file's code page by the reader itself.
  _putenv_s("MDB_JET3_CHARSET", "ISO-8859-1");
  arguments = CommandLineArguments();
  // The messages come on standard output: the process keeps that pipe for itself, and whatever
  // the library prints goes nowhere.
  HANDLE copy = nullptr;
  // The copy is made before freopen, which closes the handle behind stdout; the pipe lives on
  // through the copy.
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                       &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return -1;
  Handle messages(copy);
  // An output that is a console or a disk file is no message pipe, so the process counts as
  // started without one.
  if (GetFileType(messages.Get()) != FILE_TYPE_PIPE) return -1;
  if (std::freopen("NUL", "w", stdout) == nullptr) return -1;
  // freopen changed the C stream; this makes code that asks Windows for the output handle get NUL
  // too.
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
  return reinterpret_cast<Pipe>(messages.Release());  // kept for the process's life
}

std::size_t ReadInput(char* data, std::size_t size) {
  DWORD n = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), data, static_cast<DWORD>(size), &n, nullptr))
    return 0;
  return n;
}

bool Write(Pipe pipe, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(pipe), data, static_cast<DWORD>(size), &n, nullptr) ||
        n == 0)
      return false;
    data += n;
    size -= n;
  }
  return true;
}

ReadResult ReadAt(std::FILE* stream, void* out, std::size_t size, std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  // The offset goes in as two 32-bit halves: 0x100000010 gives OffsetHigh 1 and Offset 0x10.
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), out,
                static_cast<DWORD>(size), &n, &at)) {
    const DWORD error = GetLastError();
    // A read starting at or past the end fails with ERROR_HANDLE_EOF and so comes out as kShort.
    return error == ERROR_CRC || error == ERROR_READ_FAULT ? ReadResult::kIoError
                                                           : ReadResult::kShort;
  }
  return n == size ? ReadResult::kRead : ReadResult::kShort;
}

ReadResult ProbeFirstPage(const std::string& path, bool& descriptorLimit) {
  descriptorLimit = false;
  // Sharing for writing lets the probe open a file that another program holds open for writing.
  const Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    descriptorLimit = error == ERROR_TOO_MANY_OPEN_FILES;
    return error == ERROR_CRC || error == ERROR_READ_FAULT ? ReadResult::kIoError
                                                           : ReadResult::kRead;
  }
  char page[4096];
  DWORD n = 0;
  const bool failed = !ReadFile(file.Get(), page, sizeof page, &n, nullptr) &&
                      (GetLastError() == ERROR_CRC || GetLastError() == ERROR_READ_FAULT);
  return failed ? ReadResult::kIoError : ReadResult::kRead;
}

std::optional<std::uint64_t> LengthOf(std::FILE* stream) {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &length))
    return std::nullopt;
  return static_cast<std::uint64_t>(length.QuadPart);
}

}  // namespace reader_system
