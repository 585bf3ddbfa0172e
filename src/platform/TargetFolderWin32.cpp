// The target folder on Windows. The folder is opened once without delete sharing, so that
// while it is held neither it nor any folder above it can be renamed, removed or replaced by a
// junction: its path stays the folder, and the files in it are reached by that path. One run at
// a time holds it by LockFileEx on a lock file of the program's own, outside the folder, named
// by the folder's identity (a folder cannot be byte-locked itself).

#include <windows.h>

#include <cerrno>

#include "platform/TargetFolder.h"
#include "text/Wide.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Opens path to look at it (and with access, to do that), a link at its name not followed.
HANDLE OpenEntry(const std::wstring& path, DWORD access, bool follow = false) {
  return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                     nullptr);
}

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// The errno closest to a Win32 error of an open.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
  }
}

// The folder where the program keeps its lock files: shared by every user of the machine, so
// that two users' runs into one folder exclude each other too; the user's temporary folder
// when there is none.
std::wstring LockFolder() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = GetEnvironmentVariableW(L"ProgramData", base, MAX_PATH + 1);
  std::wstring folder;
  if (length > 0 && length <= MAX_PATH) {
    folder = std::wstring(base, length) + L"\\KolvexConv";
    CreateDirectoryW(folder.c_str(), nullptr);
    if (AttributesOf(folder) != INVALID_FILE_ATTRIBUTES) return folder;
  }
  length = GetTempPathW(MAX_PATH + 1, base);
  return length > 0 && length <= MAX_PATH ? std::wstring(base, length) : std::wstring(L".");
}

}  // namespace

struct TargetFolder::System {
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE lock = INVALID_HANDLE_VALUE;  // the lock file, locked while the folder is held
  std::wstring path;                   // the folder's path, fixed while it is open
  std::wstring At(const std::string& name) const { return path + L"\\" + Wide(name); }
};

std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow) {
  const HANDLE handle = OpenEntry(Wide(path), 0, follow);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

TargetFolder::TargetFolder(const CString& folder) : m_system(std::make_unique<System>()) {
  System& s = *m_system;
  // Shared for reading and writing but not deleting: the folder cannot be renamed or removed.
  s.folder = CreateFileW(std::wstring(folder.begin(), folder.end()).c_str(),
                         FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (s.folder == INVALID_HANDLE_VALUE) {
    m_openError = ErrnoOf(GetLastError());
    return;
  }
  const std::optional<FileIdentity> identity = IdentityOfHandle(s.folder);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!identity || !GetFileInformationByHandle(s.folder, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    m_openError = identity ? ENOTDIR : EIO;
    CloseHandle(s.folder);
    s.folder = INVALID_HANDLE_VALUE;
    return;
  }
  m_identity = *identity;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetFinalPathNameByHandleW(
              s.folder, resolved.data(), static_cast<DWORD>(resolved.size()),
              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) >= resolved.size())
    resolved.resize(length + 1);
  resolved.resize(length);
  s.path = resolved;

  const std::wstring lockName = LockFolder() + L"\\target-" + std::to_wstring(m_identity.device) +
                                L"-" + std::to_wstring(m_identity.inode) + L".lock";
  s.lock = CreateFileW(lockName.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (s.lock == INVALID_HANDLE_VALUE)
    s.lock = CreateFileW(lockName.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED whole{};
  if (s.lock != INVALID_HANDLE_VALUE &&
      LockFileEx(s.lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    m_state = State::kHeld;
    return;
  }
  const DWORD error = GetLastError();
  // Only this program takes the lock: whoever holds it is another run.
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    m_state = State::kHeldByAnotherRun;
    m_openError = EWOULDBLOCK;
  } else {
    m_openError = ErrnoOf(error);
  }
  if (s.lock != INVALID_HANDLE_VALUE) CloseHandle(s.lock);
  s.lock = INVALID_HANDLE_VALUE;
  CloseHandle(s.folder);
  s.folder = INVALID_HANDLE_VALUE;
}

TargetFolder::~TargetFolder() {
  // Closing the lock file's handle releases its lock.
  for (HANDLE handle : {m_system->lock, m_system->folder})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

std::string TargetFolder::Path() const {
  const std::wstring& path = m_system->path;
  // The path without the \\?\ that GetFinalPathNameByHandleW puts first (\\?\UNC\ for a share).
  if (path.starts_with(L"\\\\?\\UNC\\")) return Utf8(L"\\\\" + path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return Utf8(path.substr(4));
  return Utf8(path);
}

std::optional<FileIdentity> TargetFolder::EntryIdentity(const std::string& name) const {
  const HANDLE handle = OpenEntry(m_system->At(name), 0);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

bool TargetFolder::IsFolder(const std::string& name) const {
  const DWORD attributes = AttributesOf(m_system->At(name));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool TargetFolder::IsLink(const std::string& name) const {
  const DWORD attributes = AttributesOf(m_system->At(name));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

MoveResult TargetFolder::Move(const std::string& from, const std::string& to) const {
  // Without MOVEFILE_REPLACE_EXISTING a rename never replaces; written through, it is on the
  // disk when the call returns.
  if (MoveFileExW(m_system->At(from).c_str(), m_system->At(to).c_str(), MOVEFILE_WRITE_THROUGH))
    return MoveResult::kMoved;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveResult::kNameTaken
                                                                     : MoveResult::kFailed;
}

MoveResult TargetFolder::Link(const std::string& from, const std::string& to) const {
  // FAT has no hard links: the call fails there, and kFailed says so.
  if (CreateHardLinkW(m_system->At(to).c_str(), m_system->At(from).c_str(), nullptr))
    return MoveResult::kMoved;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveResult::kNameTaken
                                                                     : MoveResult::kFailed;
}

bool TargetFolder::Replace(const std::string& from, const std::string& to) const {
  return MoveFileExW(m_system->At(from).c_str(), m_system->At(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool TargetFolder::Remove(const std::string& name) const {
  return DeleteFileW(m_system->At(name).c_str()) != 0;
}

bool TargetFolder::RemoveIf(const std::string& name, const FileIdentity& identity) const {
  // The file is opened, looked at and removed through one handle: what is removed is the file
  // of that identity, whatever took the name meanwhile.
  const HANDLE handle = OpenEntry(m_system->At(name), DELETE | FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool removed = false;
  if (GetFileInformationByHandle(handle, &info) &&
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IdentityOfHandle(handle) == identity) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                         sizeof disposition) != 0;
  }
  CloseHandle(handle);
  return removed;
}

// Every change of a name is written through when it is made (MOVEFILE_WRITE_THROUGH; NTFS logs
// it, FAT writes its folder's sectors): there is nothing left to flush, and Windows has no flush
// of a folder's entries.
bool TargetFolder::Sync() const { return true; }

std::vector<std::string> TargetFolder::NamesStartingWith(const std::string& prefix) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  // Every name, compared here: a pattern would match the short 8.3 names too.
  const HANDLE search = FindFirstFileExW((m_system->path + L"\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = Utf8(found.cFileName);
    if (name.starts_with(prefix)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The console's events only set a flag (cli/Signals.h) and a closed console waits for the run
// to end: there is nothing to hold back.
struct StopSignalsHeld::Previous {};
StopSignalsHeld::StopSignalsHeld() = default;
StopSignalsHeld::~StopSignalsHeld() = default;
