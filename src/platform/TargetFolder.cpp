/*
 * Opens one folder, locks it with flock and then works on its entries by name relative to that
 * descriptor, so renaming the folder meanwhile does not lead the calls elsewhere. The constructor
 * settles who holds the lock and keeps the error number when opening or locking failed. Operations
 * that change entries turn a failed call's errno into a Step, with a taken name told apart. A
 * separate guard holds back stop signals while it lives.
 */
#include "platform/TargetFolder.h"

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
#include <string_view>

#include "platform/Descriptor.h"

namespace {

FileIdentity IdentityOfStat(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// readlink cuts a long target without saying so: a result that fills all 4096 bytes may be cut, so
// it gives an empty string, as a failure does.
std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  return length > 0 && static_cast<std::size_t>(length) < sizeof buffer
             ? std::string(buffer, static_cast<std::size_t>(length))
             : std::string();
}

// The name of the program a path names, without its folder.
std::string ProgramName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Whether a process running this program, this copy or another (an installed one), holds a
// flock on the folder of that identity. The system's lock table names the holder; a holder
// that cannot be looked at (another user's) counts as another run, the likelier case.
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
    // The device numbers are hexadecimal and the inode decimal: 08:02:5678 gives major 8, minor 2,
    // inode 5678.
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (makedev(major, minor) != folder.device || inode != folder.inode) continue;
    found = true;
    const std::string holder = LinkTarget("/proc/" + std::to_string(pid) + "/exe");
    if (holder.empty() || holder == self || ProgramName(holder) == ProgramName(self)) return true;
  }
  // With no matching line, the lock perhaps released meanwhile, the answer is another run; false
  // needs a holder found, and every one found readable and of another program name.
  return !found;
}

// Must run right after the failed call, before anything else can change errno.
Step Failed() {
  return {errno == EEXIST ? Step::Status::kNameTaken : Step::Status::kFailed, errno};
}

Step Checked(int result) { return result == 0 ? Step{} : Failed(); }

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow) {
  struct stat st;
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

struct TargetFolder::System {
  Descriptor fd;
};

TargetFolder::TargetFolder(const CString& folder) : m_system(std::make_unique<System>()) {
  // Reading the folder is needed to open it, and so to lock it: a folder that may only be
  // written into is refused rather than written without the lock.
  m_system->fd = Descriptor(open(ToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (m_system->fd.Get() < 0) {
    m_openError = errno;
    return;
  }
  struct stat st;
  fstat(m_system->fd.Get(), &st);
  m_identity = IdentityOfStat(st);
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for its
  // holder.
  if (flock(m_system->fd.Get(), LOCK_EX | LOCK_NB) == 0) {
    m_state = State::kHeld;
    return;
  }
  // Kept before HeldByThisProgram reads /proc, which may change errno.
  m_openError = errno;
  if (errno == EWOULDBLOCK)
    m_state =
        HeldByThisProgram(m_identity) ? State::kHeldByAnotherRun : State::kHeldByAnotherProgram;
  m_system->fd.Close();
}

TargetFolder::~TargetFolder() = default;

// The kernel's link for the descriptor follows the folder, so after a rename this gives the new
// path; without an open folder it is empty.
std::string TargetFolder::Path() const {
  return m_system->fd.Get() < 0 ? std::string()
                                : LinkTarget("/proc/self/fd/" + std::to_string(m_system->fd.Get()));
}

std::optional<Entry> TargetFolder::EntryAt(const std::string& name) const {
  struct stat st;
  if (fstatat(m_system->fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only ENOENT means the name is free; another error becomes an entry of unknown kind carrying
    // its number.
    if (errno == ENOENT) return std::nullopt;
    return Entry{Entry::Kind::kUnknown, {}, 0, false, errno};
  }
  Entry entry;
  entry.kind = S_ISREG(st.st_mode)   ? Entry::Kind::kFile
               : S_ISDIR(st.st_mode) ? Entry::Kind::kFolder
               : S_ISLNK(st.st_mode) ? Entry::Kind::kLink
                                     : Entry::Kind::kOther;
  entry.identity = IdentityOfStat(st);
  entry.size = static_cast<std::uint64_t>(st.st_size);
  entry.ownedByUser = st.st_uid == geteuid();
  return entry;
}

bool TargetFolder::MayMove(const std::string& name) const {
  struct stat folder, entry;
  if (fstat(m_system->fd.Get(), &folder) != 0 ||
      fstatat(m_system->fd.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  if (faccessat(m_system->fd.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
  const uid_t user = geteuid();
  // With the sticky bit set, write permission is not enough: in a folder of mode 1777 owned by
  // root, user 1000 may move their own entry but not user 1001's.
  return (folder.st_mode & S_ISVTX) == 0 || user == 0 || entry.st_uid == user ||
         folder.st_uid == user;
}

Step TargetFolder::Move(const std::string& from, const std::string& to) const {
  if (renameat2(m_system->fd.Get(), from.c_str(), m_system->fd.Get(), to.c_str(),
                RENAME_NOREPLACE) == 0)
    return {};
  if (errno != EINVAL && errno != ENOSYS) return Failed();
  // A file system without a rename that refuses to replace: the name is looked at first, under
  // the folder's lock (a hard link instead would leave a second name of the file on a stop).
  struct stat st;
  if (fstatat(m_system->fd.Get(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return {Step::Status::kNameTaken, EEXIST};
  if (errno != ENOENT) return Failed();
  return Checked(renameat(m_system->fd.Get(), from.c_str(), m_system->fd.Get(), to.c_str()));
}

// Swaps the names in one step, so neither is missing in between; both must exist. Lack of support
// has its own status.
Step TargetFolder::Exchange(const std::string& first, const std::string& second) const {
  if (renameat2(m_system->fd.Get(), first.c_str(), m_system->fd.Get(), second.c_str(),
                RENAME_EXCHANGE) == 0)
    return {};
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
    return {Step::Status::kNotSupported, errno};
  return Failed();
}

Step TargetFolder::Remove(const std::string& name) const {
  return Checked(unlinkat(m_system->fd.Get(), name.c_str(), 0));
}

Step TargetFolder::RemoveIf(const std::string& name, const FileIdentity& identity) const {
  struct stat st;
  if (fstatat(m_system->fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Failed();
  // Error number 0 tells that no system call failed: the name belongs to something else now.
  if (S_ISDIR(st.st_mode) || IdentityOfStat(st) != identity) return {Step::Status::kFailed, 0};
  return Remove(name);
}

// Syncing a file does not cover its name: renames and removals are sure to last through a crash
// only once the folder is synced.
Step TargetFolder::Sync() const {
  if (fsync(m_system->fd.Get()) == 0) return {};
  // Some file systems keep no changes of names to sync.
  if (errno == EINVAL || errno == EROFS) return {};
  return Failed();
}

Step TargetFolder::WriteNew(const std::string& name, const std::string& bytes) const {
  // O_EXCL refuses a name that exists, even a link, so the removal after a failure concerns a file
  // made here.
  Descriptor file(openat(m_system->fd.Get(), name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  const int fd = file.Get();
  if (fd < 0) return Failed();
  Step written;
  for (std::size_t done = 0; done < bytes.size() && written.Done();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      written = Failed();
  }
  if (written.Done() && fsync(fd) != 0) written = Failed();
  if (!file.Close() && written.Done()) written = Failed();
  if (!written.Done())
    unlinkat(m_system->fd.Get(), name.c_str(), 0);  // the file it made, of no use
  return written;
}

std::optional<std::string> TargetFolder::Read(const std::string& name, std::size_t limit) const {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the check for a regular
  // file then turns it away.
  const Descriptor file(
      openat(m_system->fd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  const int fd = file.Get();
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string buffer(limit, '\0');
    std::size_t done = 0;
    ssize_t n = 0;
    while (done < limit && (n = read(fd, buffer.data() + done, limit - done)) > 0)
      done += static_cast<std::size_t>(n);
    // After a failed read n is negative and the bytes so far are dropped; a file longer than limit
    // gives its first limit bytes.
    if (n >= 0) bytes = buffer.substr(0, done);
  }
  return bytes;
}

std::vector<std::string> TargetFolder::NamesStartingWith(const std::string& prefix) const {
  return NamesIn(m_system->fd.Get(),
                 [&](const char* name) { return std::string_view(name).starts_with(prefix); });
}

bool OpenFilesCanBeRenamed() { return true; }

struct StopSignalsHeld::Previous {
  sigset_t mask;
};

// A signal that comes while blocked stays pending until the old mask is back. Only the calling
// thread's mask changes, so the same thread must end the object.
StopSignalsHeld::StopSignalsHeld() : m_previous(std::make_unique<Previous>()) {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &m_previous->mask);
}

// Restores the saved mask rather than unblocking the three, so a signal blocked before stays
// blocked.
StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous->mask, nullptr); }
