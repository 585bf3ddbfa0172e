#include <windows.h>

#include <sqlite3.h>

#include <filesystem>

#include "sqlite/DatabaseFiles.h"
#include "text/Wide.h"
#include "text/Win32Text.h"

namespace SQLite::database_files {

namespace {

std::optional<Database::MadeFile> IdentityOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return Database::MadeFile{info.dwVolumeSerialNumber,
                            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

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
  const HANDLE file =
      CreateFileW(resolved.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD number = GetLastError();
    failure = Database::Failure{SQLITE_CANTOPEN, Win32ErrorText(number), static_cast<int>(number)};
    return std::nullopt;
  }
  Made made{Utf8(resolved), IdentityOf(file)};
  CloseHandle(file);
  return made;
}

std::optional<Database::MadeFile> IdentityAt(const std::string& path) {
  const HANDLE file = CreateFileW(
      Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<Database::MadeFile> identity = IdentityOf(file);
  CloseHandle(file);
  return identity;
}

bool ByteLocked(const std::string& file, std::uint64_t offset) {
  const HANDLE handle = CreateFileW(Wide(file).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Windows cannot ask who holds a lock: the byte is locked for an instant, shared (as a reader
  // would), and a lock of another process's refuses it.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const bool taken = LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
  if (taken) UnlockFileEx(handle, 0, 1, 0, &at);
  const bool locked = !taken && GetLastError() == ERROR_LOCK_VIOLATION;
  CloseHandle(handle);
  return locked;
}

}  // namespace SQLite::database_files
