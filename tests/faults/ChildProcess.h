#pragma once
// Runs the command-line program as a child process under the conditions of a fault: a
// file-size limit, an address-space limit, another user, a SIGKILL after a delay, a time
// limit. The child leads its own process group, and this process adopts the group's orphans,
// so that the program's reader process is waited for (and its leftovers seen) as well.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fault_support {

// The unprivileged user that runs the program where permissions matter (root passes them all).
constexpr uid_t kNobody = 65534;

struct ChildOptions {
  std::optional<rlim_t>
      fileSizeLimit;  // bytes; the limit's signal is ignored, as a full disk sends none
  // Bytes of address space, as a soft limit only: the program's reader still sets its own.
  std::optional<rlim_t> addressSpaceLimit;
  std::optional<uid_t> user;                           // run as this user (needs root)
  std::optional<std::chrono::milliseconds> killAfter;  // SIGKILL to the program after this
  std::chrono::milliseconds timeLimit{60000};          // then the whole group is killed
  // This signal to the program's whole group (as a terminal's Ctrl-C) once the file at
  // signalWhenExists exists (a path ending in '*': a name of its folder that begins so);
  // 0 for none. whenExists is called then too, before the signal is sent.
  int signal = 0;
  std::string signalWhenExists;
  std::function<void()> whenExists;
  std::vector<std::string> environment;  // NAME=VALUE, set in the program's environment
  std::optional<rlim_t> openFilesLimit;  // descriptors (RLIMIT_NOFILE)
  std::optional<rlim_t> processLimit;    // processes and threads of the user (RLIMIT_NPROC)
  // A command the program runs under (strace and its options), given the program's path and
  // arguments after its own; found on the PATH. Empty for none.
  std::vector<std::string> wrapper;
  std::string program;  // another copy of the program to run; empty for the one under test
};

struct ChildResult {
  bool exited = false;  // by exit(), not by a signal
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  bool leftovers = false;  // a process of its group outlived the program by seconds
  long maxRssKb = 0;       // the largest of the program and its reader
  double seconds = 0;
  std::string output;  // standard output and standard error, interleaved
};

// Whether a sanitizer is built in: its runtime needs descriptors and threads of its own, and
// LeakSanitizer does not run under ptrace.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Whether the program can be run under strace here (ChildOptions::wrapper): it is installed,
// and no sanitizer is built in.
bool CanTrace();

// The path of the command-line program under test.
std::string ProgramPath();

ChildResult RunChild(const std::vector<std::string>& args, const ChildOptions& options = {});

// The arguments of a conversion of source into folder that asks nothing and says little.
std::vector<std::string> ConvertArgs(const std::string& source,
                                     const std::filesystem::path& folder);

// A short description for a failed expectation.
std::string Describe(const ChildResult& result);

// The names in a folder.
std::set<std::string> Names(const std::filesystem::path& folder);

}  // namespace fault_support
