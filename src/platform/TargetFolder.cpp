#include "platform/TargetFolder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

FileIdentity IdentityOfStat(const struct stat& st) { return {st.st_dev, st.st_ino}; }

std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  return length > 0 && static_cast<std::size_t>(length) < sizeof buffer
             ? std::string(buffer, static_cast<std::size_t>(length))
             : std::string();
}

// Whether a process running this very program holds a flock on the folder of that identity.
// The system's lock table names the holder; a holder that cannot be looked at (another
// user's) counts as another run, the likelier case.
bool HeldByThisProgram(const FileIdentity& folder) {
  std::ifstream locks("/proc/locks");
  const std::string self = LinkTarget("/proc/self/exe");
  std::string line;
  bool found = false;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:5678 0 EOF"; a waiter's line has "->" first.
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> where)) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (makedev(major, minor) != folder.device || inode != folder.inode) continue;
    found = true;
    const std::string holder = LinkTarget("/proc/" + std::to_string(pid) + "/exe");
    if (holder.empty() || holder == self) return true;
  }
  return !found;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow) {
  struct stat st;
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

struct TargetFolder::System {
  int fd = -1;
};

TargetFolder::TargetFolder(const CString& folder) : m_system(std::make_unique<System>()) {
  // Reading the folder is needed to open it, and so to lock it: a folder that may only be
  // written into is refused rather than written without the lock.
  m_system->fd = open(ToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_system->fd < 0) {
    m_openError = errno;
    return;
  }
  struct stat st;
  fstat(m_system->fd, &st);
  m_identity = IdentityOfStat(st);
  if (flock(m_system->fd, LOCK_EX | LOCK_NB) == 0) {
    m_state = State::kHeld;
    return;
  }
  m_openError = errno;
  if (errno == EWOULDBLOCK)
    m_state =
        HeldByThisProgram(m_identity) ? State::kHeldByAnotherRun : State::kHeldByAnotherProgram;
  close(m_system->fd);
  m_system->fd = -1;
}

TargetFolder::~TargetFolder() {
  if (m_system->fd >= 0) close(m_system->fd);
}

std::string TargetFolder::Path() const {
  return m_system->fd < 0 ? std::string()
                          : LinkTarget("/proc/self/fd/" + std::to_string(m_system->fd));
}

std::optional<FileIdentity> TargetFolder::EntryIdentity(const std::string& name) const {
  struct stat st;
  if (fstatat(m_system->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

bool TargetFolder::IsFolder(const std::string& name) const {
  struct stat st;
  return fstatat(m_system->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool TargetFolder::IsLink(const std::string& name) const {
  struct stat st;
  return fstatat(m_system->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

MoveResult TargetFolder::Move(const std::string& from, const std::string& to) const {
  if (renameat2(m_system->fd, from.c_str(), m_system->fd, to.c_str(), RENAME_NOREPLACE) == 0)
    return MoveResult::kMoved;
  if (errno == EEXIST) return MoveResult::kNameTaken;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without RENAME_NOREPLACE: link then unlink never overwrites either.
    if (linkat(m_system->fd, from.c_str(), m_system->fd, to.c_str(), 0) == 0) {
      unlinkat(m_system->fd, from.c_str(), 0);
      return MoveResult::kMoved;
    }
    if (errno == EEXIST) return MoveResult::kNameTaken;
  }
  return MoveResult::kFailed;
}

MoveResult TargetFolder::Link(const std::string& from, const std::string& to) const {
  if (linkat(m_system->fd, from.c_str(), m_system->fd, to.c_str(), 0) == 0)
    return MoveResult::kMoved;
  return errno == EEXIST ? MoveResult::kNameTaken : MoveResult::kFailed;
}

bool TargetFolder::Replace(const std::string& from, const std::string& to) const {
  return renameat(m_system->fd, from.c_str(), m_system->fd, to.c_str()) == 0;
}

bool TargetFolder::Remove(const std::string& name) const {
  return unlinkat(m_system->fd, name.c_str(), 0) == 0;
}

bool TargetFolder::RemoveIf(const std::string& name, const FileIdentity& identity) const {
  struct stat st;
  if (fstatat(m_system->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode) ||
      IdentityOfStat(st) != identity)
    return false;
  return unlinkat(m_system->fd, name.c_str(), 0) == 0;
}

bool TargetFolder::Sync() const { return fsync(m_system->fd) == 0; }

std::vector<std::string> TargetFolder::NamesStartingWith(const std::string& prefix) const {
  std::vector<std::string> names;
  const int fd = openat(m_system->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return names;
  }
  // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc's readdir is safe for a stream of one thread
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.starts_with(prefix)) names.push_back(name);
  }
  closedir(dir);
  return names;
}

struct StopSignalsHeld::Previous {
  sigset_t mask;
};

StopSignalsHeld::StopSignalsHeld() : m_previous(std::make_unique<Previous>()) {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &m_previous->mask);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous->mask, nullptr); }
