#include "platform/Files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <ext/stdio_filebuf.h>

#include "platform/Descriptor.h"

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
bool IsDescriptorLimit(int systemError) { return systemError == EMFILE || systemError == ENFILE; }
bool IsIoError(int systemError) { return systemError == EIO; }

namespace {

// Writes through the descriptor, then closes it; the reason when any of it failed.
std::optional<std::string> WriteAndClose(Descriptor file, bool sync,
                                         const std::function<void(std::ostream&)>& write) {
  const int fd = file.Get();
  __gnu_cxx::stdio_filebuf<char> buffer(file.Release(), std::ios::out | std::ios::binary);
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

// Links the system follows on one path at most.
constexpr int kMostLinks = 40;

// A link another user may have planted is not followed: see IsLinkNotFollowed.
bool LinkTrusted(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == geteuid()) return true;
  return link.st_uid == folder.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where a write to a path lands: a name in a folder, every link on the way followed.
struct Landing {
  Descriptor folder;
  std::string name;
  std::optional<struct stat> existing;  // what is there, a link's target when through one
  bool throughLink = false;
  int error = 0;  // errno when it cannot be reached
  bool untrustedLink = false;
};

Landing Land(const std::string& path) {
  Landing landing;
  std::string current = path;
  for (int links = 0;; ++links) {
    const std::filesystem::path given(current);
    landing.name = given.filename().string();
    if (landing.name.empty() || landing.name == "." || landing.name == "..") {
      landing.error = EISDIR;
      return landing;
    }
    // A link's target is read from the link's own folder.
    const std::string parent = given.parent_path().empty() ? "." : given.parent_path().string();
    Descriptor folder(openat(landing.folder.Get() >= 0 ? landing.folder.Get() : AT_FDCWD,
                             parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
      landing.error = errno;
      return landing;
    }
    landing.folder = std::move(folder);
    struct stat entry {};
    if (fstatat(landing.folder.Get(), landing.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) landing.error = errno;
      return landing;
    }
    if (!S_ISLNK(entry.st_mode)) {
      landing.existing = entry;
      return landing;
    }
    struct stat folderStat {};
    if (fstat(landing.folder.Get(), &folderStat) != 0 || !LinkTrusted(entry, folderStat)) {
      landing.untrustedLink = true;
      landing.error = EACCES;
      return landing;
    }
    landing.throughLink = true;
    // A link to a pipe, a terminal or a device (/dev/stdout) is written through as it is.
    struct stat reached {};
    if (fstatat(landing.folder.Get(), landing.name.c_str(), &reached, 0) == 0 &&
        !S_ISREG(reached.st_mode) && !S_ISDIR(reached.st_mode)) {
      landing.existing = reached;
      return landing;
    }
    char target[PATH_MAX];
    const ssize_t length =
        readlinkat(landing.folder.Get(), landing.name.c_str(), target, sizeof target);
    if (links == kMostLinks || length <= 0 || length == static_cast<ssize_t>(sizeof target)) {
      landing.error = links == kMostLinks ? ELOOP : length < 0 ? errno : ENAMETOOLONG;
      return landing;
    }
    current.assign(target, static_cast<std::size_t>(length));
  }
}

// A temporary file beside the target is the target's name after a dot, then this and the
// file's own inode number in hexadecimal: a file that a write which died left is told from
// any other by its name and its identity together. Until it has that name it has one with
// a letter that is no hexadecimal digit in its place.
constexpr char kTemporaryInfix[] = ".kolvexconv-";
constexpr std::size_t kLongestSuffix = sizeof(kTemporaryInfix) - 1 + 16;

// The inode number a temporary name gives, if it is one.
std::optional<ino_t> TemporaryInode(std::string_view name) {
  const std::size_t infix = name.rfind(kTemporaryInfix);
  if (!name.starts_with('.') || infix == std::string_view::npos || infix == 0) return std::nullopt;
  const std::string_view digits = name.substr(infix + sizeof(kTemporaryInfix) - 1);
  if (digits.empty() || digits.size() > 16 ||
      digits.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    return std::nullopt;
  return static_cast<ino_t>(std::stoull(std::string(digits), nullptr, 16));
}

// The target's name cut short enough that a temporary name fits the folder's longest name,
// at the start of a UTF-8 character.
std::string TemporaryStem(int folder, const std::string& name) {
  const long longest = fpathconf(folder, _PC_NAME_MAX);
  const std::size_t room =
      (longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX) - 1 - kLongestSuffix;
  std::size_t size = std::min(name.size(), room);
  while (size > 0 && size < name.size() && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80)
    --size;
  return "." + name.substr(0, size);
}

// Removes the temporary files that writes which died left in the folder: the user's own,
// single regular files under a temporary name that gives their identity, that no live write
// holds locked.
void RemoveDeadTemporaries(int folder) {
  const std::vector<std::string> names =
      NamesIn(folder, [](const char* name) { return TemporaryInode(name).has_value(); });
  for (const std::string& name : names) {
    const Descriptor file(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || st.st_nlink != 1 || TemporaryInode(name) != st.st_ino ||
        flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    struct stat now {};
    if (fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino)
      unlinkat(folder, name.c_str(), 0);
  }
}

// A new file beside the target, created exclusively with the mode a new file gets (mkstemp
// would give 0600 whatever the umask), locked while it lives, and removed unless it was
// renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(int folder, const std::string& target) : m_folder(folder) {
    const std::string stem = TemporaryStem(folder, target) + kTemporaryInfix;
    TryRandomNames([&](const std::string& suffix) {
      const std::string name = stem + "n" + suffix;
      m_fd = Descriptor(
          openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (m_fd.Get() >= 0) m_name = name;
      return m_fd.Get() >= 0 || errno != EEXIST;
    });
    struct stat st {};
    if (m_fd.Get() < 0 || flock(m_fd.Get(), LOCK_EX) != 0 || fstat(m_fd.Get(), &st) != 0) return;
    char inode[24];
    std::snprintf(inode, sizeof inode, "%llx", static_cast<unsigned long long>(st.st_ino));
    if (renameat2(folder, m_name.c_str(), folder, (stem + inode).c_str(), RENAME_NOREPLACE) == 0)
      m_name = stem + inode;
  }
  ~TemporaryFile() {
    if (!m_name.empty()) unlinkat(m_folder, m_name.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // A descriptor of its own to write through, or none (errno says why).
  Descriptor Writer() const {
    return Descriptor(m_fd.Get() < 0 ? -1 : fcntl(m_fd.Get(), F_DUPFD_CLOEXEC, 0));
  }
  bool RenameTo(const std::string& target) {
    if (renameat(m_folder, m_name.c_str(), m_folder, target.c_str()) != 0) return false;
    m_name.clear();
    return true;
  }

 private:
  int m_folder;
  Descriptor m_fd;  // holds the lock until the file has its name
  std::string m_name;
};

}  // namespace

std::optional<std::string> WriteFileSafely(const std::string& path,
                                           const std::function<void(std::ostream&)>& write) {
  const Landing landing = Land(path);
  if (landing.untrustedLink) return "it is a symbolic link of another user, which is not followed";
  if (landing.error) return SystemErrorText(landing.error);
  const int folder = landing.folder.Get();
  if (landing.existing && S_ISDIR(landing.existing->st_mode)) return SystemErrorText(EISDIR);
  if (landing.existing && !S_ISREG(landing.existing->st_mode)) {
    // Opened as it is: no O_CREAT, no O_TRUNC.
    Descriptor file(
        openat(folder, landing.name.c_str(),
               O_WRONLY | O_NOCTTY | O_CLOEXEC | (landing.throughLink ? 0 : O_NOFOLLOW)));
    if (file.Get() < 0) return SystemErrorText(errno);
    return WriteAndClose(std::move(file), false, write);
  }

  RemoveDeadTemporaries(folder);
  TemporaryFile temporary(folder, landing.name);
  Descriptor file = temporary.Writer();
  if (file.Get() < 0) return SystemErrorText(errno);
  if (landing.existing) fchmod(file.Get(), landing.existing->st_mode & 07777);
  if (std::optional<std::string> error = WriteAndClose(std::move(file), true, write)) return error;
  if (!temporary.RenameTo(landing.name)) return SystemErrorText(errno);
  return std::nullopt;
}

bool IsLinkNotFollowed(const std::string& path) { return Land(path).untrustedLink; }

namespace {

// A check's folder: this and six characters of mkdtemp, with a marker file inside that holds
// the folder's inode number in decimal and is locked while the folder is in use.
constexpr char kCheckFolderPrefix[] = "kolvexconv-";
constexpr char kCheckMarker[] = ".kolvexconv-check";

// Removes the check folders of this user that runs which died left in temporary.
void RemoveDeadCheckFolders(const std::filesystem::path& temporary) {
  std::error_code error;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(temporary, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kCheckFolderPrefix) || name.size() != sizeof(kCheckFolderPrefix) - 1 + 6)
      continue;
    const Descriptor folder(
        open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat folderStat {};
    if (folder.Get() < 0 || fstat(folder.Get(), &folderStat) != 0 ||
        folderStat.st_uid != geteuid() || (folderStat.st_mode & 07777) != 0700)
      continue;
    const Descriptor marker(
        openat(folder.Get(), kCheckMarker, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat markerStat {};
    char text[24] = {};
    if (marker.Get() < 0 || fstat(marker.Get(), &markerStat) != 0 || !S_ISREG(markerStat.st_mode) ||
        markerStat.st_uid != geteuid() || pread(marker.Get(), text, sizeof text - 1, 0) <= 0 ||
        std::string(text) != std::to_string(folderStat.st_ino) ||
        flock(marker.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    std::filesystem::remove_all(entry.path(), error);
  }
}

}  // namespace

struct TemporaryFolder::Marker {
  Descriptor fd;
};

TemporaryFolder::TemporaryFolder() : m_marker(std::make_unique<Marker>()) {
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  RemoveDeadCheckFolders(temporary);
  std::string pattern = (temporary / (std::string(kCheckFolderPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  struct stat st {};
  const std::string marker = pattern + "/" + kCheckMarker;
  m_marker->fd =
      Descriptor(open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  const int fd = m_marker->fd.Get();
  const std::string inode = std::to_string(stat(pattern.c_str(), &st) == 0 ? st.st_ino : 0);
  if (fd < 0 || flock(fd, LOCK_EX) != 0 ||
      write(fd, inode.data(), inode.size()) != static_cast<ssize_t>(inode.size())) {
    std::filesystem::remove_all(pattern, error);
    return;
  }
  m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  if (Made()) std::filesystem::remove_all(m_path, error);
}
