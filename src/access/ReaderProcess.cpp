#include "access/ReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "access/ReaderProtocol.h"
#include "platform/Descriptor.h"
#include "source/SourceBackend.h"

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOLVEX_SANITIZER_ADDRESS_SPACE 1
#elif defined(__has_feature)
#define KOLVEX_SANITIZER_ADDRESS_SPACE \
  (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#else
#define KOLVEX_SANITIZER_ADDRESS_SPACE 0
#endif

namespace {

constexpr int kMessageFd = 3;         // where kolvexconv-reader writes its messages
constexpr int kSourceFd = 4;          // the source file it reads (kSourceFdPath)
constexpr rlim_t kCpuSeconds = 3600;  // only a process the program lost runs this long

// The signals a process gets by its own fault (a crash on a damaged file) or from a limit the
// program set on it; any other was sent from outside.
bool ByItsOwnFault(int signal) {
  for (int own : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ})
    if (signal == own) return true;
  return false;
}

// The reader's exit status when it could not be given its descriptors: it has no channel to
// say so on.
constexpr int kNoDescriptorsStatus = 126;

// Why the source could not be opened, by the system's error number.
CDBException OpenFailure(int number) {
  switch (number) {
    case EACCES:
    case EPERM: return CDBException::NoReadPermission();
    case EMFILE:
    case ENFILE: return CDBException::DescriptorLimit();
    case EIO: return CDBException::ReadError();
    default: return CDBException::NotAnAccessFile();
  }
}

// Why the reader could not be started, by the system's error number.
CDBException NotStarted(int number) {
  if (number == EMFILE || number == ENFILE) return CDBException::DescriptorLimit();
  if (number == EAGAIN) return CDBException::ProcessLimit();
  return CDBException::ReaderNotStarted();
}

}  // namespace

struct ReaderProcess::System {
  pid_t pid = -1;
  Descriptor fd;
  Descriptor input;  // the program's end of the process's standard input
};

struct ReaderSource::System {
  Descriptor file;
};

ReaderSource::ReaderSource(const std::string& path)
    : m_system(std::make_unique<System>()), m_readerPath(kSourceFdPath) {
  // Non-blocking, so that a pipe at the path cannot hold up the open.
  m_system->file = Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  const int fd = m_system->file.Get();
  if (fd < 0) throw OpenFailure(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw CDBException::NotAnAccessFile();
  char header[kSqliteHeaderSize] = {};
  if (pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      IsSqliteHeader(header))
    throw CDBException::Version2File();
}

ReaderSource::~ReaderSource() = default;

NativeFile ReaderSource::File() const { return m_system->file.Get(); }

std::string ReaderExecutable() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const std::vector<fs::path> candidates = {
      self.parent_path() / "kolvexconv-reader",
      self.parent_path() / KOLVEX_READER_FROM_PROGRAM,  // an installed tree, wherever it was moved
      KOLVEX_READER_INSTALLED,
      KOLVEX_READER_BUILT,
  };
  for (const fs::path& candidate : candidates)
    if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  throw CDBException::ReaderMissing();
}

ReaderProcess::ReaderProcess(const std::vector<std::string>& argv, ReaderLimits limits,
                             NativeFile sourceFile)
    : m_system(std::make_unique<System>()),
      m_limits(limits),
      m_buffer(new char[kReaderBufferSize]) {
  const int sourceFd = static_cast<int>(sourceFile);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const rlimit memory{m_limits.memoryBytes, m_limits.memoryBytes};
  const rlimit cpu{kCpuSeconds, kCpuSeconds};
  const rlimit noCore{0, 0};

  int pipeFds[2] = {-1, -1};
  // A socket, so that sending to a process that ended raises no SIGPIPE.
  int inputFds[2] = {-1, -1};
  const Descriptor devNullFile(open("/dev/null", O_RDWR | O_CLOEXEC));
  const bool made = devNullFile.Get() >= 0 &&
                    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputFds) == 0 &&
                    pipe2(pipeFds, O_CLOEXEC) == 0;
  const int number = errno;
  Descriptor messagesOurs(pipeFds[0]);
  const Descriptor messagesTheirs(pipeFds[1]);
  Descriptor inputOurs(inputFds[0]);
  const Descriptor inputTheirs(inputFds[1]);
  if (!made) throw NotStarted(number);
  const int devNull = devNullFile.Get();
  // fork, then only async-signal-safe calls until exec (the program has other threads).
  m_system->pid = fork();
  if (m_system->pid == 0) {
    // Messages go to descriptor 3, the source is descriptor 4; whatever the library prints
    // goes nowhere. All are first moved above 4, so that placing one cannot overwrite
    // another; dup2 onto 0, 3 and 4 then clears their close-on-exec flag.
    // A reader without all of them could not tell what it read: under a descriptor limit it
    // ends with a status of its own instead.
    const int messages = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, kSourceFd + 1);
    const int source = sourceFd < 0 ? -1 : fcntl(sourceFd, F_DUPFD_CLOEXEC, kSourceFd + 1);
    const int input = fcntl(inputFds[1], F_DUPFD_CLOEXEC, kSourceFd + 1);
    if (messages < 0 || input < 0 || (sourceFd >= 0 && source < 0) || dup2(input, 0) < 0 ||
        dup2(devNull, 1) < 0 || dup2(devNull, 2) < 0 || dup2(messages, kMessageFd) < 0 ||
        (source >= 0 && dup2(source, kSourceFd) < 0))
      _exit(kNoDescriptorsStatus);
    sigset_t none;
    sigemptyset(&none);
    // Between fork and exec only async-signal-safe calls, as sigprocmask is.
    sigprocmask(SIG_SETMASK, &none, nullptr);  // NOLINT(concurrency-mt-unsafe)
    signal(SIGPIPE, SIG_DFL);  // NOLINT(concurrency-mt-unsafe): async-signal-safe too
    // Ctrl-C, a stop or a closed terminal sent to the group reach the reader too: the program,
    // not the reader, decides how a run ends (the reader ends with the program's pipe, or with
    // the program).
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
#if !KOLVEX_SANITIZER_ADDRESS_SPACE
    // A sanitizer's reserved address space would exceed the limit: its builds go without it.
    setrlimit(RLIMIT_AS, &memory);
#endif
    setrlimit(RLIMIT_CPU, &cpu);
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    execv(args[0], args.data());
    _exit(errno == EMFILE || errno == ENFILE ? kNoDescriptorsStatus : 127);
  }
  // The process's ends and /dev/null are closed here as the constructor ends.
  if (m_system->pid < 0) throw NotStarted(errno);
  m_system->fd = std::move(messagesOurs);
  m_system->input = std::move(inputOurs);
}

ReaderProcess::~ReaderProcess() { Stop(); }

void ReaderProcess::Send(std::string_view text) {
  while (!text.empty() && m_system->input.Get() >= 0) {
    const ssize_t n = send(m_system->input.Get(), text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ReaderProcess::Stop() {
  if (m_system->pid > 0) {
    kill(m_system->pid, SIGKILL);
    while (waitpid(m_system->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_system->pid = -1;
  }
  m_system->fd.Close();
  m_system->input.Close();
}

void ReaderProcess::Fail(bool ending) {
  CDBException error = CDBException::Damaged();
  if (m_system->pid > 0) {
    // A process whose pipe has closed is ending: within a moment it can tell how.
    int status = 0;
    pid_t ended = 0;
    for (int waits = ending ? 1000 : 0;
         (ended = waitpid(m_system->pid, &status, WNOHANG | WUNTRACED)) == 0 && waits > 0; --waits)
      usleep(1000);
    if (ended == m_system->pid) {
      if (WIFSTOPPED(status)) {
        error = CDBException::ReaderStopped(WSTOPSIG(status));
      } else {
        m_system->pid = -1;  // waited for already
        if (WIFSIGNALED(status) && !ByItsOwnFault(WTERMSIG(status)))
          error = CDBException::ReaderEnded(WTERMSIG(status));
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoDescriptorsStatus)
          error = CDBException::DescriptorLimit();
      }
    }
  }
  Stop();
  throw error;
}

std::ptrdiff_t ReaderProcess::ReadSome() {
  if (m_system->fd.Get() < 0) return 0;
  while (true) {
    pollfd p{m_system->fd.Get(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(m_limits.silence.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    const ssize_t n = read(m_system->fd.Get(), m_buffer.get() + m_end, kReaderBufferSize - m_end);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : n;
  }
}
