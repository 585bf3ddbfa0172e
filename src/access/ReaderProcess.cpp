#include "access/ReaderProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "access/ReaderProtocol.h"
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

constexpr int kMessageFd = 3;  // where kolvexconv-reader writes its messages
constexpr int kSourceFd = 4;   // the source file it reads (kSourceFdPath)
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;  // a pipe's capacity
constexpr std::uint32_t kLongestText = 1u << 27;             // units; more is a garbled message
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

// Why the reader could not be started, by the system's error number.
CDBException NotStarted(int number) {
  if (number == EMFILE || number == ENFILE) return CDBException::DescriptorLimit();
  if (number == EAGAIN) return CDBException::ProcessLimit();
  return CDBException::ReaderNotStarted();
}

}  // namespace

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
                             int sourceFd)
    : m_limits(limits), m_buffer(new char[kBufferSize]) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const rlimit memory{m_limits.memoryBytes, m_limits.memoryBytes};
  const rlimit cpu{kCpuSeconds, kCpuSeconds};
  const rlimit noCore{0, 0};

  int pipeFds[2];
  int inputFds[2] = {-1,
                     -1};  // a socket, so that sending to a process that ended raises no SIGPIPE
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputFds) != 0 ||
      pipe2(pipeFds, O_CLOEXEC) != 0) {
    const int number = errno;
    for (int fd : {devNull, inputFds[0], inputFds[1]})
      if (fd >= 0) close(fd);
    throw NotStarted(number);
  }
  // fork, then only async-signal-safe calls until exec (the program has other threads).
  m_pid = fork();
  if (m_pid == 0) {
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
  close(pipeFds[1]);
  close(inputFds[1]);
  close(devNull);
  if (m_pid < 0) {
    const int number = errno;
    close(pipeFds[0]);
    close(inputFds[0]);
    throw NotStarted(number);
  }
  m_fd = pipeFds[0];
  m_input = inputFds[0];
}

ReaderProcess::~ReaderProcess() { Stop(); }

void ReaderProcess::Send(std::string_view text) {
  while (!text.empty() && m_input >= 0) {
    const ssize_t n = send(m_input, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ReaderProcess::Stop() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
  }
  for (int* fd : {&m_fd, &m_input})
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
}

void ReaderProcess::Fail(bool ending) {
  CDBException error = CDBException::Damaged();
  if (m_pid > 0) {
    // A process whose pipe has closed is ending: within a moment it can tell how.
    int status = 0;
    pid_t ended = 0;
    for (int waits = ending ? 1000 : 0;
         (ended = waitpid(m_pid, &status, WNOHANG | WUNTRACED)) == 0 && waits > 0; --waits)
      usleep(1000);
    if (ended == m_pid) {
      if (WIFSTOPPED(status)) {
        error = CDBException::ReaderStopped(WSTOPSIG(status));
      } else {
        m_pid = -1;  // waited for already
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

void ReaderProcess::Fill(std::size_t count) {
  if (m_end - m_begin >= count) return;
  if (m_fd < 0) Fail();
  if (kBufferSize - m_begin < count) {
    std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
  }
  while (m_end - m_begin < count) {
    pollfd p{m_fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(m_limits.silence.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) Fail();  // silent too long: a hang
    const ssize_t n = read(m_fd, m_buffer.get() + m_end, kBufferSize - m_end);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(true);  // ended before its last message: a crash, exhausted memory, a kill
    m_end += static_cast<std::size_t>(n);
  }
}

char ReaderProcess::ReadTag() {
  Fill(1);
  return m_buffer[m_begin++];
}

std::uint32_t ReaderProcess::ReadNumber() {
  Fill(sizeof(std::uint32_t));
  std::uint32_t n;
  std::memcpy(&n, m_buffer.get() + m_begin, sizeof n);
  m_begin += sizeof n;
  return n;
}

void ReaderProcess::ReadText(CString& text) { ReadUnits(text, ReadNumber()); }

void ReaderProcess::ReadValue(std::optional<CString>& value) {
  const std::uint32_t length = ReadNumber();
  if (length == reader_protocol::kNullLength) {
    value.reset();
    return;
  }
  if (!value) value.emplace();
  ReadUnits(*value, length);
}

void ReaderProcess::ReadUnits(CString& text, std::uint32_t length) {
  if (length > kLongestText) Fail();
  text.resize(length);
  // Long texts come in pieces, so the buffer does not grow with them.
  char* out = reinterpret_cast<char*>(text.data());
  std::size_t left = std::size_t(length) * sizeof(char16_t);
  while (left > 0) {
    Fill(1);
    const std::size_t piece = std::min(left, m_end - m_begin);
    std::memcpy(out, m_buffer.get() + m_begin, piece);
    m_begin += piece;
    out += piece;
    left -= piece;
  }
}
