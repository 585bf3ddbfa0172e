#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <streambuf>
#include <utility>

#include "platform/Files.h"
#include "platform/HandleWin32.h"
#include "text/Wide.h"
#include "text/Win32Text.h"

namespace {

namespace fs = std::filesystem;

DWORD AttributesOf(const CString& path) {
  return GetFileAttributesW(std::wstring(path.begin(), path.end()).c_str());
}

// Writes an ostream's bytes to a file handle it owns; a failed write fails the stream.
class HandleBuffer : public std::streambuf {
 public:
  explicit HandleBuffer(Handle file) : m_file(std::move(file)) {
    setp(m_buffer, m_buffer + sizeof m_buffer);
  }
  DWORD Error() const { return m_error; }
  HANDLE File() const { return m_file.Get(); }
  bool Close() { return m_file.Close(); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    const char* data = pbase();
    while (data < pptr()) {
      DWORD written = 0;
      if (!WriteFile(m_file.Get(), data, static_cast<DWORD>(pptr() - data), &written, nullptr)) {
        m_error = GetLastError();
        return -1;
      }
      data += written;
    }
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return 0;
  }

 private:
  Handle m_file;
  DWORD m_error = 0;
  char m_buffer[64 * 1024];
};

// Writes through the handle, flushed to the disk when sync, then closes it; the reason when any
// of it failed.
std::optional<std::string> WriteAndClose(Handle file, bool sync,
                                         const std::function<void(std::ostream&)>& write) {
  DWORD error = 0;
  // An exception from write closes the file with the buffer, so that it can be removed.
  HandleBuffer buffer(std::move(file));
  std::ostream out(&buffer);
  write(out);
  if (!out.flush()) error = buffer.Error() != 0 ? buffer.Error() : ERROR_WRITE_FAULT;
  if (error == 0 && sync && !FlushFileBuffers(buffer.File())) error = GetLastError();
  if (!buffer.Close() && error == 0) error = GetLastError();
  if (error != 0) return Win32ErrorText(error);
  return std::nullopt;
}

// A new file beside target, made with CREATE_NEW, and removed unless it was put in place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& target) {
    TryRandomNames([&](const std::string& suffix) {
      const fs::path name =
          target.parent_path() / (L"." + target.filename().wstring() + L"." + Wide(suffix));
      m_file = Handle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
      if (m_file) m_name = name;
      return m_file || GetLastError() != ERROR_FILE_EXISTS;
    });
  }
  ~TemporaryFile() {
    if (!m_name.empty()) DeleteFileW(m_name.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // The file to write through, given once: none when it could not be made (GetLastError says
  // why). Whoever writes closes it, before the file is put in place or removed.
  Handle TakeFile() { return std::move(m_file); }
  // Puts the file at target: in place of the file there, which keeps its attributes and
  // permissions, or under a new name never over anything.
  bool PutAt(const fs::path& target, bool replacing) {
    const bool put = replacing
                         ? ReplaceFileW(target.c_str(), m_name.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                         : MoveFileExW(m_name.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (put) m_name.clear();
    return put;
  }

 private:
  Handle m_file;
  fs::path m_name;
};

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return fs::path(Wide(utf8)); }
std::string Utf8Of(const std::filesystem::path& path) { return Utf8(path.wstring()); }

CString InFolder(const CString& folder, std::u16string_view name) {
  return TrimTrailingSeparators(folder) + u"\\" + CString(name);
}

bool FileExists(const CString& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const CString& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<WriteRefusal> FolderWriteRefusal(const std::string& folder) {
  const Handle handle(CreateFileW(PathOf(folder).c_str(), FILE_ADD_FILE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return WriteRefusal::kPermission;
  DWORD flags = 0;
  if (GetVolumeInformationByHandleW(handle.Get(), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                    0) &&
      (flags & FILE_READ_ONLY_VOLUME))
    return WriteRefusal::kReadOnly;
  return std::nullopt;
}

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW lacks.
bool IsQuotaFull(int systemError) { return systemError == 1295; }

bool IsDescriptorLimit(int systemError) {
  return systemError == ERROR_TOO_MANY_OPEN_FILES || systemError == EMFILE;
}

bool IsIoError(int systemError) {
  return systemError == ERROR_CRC || systemError == ERROR_READ_FAULT ||
         systemError == ERROR_WRITE_FAULT || systemError == ERROR_IO_DEVICE || systemError == EIO;
}

bool IsDiskFull(int systemError) {
  return systemError == ERROR_DISK_FULL || systemError == ERROR_HANDLE_DISK_FULL ||
         systemError == ENOSPC || systemError == EFBIG;
}

std::optional<std::string> WriteFileSafely(const std::string& path,
                                           const std::function<void(std::ostream&)>& write) {
  const fs::path given = PathOf(path);
  const DWORD attributes = GetFileAttributesW(given.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A device or a pipe (NUL, CON, \\.\pipe\...) is written straight into, never replaced.
    Handle file(CreateFileW(given.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Win32ErrorText(GetLastError());
    if (GetFileType(file.Get()) != FILE_TYPE_DISK)
      return WriteAndClose(std::move(file), false, write);
    file.Close();
  }
  // A symbolic link stays one: the file it names is the one replaced.
  std::error_code unresolved;
  fs::path target = fs::canonical(given, unresolved);
  if (!exists || unresolved) target = given;
  TemporaryFile temporary(target);
  Handle file = temporary.TakeFile();
  if (!file) return Win32ErrorText(GetLastError());
  if (std::optional<std::string> error = WriteAndClose(std::move(file), true, write)) return error;
  if (!temporary.PutAt(target, exists)) return Win32ErrorText(GetLastError());
  return std::nullopt;
}

bool IsLinkNotFollowed(const std::string& /*path*/) {
  // Only an administrator (or a machine in developer mode) may make a symbolic link here, and
  // folders are not shared by a sticky bit: a link is followed as every Windows program does.
  return false;
}

// A check's folder holds no marker file on Windows.
struct TemporaryFolder::Marker {};

TemporaryFolder::TemporaryFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return;
  TryRandomNames([&](const std::string& suffix) {
    const fs::path folder = fs::path(base) / Wide("kolvexconv-" + suffix);
    if (CreateDirectoryW(folder.c_str(), nullptr)) m_path = Utf8(folder.wstring());
    return !m_path.empty() || GetLastError() != ERROR_ALREADY_EXISTS;
  });
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  if (Made()) fs::remove_all(PathOf(m_path), error);
}
