#include <windows.h>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>

#include "platform/FileIdentityWin32.h"
#include "platform/HandleWin32.h"
#include "sqlite/DatabaseFiles.h"
#include "text/Wide.h"
#include "text/Win32Text.h"

namespace SQLite::database_files {

std::optional<Made> MakeNewFile(const CString& path, Database::Failure& failure) {
  // The folder resolved, so that SQLite gets the path the system resolves now.
  const std::filesystem::path given(std::wstring(path.begin(), path.end()));
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::canonical(given.parent_path().empty() ? L"." : given.parent_path(), error);
  if (error) {
    failure = Database::Failure{SQLITE_CANTOPEN, Win32ErrorText(static_cast<DWORD>(error.value())),
                                error.value()};
    return std::nullopt;
  }
  const std::wstring resolved = (folder / given.filename()).wstring();
  // CREATE_NEW never opens what is there, a link included.
  const Handle file(CreateFileW(resolved.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    const DWORD number = GetLastError();
    failure = Database::Failure{SQLITE_CANTOPEN, Win32ErrorText(number), static_cast<int>(number)};
    return std::nullopt;
  }
  return Made{Utf8(resolved), IdentityOfHandle(file.Get())};
}

int WriteOpenError(const std::string& path) {
  const Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file) return 0;
  // In the C library's numbers, as the engine tells causes by them.
  switch (GetLastError()) {
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    default: return EIO;
  }
}

bool ByteLocked(const std::string& file, std::uint64_t offset) {
  const Handle handle(CreateFileW(Wide(file).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return false;
  // Windows cannot ask who holds a lock: the byte is locked for an instant, shared (as a reader
  // would), and a lock of another process's refuses it.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const bool taken = LockFileEx(handle.Get(), LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
  if (taken) UnlockFileEx(handle.Get(), 0, 1, 0, &at);
  return !taken && GetLastError() == ERROR_LOCK_VIOLATION;
}

}  // namespace SQLite::database_files
