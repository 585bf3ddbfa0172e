// The system failing under a run: descriptor and process limits, input/output errors and a
// full disk, injected with strace where no limit makes them. Each run fails with exit 3 and
// tells its cause (or converts, where a limit leaves room), never another one; nothing of the
// run stays in the target folder.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

// The words of causes that a failure of the system is not.
const char* const kOtherCauses[] = {"damaged", "not an Access database", "read-only",
                                    "the disk is full", "SQLite says"};

// Expects a failed run that names its cause and no other, the folder as it was.
void ExpectToldAs(const ChildResult& run, const std::string& cause,
                  const std::vector<std::string>& notCauses, const fs::path& folder,
                  const std::set<std::string>& before) {
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.exitCode, 3) << Describe(run);
  EXPECT_NE(run.output.find(cause), std::string::npos) << run.output;
  for (const std::string& other : notCauses)
    EXPECT_EQ(run.output.find(other), std::string::npos) << other << " in:\n" << run.output;
  EXPECT_EQ(Names(folder), before);
}

// What a run of source without faults refuses.
nlohmann::json RefusedWithoutFaults(const std::string& source) {
  TempDir clean;
  fs::create_directory(clean.Path() / "target");
  const ChildResult run = RunChild({"--lang", "en", "--report", clean / "report.json", "--quiet",
                                    source, (clean.Path() / "target").string()});
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  return testing_support::LoadJson(clean / "report.json")["refused"];
}

// A failed run's report lists no refusal but those of the records themselves: statements
// that met a table the disk kept from being made were never a record's fault.
void ExpectOnlyRefusalsOf(const nlohmann::json& refusedWithoutFaults, const std::string& path) {
  const nlohmann::json report = testing_support::LoadJson(path);
  EXPECT_EQ(report["outcome"], "failed");
  for (const nlohmann::json& refusal : report["refused"])
    EXPECT_NE(std::find(refusedWithoutFaults.begin(), refusedWithoutFaults.end(), refusal),
              refusedWithoutFaults.end())
        << refusal.dump();
}

// A file system of the given size in memory, mounted at folder while the object lives.
struct Mount {
  Mount(const fs::path& folder, const std::string& size) : at(folder) {
    mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~Mount() {
    if (mounted) umount2(at.c_str(), MNT_DETACH);  // at once, even while still in use
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  fs::path at;
  bool mounted = false;
};

}  // namespace

// From too few descriptors to start at all to enough to convert: every run converts, or
// fails saying that the limit of open files was reached.
TEST(SystemLimits, DescriptorLimitIsToldAsItself) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs descriptors of its own";
  bool limited = false;
  for (rlim_t limit = 6; limit <= 24; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    TempDir dir;
    ChildOptions options;
    options.openFilesLimit = limit;
    const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()), options);
    ASSERT_TRUE(run.exited) << Describe(run);
    if (run.exitCode == 0) continue;
    limited = true;
    ExpectToldAs(run, "ulimit -n", {std::begin(kOtherCauses), std::end(kOtherCauses)}, dir.Path(),
                 {});
  }
  EXPECT_TRUE(limited) << "no limit was low enough to fail the run";
}

// The reader of the old file is a process, and the writer of the new one a thread: a user
// who may start no more of them is told so.
TEST(SystemLimits, ProcessLimitIsToldAsItself) {
  if (geteuid() != 0) GTEST_SKIP() << "the limit binds only a user without privileges";
  if (kSanitized) GTEST_SKIP() << "a sanitizer needs threads of its own";
  // A user of the test's own, so that no other program counts towards its processes.
  constexpr uid_t kUser = 64999;
  bool limited = false;
  for (rlim_t limit = 2; limit <= 6; ++limit) {
    SCOPED_TRACE("ulimit -u " + std::to_string(limit));
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    const std::string source = dir / "Kolvex.dat";
    fs::copy_file(TestData("v1-sample.mdb"), source);
    const fs::path folder = dir.Path() / "target";
    fs::create_directory(folder);
    for (const std::string& path : {source, folder.string()})
      ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
    ChildOptions options;
    options.user = kUser;
    options.processLimit = limit;
    const ChildResult run = RunChild(ConvertArgs(source, folder), options);
    ASSERT_TRUE(run.exited) << Describe(run);
    if (run.exitCode == 0) continue;
    limited = true;
    ExpectToldAs(run, "ulimit -u", {"not enough memory", "damaged", "not an Access database"},
                 folder, {});
  }
  EXPECT_TRUE(limited) << "no limit was low enough to fail the run";
}

// Errors of the disk under the old file and under the new one, each injected at a call of
// the run: told as what they are, the earlier Kolvex2.dat kept as it was.
TEST(SystemErrors, EachIsToldByItsCause) {
  if (!CanTrace()) GTEST_SKIP() << "strace is not installed, or a sanitizer is built in";
  const std::string source = TestData("v1-sample.mdb");
  const nlohmann::json refusedWithoutFaults = RefusedWithoutFaults(source);
  struct Case {
    std::string name;
    std::vector<std::string> inject;  // strace's options
    std::string cause;
    std::vector<std::string> notCauses;
  } cases[] = {
      {"an I/O error opening the old file",
       {"-P", source, "-e", "trace=openat", "-e", "inject=openat:error=EIO"},
       "the disk reported an input/output error",
       {"not an Access database", "damaged"}},
      {"an I/O error reading the old file",
       {"-P", source, "-e", "trace=read,pread64", "-e", "inject=read,pread64:error=EIO"},
       "the disk reported an input/output error",
       {"not an Access database", "damaged"}},
      {"an I/O error writing the new file",
       {"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=EIO:when=3"},
       "the disk reported an input/output error",
       {"the disk is full", "SQLite says"}},
      {"a full disk writing the new file",
       {"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=ENOSPC:when=3"},
       "the disk is full",
       {"input/output", "SQLite says"}},
      {"a full disk syncing the new file",
       {"-e", "trace=fdatasync", "-e", "inject=fdatasync:error=ENOSPC:when=1"},
       "the disk is full",
       {"input/output", "SQLite says"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::ofstream(dir / "Kolvex2.dat") << "earlier";
    ChildOptions options;
    options.wrapper = {"strace", "-f", "-qq", "-o", dir / "strace.log"};
    options.wrapper.insert(options.wrapper.end(), c.inject.begin(), c.inject.end());
    std::vector<std::string> args = ConvertArgs(source, dir.Path());
    args.insert(args.begin(), {"--report", dir / "report.json"});
    const ChildResult run = RunChild(args, options);
    ExpectToldAs(run, c.cause, c.notCauses, dir.Path(),
                 {"Kolvex2.dat", "report.json", "strace.log"});
    EXPECT_NE(run.output.find("The earlier Kolvex2.dat was left as it was."), std::string::npos)
        << run.output;
    EXPECT_EQ(testing_support::ReadFile(dir / "Kolvex2.dat"), "earlier");
    ExpectOnlyRefusalsOf(refusedWithoutFaults, dir / "report.json");
  }
}

// A file system too small for the new file, from one that takes hardly a page of it to one
// that takes all but its last pages: told as a full disk, with no refusal it did not have.
TEST(SystemErrors, ASmallDiskIsToldAsFull) {
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  const std::string source = dir / "Kolvex.dat";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  fs::permissions(source, fs::perms::others_read, fs::perm_options::add);
  const fs::path reports = dir.Path() / "reports";
  fs::create_directory(reports);
  ChildOptions options;
  if (geteuid() == 0) options.user = kNobody;
  if (options.user) {
    ASSERT_EQ(chown(reports.c_str(), kNobody, kNobody), 0);
  }
  const nlohmann::json refusedWithoutFaults = RefusedWithoutFaults(source);
  for (const char* size : {"16k", "64k", "128k", "256k"}) {
    SCOPED_TRACE(std::string("a disk of ") + size);
    const fs::path disk = dir.Path() / size;
    fs::create_directory(disk);
    const Mount mount(disk, size);
    if (!mount.mounted) GTEST_SKIP() << "a file system cannot be mounted here";
    if (options.user) {
      ASSERT_EQ(chown(disk.c_str(), kNobody, kNobody), 0);
    }
    std::ofstream(disk / "Kolvex2.dat") << "earlier";
    const std::string report = (reports / (std::string(size) + ".json")).string();
    std::vector<std::string> args = ConvertArgs(source, disk);
    args.insert(args.begin(), {"--report", report});
    const ChildResult run = RunChild(args, options);
    ExpectToldAs(run, "the disk is full", {"input/output", "SQLite says", "read-only"}, disk,
                 {"Kolvex2.dat"});
    EXPECT_EQ(testing_support::ReadFile(disk / "Kolvex2.dat"), "earlier");
    ExpectOnlyRefusalsOf(refusedWithoutFaults, report);
  }
}

// The new file made, but SQLite cannot open it for writing for want of a descriptor: it falls
// back to reading only, which is not told as a read-only folder. The call is found in a run
// of its own first, as the program makes it.
TEST(SystemErrors, NoDescriptorForTheNewFileIsToldAsTheLimit) {
  if (!CanTrace()) GTEST_SKIP() << "strace is not installed, or a sanitizer is built in";
  const std::string source = TestData("v1-sample.mdb");
  TempDir probe;
  ChildOptions trace;
  trace.wrapper = {"strace", "-qq", "-e", "trace=openat", "-o", probe / "openat.log"};
  fs::create_directory(probe.Path() / "target");
  ASSERT_EQ(RunChild(ConvertArgs(source, probe.Path() / "target"), trace).exitCode, 0);
  std::ifstream log(probe / "openat.log");
  int call = 0;
  int opening = 0;
  for (std::string line; std::getline(log, line);) {
    ++call;
    if (line.find(".kolvexconv-") != std::string::npos &&
        line.find("O_RDWR") != std::string::npos) {
      opening = call;
      break;
    }
  }
  ASSERT_GT(opening, 0) << "SQLite's opening of the new file was not found";

  TempDir dir;
  ChildOptions options;
  options.wrapper = {"strace", "-qq",
                     "-o",     dir / "strace.log",
                     "-e",     "trace=openat",
                     "-e",     "inject=openat:error=EMFILE:when=" + std::to_string(opening) + "+"};
  const ChildResult run = RunChild(ConvertArgs(source, dir.Path()), options);
  ExpectToldAs(run, "ulimit -n", {"read-only", "SQLite says"}, dir.Path(), {"strace.log"});
}
