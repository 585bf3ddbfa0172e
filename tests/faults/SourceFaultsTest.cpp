// A source file the user may not read: the run says so, in its language alone, and does not
// call it something that is not an Access database. A reader process killed or stopped from
// outside is told as such, not as a damaged file.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::TempDir;
using testing_support::TestData;

// Permissions do not stop the superuser, so as root the run is made as the user nobody.
TEST(UnreadableSource, IsToldAsAPermissionNotAsAForeignFile) {
  ChildOptions options;
  if (geteuid() == 0) options.user = kNobody;
  const ChildResult probe = RunChild({"--version"}, options);
  if (!probe.exited || probe.exitCode != 0)
    GTEST_SKIP() << "the program cannot be run as another user here: " << Describe(probe);

  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string source = dir / "Kolvex.dat";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path folder = dir.Path() / "target";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);  // the target is no obstacle
  if (!options.user && access(source.c_str(), R_OK) == 0)
    GTEST_SKIP() << "this user may read any file";

  for (const char* lang : {"en", "he"}) {
    const ChildResult run =
        RunChild({"--lang", lang, "--yes", "--quiet", source, folder.string()}, options);
    EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
    // In the run's language alone.
    const bool english = std::string(lang) == "en";
    EXPECT_EQ(run.output.find("you do not have permission to read it") != std::string::npos,
              english)
        << run.output;
    EXPECT_EQ(run.output.find("אין לך הרשאה לקרוא אותו") != std::string::npos, !english)
        << run.output;
    EXPECT_EQ(run.output.find("not an Access database"), std::string::npos) << run.output;
  }
}

namespace {

// The processes whose parent is parent.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (command) state ppid ...: the command may hold spaces and parentheses.
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(line.substr(end + 1));
    std::string state;
    pid_t ppid = 0;
    if (fields >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}

}  // namespace

// The run's first reader process, which reads the tables in turn, gets the signal once the
// second has started (the tables are listed by then, the rows not yet read).
TEST(ReaderSignalledFromOutside, IsToldAsSuch) {
  const struct {
    int signal;
    const char* english;
    const char* hebrew;
  } cases[] = {
      {SIGKILL, "The process that reads the old database was ended from outside (signal 9)",
       "התהליך שקורא את מסד הנתונים הישן הופסק מבחוץ (אות 9)"},
      {SIGSTOP, "The process that reads the old database was stopped from outside (signal 19)",
       "התהליך שקורא את מסד הנתונים הישן הושהה מבחוץ (אות 19)"},
  };
  for (const auto& [signal, english, hebrew] : cases) {
    SCOPED_TRACE(english);
    TempDir dir;
    std::atomic<bool> runEnded = false;
    std::atomic<bool> sent = false;
    std::thread signaller([&, signal = signal] {
      pid_t first = 0;
      while (!runEnded && !sent) {
        for (pid_t program : ChildrenOf(getpid()))
          for (pid_t reader : ChildrenOf(program)) {
            if (first == 0) first = reader;
            if (reader != first && !sent) sent = kill(first, signal) == 0;
          }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const ChildResult run =
        RunChild({"--lang", "en", "--yes", "--quiet", KOLVEX_BENCH_FILE, dir.Path().string()});
    runEnded = true;
    signaller.join();
    ASSERT_TRUE(sent) << Describe(run);
    EXPECT_TRUE(run.exited && run.exitCode == 3 && !run.leftovers) << Describe(run);
    EXPECT_NE(run.output.find(english), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(hebrew), std::string::npos) << run.output;  // one language
    EXPECT_NE(run.output.find("Nothing was converted."), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("damaged"), std::string::npos) << run.output;
  }
}
