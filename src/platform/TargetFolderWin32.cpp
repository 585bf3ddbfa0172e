// The target folder on Windows. The folder is opened once without delete sharing, so that
// while it is held neither it nor any folder above it can be renamed, removed or replaced by a
// junction: its path stays the folder, and the files in it are reached by that path. One run at
// a time holds it by LockFileEx on a lock file of the program's own, outside the folder, named
// by the folder's identity (a folder cannot be byte-locked itself).

#include <windows.h>

#include <aclapi.h>

#include <cerrno>

#include "platform/FileIdentityWin32.h"
#include "platform/HandleWin32.h"
#include "platform/TargetFolder.h"
#include "text/Wide.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, which MinGW lacks

// Opens path to look at it (and with access, to do that), a link at its name not followed.
Handle OpenEntry(const std::wstring& path, DWORD access, bool follow = false) {
  return Handle(CreateFileW(
      path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
}

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// The errno closest to a Win32 error, for the messages that tell a failed step's cause.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOSYS;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

Step Failed() {
  const int error = ErrnoOf(GetLastError());
  return {error == EEXIST ? Step::Status::kNameTaken : Step::Status::kFailed, error};
}

Step Checked(BOOL result) { return result ? Step{} : Failed(); }

// Whether the entry is the user's own: its owner the user, or a group the user acts as (an
// administrator's files are the Administrators group's). Where the system keeps no owners
// (FAT), every file is.
bool OwnedByUser(HANDLE entry) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS ||
      owner == nullptr) {
    LocalFree(descriptor);
    return true;
  }
  BOOL member = FALSE;
  bool owned = CheckTokenMembership(nullptr, owner, &member) && member;
  if (!owned) {
    HANDLE opened = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) {
      const Handle token(opened);
      char buffer[256];
      DWORD length = 0;
      if (GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &length))
        owned = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, owner) != 0;
    }
  }
  LocalFree(descriptor);
  return owned;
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
  Handle folder;
  Handle lock;  // the lock file, locked while the folder is held; closed first, which unlocks it
  std::wstring path;  // the folder's path, fixed while it is open
  std::wstring At(const std::string& name) const { return path + L"\\" + Wide(name); }
};

std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow) {
  const Handle handle = OpenEntry(Wide(path), 0, follow);
  if (!handle) return std::nullopt;
  return IdentityOfHandle(handle.Get());
}

TargetFolder::TargetFolder(const CString& folder) : m_system(std::make_unique<System>()) {
  System& s = *m_system;
  // Shared for reading and writing but not deleting: the folder cannot be renamed or removed.
  s.folder = Handle(CreateFileW(std::wstring(folder.begin(), folder.end()).c_str(),
                                FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!s.folder) {
    m_openError = ErrnoOf(GetLastError());
    return;
  }
  const std::optional<FileIdentity> identity = IdentityOfHandle(s.folder.Get());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!identity || !GetFileInformationByHandle(s.folder.Get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    m_openError = identity ? ENOTDIR : EIO;
    s.folder.Close();
    return;
  }
  m_identity = *identity;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetFinalPathNameByHandleW(
              s.folder.Get(), resolved.data(), static_cast<DWORD>(resolved.size()),
              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) >= resolved.size())
    resolved.resize(length + 1);
  resolved.resize(length);
  s.path = resolved;

  const std::wstring lockName = LockFolder() + L"\\target-" + std::to_wstring(m_identity.device) +
                                L"-" + std::to_wstring(m_identity.inode) + L".lock";
  s.lock = Handle(CreateFileW(lockName.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!s.lock)
    s.lock = Handle(CreateFileW(lockName.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  OVERLAPPED whole{};
  if (s.lock && LockFileEx(s.lock.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                           0, &whole)) {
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
  s.lock.Close();
  s.folder.Close();
}

TargetFolder::~TargetFolder() = default;

std::string TargetFolder::Path() const {
  const std::wstring& path = m_system->path;
  // The path without the \\?\ that GetFinalPathNameByHandleW puts first (\\?\UNC\ for a share).
  if (path.starts_with(L"\\\\?\\UNC\\")) return Utf8(L"\\\\" + path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return Utf8(path.substr(4));
  return Utf8(path);
}

std::optional<Entry> TargetFolder::EntryAt(const std::string& name) const {
  const Handle handle = OpenEntry(m_system->At(name), READ_CONTROL);
  if (!handle) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return Entry{Entry::Kind::kUnknown, {}, 0, false, ErrnoOf(error)};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  std::optional<Entry> entry;
  if (GetFileInformationByHandle(handle.Get(), &info)) {
    entry.emplace();
    // A junction or a symbolic link is a link whether it stands for a folder or a file; a
    // folder never holds a pipe or a device.
    entry->kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Entry::Kind::kLink
                  : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? Entry::Kind::kFolder
                                                                         : Entry::Kind::kFile;
    entry->identity = {info.dwVolumeSerialNumber,
                       (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    entry->size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    entry->ownedByUser = OwnedByUser(handle.Get());
  } else {
    entry = Entry{Entry::Kind::kUnknown, {}, 0, false, ErrnoOf(GetLastError())};
  }
  return entry;
}

bool TargetFolder::MayMove(const std::string& name) const {
  // The system answers by what it grants: a handle with the right to delete the entry, which
  // renaming it needs too, and write access to the folder.
  if (!OpenEntry(m_system->At(name), DELETE)) return false;  // closed again at once
  const Handle folder = OpenEntry(m_system->path, FILE_ADD_FILE | FILE_DELETE_CHILD, true);
  return folder || OpenEntry(m_system->path, FILE_ADD_FILE, true);
}

Step TargetFolder::Move(const std::string& from, const std::string& to) const {
  // Without MOVEFILE_REPLACE_EXISTING a rename never replaces; written through, it is on the
  // disk when the call returns.
  return Checked(
      MoveFileExW(m_system->At(from).c_str(), m_system->At(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

// Windows has no exchange of two names in one step (ReplaceFileW leaves the replaced file under
// a third name, or none): the swap goes its way for such systems.
Step TargetFolder::Exchange(const std::string& /*first*/, const std::string& /*second*/) const {
  return {Step::Status::kNotSupported, ENOSYS};
}

Step TargetFolder::Remove(const std::string& name) const {
  return Checked(DeleteFileW(m_system->At(name).c_str()));
}

Step TargetFolder::RemoveIf(const std::string& name, const FileIdentity& identity) const {
  // The file is opened, looked at and removed through one handle: what is removed is the file
  // of that identity, whatever took the name meanwhile.
  const Handle handle = OpenEntry(m_system->At(name), DELETE | FILE_READ_ATTRIBUTES);
  if (!handle) return Failed();
  BY_HANDLE_FILE_INFORMATION info{};
  Step removed{Step::Status::kFailed, 0};
  if (GetFileInformationByHandle(handle.Get(), &info) &&
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
      IdentityOfHandle(handle.Get()) == identity) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    removed = Checked(SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition,
                                                 sizeof disposition));
  }
  return removed;
}

// Every change of a name is written through when it is made (MOVEFILE_WRITE_THROUGH; NTFS logs
// it, FAT writes its folder's sectors): there is nothing left to flush, and Windows has no flush
// of a folder's entries.
Step TargetFolder::Sync() const { return {}; }

Step TargetFolder::WriteNew(const std::string& name, const std::string& bytes) const {
  // CREATE_NEW never opens what is there, a link included.
  const std::wstring path = m_system->At(name);
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!file) return Failed();
  Step written;
  for (std::size_t done = 0; done < bytes.size() && written.Done();) {
    DWORD n = 0;
    if (WriteFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n,
                  nullptr))
      done += n;
    else
      written = Failed();
  }
  if (written.Done() && !FlushFileBuffers(file.Get())) written = Failed();
  if (!file.Close() && written.Done()) written = Failed();
  if (!written.Done()) DeleteFileW(path.c_str());  // the file it made, of no use
  return written;
}

std::optional<std::string> TargetFolder::Read(const std::string& name, std::size_t limit) const {
  const Handle file = OpenEntry(m_system->At(name), GENERIC_READ);
  if (!file) return std::nullopt;
  std::optional<std::string> bytes;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.Get(), &info) &&
      !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    std::string buffer(limit, '\0');
    std::size_t done = 0;
    DWORD n = 0;
    bool ok = true;
    while (done < limit &&
           (ok = ReadFile(file.Get(), buffer.data() + done, static_cast<DWORD>(limit - done), &n,
                          nullptr) != 0) &&
           n > 0)
      done += n;
    if (ok) bytes = buffer.substr(0, done);
  }
  return bytes;
}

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

bool OpenFilesCanBeRenamed() { return false; }

// The console's events only set a flag (cli/Signals.h) and a closed console waits for the run
// to end: there is nothing to hold back.
struct StopSignalsHeld::Previous {};
StopSignalsHeld::StopSignalsHeld() = default;
StopSignalsHeld::~StopSignalsHeld() = default;
