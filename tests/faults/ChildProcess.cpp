/*
 * Starts a program in a process group of its own, under chosen limits, and watches it until no
 * process of that group is left to wait for. RunChild forks; the child side applies the options
 * and replaces itself by exec, while the parent loops over reading output, reaping and checking
 * the clock. Both sides share a pipe that carries standard output and standard error together. The
 * result keeps the program's own exit apart from what the rest of its group did.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fault_support {

namespace {

using Clock = std::chrono::steady_clock;

// Orphans of a child's group (the program's reader, once the program is killed) become
// children of this process, to be waited for here.
void AdoptOrphans() {
  static const bool adopted = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)adopted;
}

// Runs between fork and exec and never returns. Exit code 125 means a descriptor or process limit
// was refused, 126 that the user could not be changed, 127 that exec failed.
[[noreturn]] void ExecChild(const std::vector<std::string>& args, const ChildOptions& options,
                            int outputFd) {
  // The parent makes the same call, so the group exists whichever side runs first; wait4 and kill
  // on -pid depend on it.
  setpgid(0, 0);
  dup2(outputFd, STDOUT_FILENO);
  dup2(outputFd, STDERR_FILENO);
  const int devNull = open("/dev/null", O_RDONLY);
  dup2(devNull, STDIN_FILENO);
  if (options.fileSizeLimit) {
    // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
    // instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.addressSpaceLimit) {
    rlimit limit{};
    // Read first so that the hard limit is kept and only the soft one changes.
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = *options.addressSpaceLimit;
    setrlimit(RLIMIT_AS, &limit);
  }
  for (const auto& [resource, value] :
       {std::pair{RLIMIT_NOFILE, options.openFilesLimit}, {RLIMIT_NPROC, options.processLimit}}) {
    const rlimit limit{value.value_or(0), value.value_or(0)};
    if (value && setrlimit(resource, &limit) != 0) _exit(125);
  }
  for (const std::string& variable : options.environment)
    putenv(const_cast<char*>(variable.c_str()));
  if (options.user) {
    // Groups go first and the user last: after setuid the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0)
      _exit(126);
  }
  std::vector<char*> argv;
  const std::string program = options.program.empty() ? ProgramPath() : options.program;
  for (const std::string& a : options.wrapper) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

bool Exists(const std::string& path) {
  // With "/t/Kolvex2.dat.k*" the folder "/t" is searched for a name beginning "Kolvex2.dat.k"; a
  // folder that cannot be opened counts as no match.
  if (!path.ends_with('*')) return access(path.c_str(), F_OK) == 0;
  const std::filesystem::path stem(path.substr(0, path.size() - 1));
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(stem.parent_path(), error))
    if (entry.path().filename().string().starts_with(stem.filename().string())) return true;
  return false;
}

// Needs a non-blocking descriptor: the loop ends at end of file or when nothing is waiting.
void Drain(int fd, std::string& output) {
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
}

}  // namespace

std::string ProgramPath() { return KOLVEXCONV_PROGRAM; }

bool CanTrace() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the tests start no threads of their own
  return !kSanitized && std::system("strace -V >/dev/null 2>&1") == 0;
}

ChildResult RunChild(const std::vector<std::string>& args, const ChildOptions& options) {
  AdoptOrphans();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) ExecChild(args, options, fds[1]);
  close(fds[1]);
  setpgid(pid, pid);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);

  ChildResult result;
  bool programDone = false;
  bool killSent = false;
  bool signalSent = false;
  Clock::time_point programEnd;
  while (true) {
    pollfd p{fds[0], POLLIN, 0};
    // Waits at most 2 ms, so the deadlines below are checked even when the program is silent.
    poll(&p, 1, 2);
    Drain(fds[0], result.output);

    int status = 0;
    rusage usage{};
    // Takes one ended process of the group at a time, adopted orphans included.
    const pid_t done = wait4(-pid, &status, WNOHANG, &usage);
    if (done > 0) {
      result.maxRssKb = std::max(result.maxRssKb, usage.ru_maxrss);
      if (done == pid) {
        programDone = true;
        programEnd = Clock::now();
        result.seconds = std::chrono::duration<double>(programEnd - start).count();
        result.exited = WIFEXITED(status);
        result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      }
      continue;
    }
    if (done < 0 && errno == ECHILD) break;  // the whole group is gone

    const Clock::time_point now = Clock::now();
    if (!programDone && (options.signal != 0 || options.whenExists) && !signalSent &&
        Exists(options.signalWhenExists)) {
      if (options.whenExists) options.whenExists();
      if (options.signal != 0) kill(-pid, options.signal);
      signalSent = true;
    }
    if (!programDone && options.killAfter && !killSent && now - start >= *options.killAfter) {
      // Only the program is hit, not its group, so a process that outlives it shows up as a
      // leftover.
      kill(pid, SIGKILL);
      killSent = true;
    }
    if (!programDone && now - start >= options.timeLimit) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
    }
    // The others get five seconds after the program's end; then they are killed, and the loop goes
    // on until they are reaped.
    if (programDone && now - programEnd >= std::chrono::seconds(5) && !result.leftovers) {
      result.leftovers = true;
      kill(-pid, SIGKILL);
    }
  }
  // Picks up what was written between the last read and the end of the group.
  Drain(fds[0], result.output);
  close(fds[0]);
  return result;
}

std::string Describe(const ChildResult& result) {
  std::ostringstream text;
  text << "exit " << result.exitCode << ", signal " << result.signal
       << (result.timedOut ? ", timed out" : "") << (result.leftovers ? ", leftovers" : "") << ", "
       << result.seconds << " s, " << result.maxRssKb << " KB; output:\n"
       << result.output;
  return text.str();
}

std::vector<std::string> ConvertArgs(const std::string& source,
                                     const std::filesystem::path& folder) {
  return {"--lang", "en", "--yes", "--quiet", source, folder.string()};
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace fault_support
