#include "sqlite/DatabaseFiles.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/Descriptor.h"

namespace SQLite::database_files {

std::optional<Made> MakeNewFile(const CString& path, Database::Failure& failure) {
  // The folder resolved, so that SQLite may refuse to follow any link in the path it gets.
  const std::filesystem::path given(ToUtf8(path));
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::canonical(given.parent_path().empty() ? "." : given.parent_path(), error);
  const std::string resolved = (folder / given.filename()).string();
  const Descriptor file(
      error ? -1
            : open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.Get() < 0) {
    const int number = error ? error.value() : errno;
    failure = Database::Failure{SQLITE_CANTOPEN, SystemErrorText(number), number};
    return std::nullopt;
  }
  struct stat made {};
  Made result{resolved, std::nullopt};
  if (fstat(file.Get(), &made) == 0) result.identity = FileIdentity{made.st_dev, made.st_ino};
  return result;
}

int WriteOpenError(const std::string& path) {
  const Descriptor file(open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  return file.Get() < 0 ? errno : 0;
}

bool ByteLocked(const std::string& file, std::uint64_t offset) {
  // Non-blocking, so that a pipe at the name cannot hold up the open.
  const Descriptor opened(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (opened.Get() < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = 1;
  // Asking takes no lock.
  return fcntl(opened.Get(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace SQLite::database_files
