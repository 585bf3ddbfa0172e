#include "platform/Files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <ext/stdio_filebuf.h>

std::filesystem::path PathOf(const std::string& utf8) { return utf8; }
std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

CString InFolder(const CString& folder, std::u16string_view name) {
  return TrimTrailingSeparators(folder) + u"/" + CString(name);
}

bool FileExists(const CString& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(const CString& path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<WriteRefusal> FolderWriteRefusal(const std::string& folder) {
  if (access(folder.c_str(), W_OK) == 0) return std::nullopt;
  return errno == EROFS ? WriteRefusal::kReadOnly : WriteRefusal::kPermission;
}

bool IsDiskFull(int systemError) { return systemError == ENOSPC || systemError == EFBIG; }
bool IsQuotaFull(int systemError) { return systemError == EDQUOT; }

namespace {

// Writes through the descriptor, then closes it; the reason when any of it failed.
std::optional<std::string> WriteAndClose(int fd, bool sync,
                                         const std::function<void(std::ostream&)>& write) {
  __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
  std::ostream out(&buffer);
  write(out);
  int error = 0;
  if (!out.flush()) {
    error = errno ? errno : EIO;
  } else if (sync && fsync(fd) != 0) {
    error = errno;
  }
  if (buffer.close() == nullptr && error == 0) error = errno ? errno : EIO;
  if (error) return SystemErrorText(error);
  return std::nullopt;
}

// A new file beside target, created exclusively with the mode a new file gets (mkstemp would
// give 0600 whatever the umask), and removed unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    const std::string prefix =
        (folder.empty() ? "" : folder.string() + "/") + "." + target.filename().string() + ".";
    std::random_device random;
    for (int tries = 0; tries < 100 && m_fd < 0; ++tries) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, "%06x", random() & 0xffffffu);
      m_fd = open((prefix + suffix).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (m_fd >= 0)
        m_name = prefix + suffix;
      else if (errno != EEXIST)
        break;
    }
  }
  ~TemporaryFile() {
    if (!m_name.empty()) unlink(m_name.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return m_fd; }  // -1 when it could not be created
  bool RenameTo(const std::filesystem::path& target) {
    if (rename(m_name.c_str(), target.c_str()) != 0) return false;
    m_name.clear();
    return true;
  }

 private:
  int m_fd = -1;  // closed by whoever writes through it
  std::string m_name;
};

}  // namespace

std::optional<std::string> WriteFileSafely(const std::string& path,
                                           const std::function<void(std::ostream&)>& write) {
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // Opened as it is: no O_CREAT, no O_TRUNC.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno);
    return WriteAndClose(fd, false, write);
  }

  // A symbolic link stays one: the file it names is the one replaced.
  std::error_code unresolved;
  std::filesystem::path target = std::filesystem::canonical(path, unresolved);
  if (!exists || unresolved) target = path;
  TemporaryFile temporary(target);
  if (temporary.Descriptor() < 0) return SystemErrorText(errno);
  if (exists) fchmod(temporary.Descriptor(), st.st_mode & 07777);
  if (std::optional<std::string> error = WriteAndClose(temporary.Descriptor(), true, write))
    return error;
  if (!temporary.RenameTo(target)) return SystemErrorText(errno);
  return std::nullopt;
}

TemporaryFolder::TemporaryFolder() {
  std::error_code error;
  std::string pattern =
      (std::filesystem::temp_directory_path(error) / "kolvexconv-XXXXXX").string();
  if (!error && mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  if (Made()) std::filesystem::remove_all(m_path, error);
}
