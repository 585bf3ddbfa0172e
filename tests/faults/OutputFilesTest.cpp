// The files a run writes beside the conversion (--report, --dump) and the folders of --check,
// as the user nobody with another user (daemon) sharing the folders: another user's symbolic
// link is never followed, any legal name can be written, and what a run killed part way left
// is removed by the next run of its kind only when it is provably that run's own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

constexpr uid_t kDaemon = 1;  // another user sharing the folders

void Own(const fs::path& path, uid_t user) {
  ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

// A folder that everybody may write in and only an entry's owner may rename or remove from,
// as /tmp.
fs::path SharedFolder(const TempDir& dir) {
  fs::permissions(dir.Path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  const fs::path shared = dir.Path() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  return shared;
}

// A new folder of the user nobody.
fs::path NobodysFolder(const fs::path& path) {
  fs::create_directory(path);
  Own(path, kNobody);
  return path;
}

// The sample as the old database, where every user may read it.
std::string ReadableSource(const TempDir& dir) {
  const std::string source = dir / "Kolvex.dat";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  fs::permissions(source, fs::perms::others_read, fs::perm_options::add);
  return source;
}

// The name a report's temporary file takes, as a write killed before its rename leaves it.
std::string TemporaryNameOf(const std::string& output, const fs::path& file) {
  struct stat st {};
  lstat(file.c_str(), &st);
  char inode[24];
  std::snprintf(inode, sizeof inode, "%llx", static_cast<unsigned long long>(st.st_ino));
  return "." + output + ".kolvexconv-" + inode;
}

}  // namespace

// A link at the report's or the dump's name is followed only when it is the user's own: one
// another user planted, in a shared folder or in the user's own, is refused before anything
// is converted (exit 2), and the file it leads to stays as it was.
TEST(OutputFiles, AnotherUsersLinkIsNeverFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  TempDir dir;
  const fs::path shared = SharedFolder(dir);
  const fs::path own = NobodysFolder(dir.Path() / "own");
  const fs::path target = NobodysFolder(dir.Path() / "target");
  const std::string source = ReadableSource(dir);

  // chained: the name given is the user's own link to the planted one, by a relative path.
  struct Case {
    fs::path folder;
    uid_t planter;
    bool chained;
    bool followed;
  } cases[] = {
      {shared, kDaemon, false, false}, {own, kDaemon, false, false},
      {shared, kNobody, false, true},  {own, kNobody, false, true},
      {shared, kDaemon, true, false},  {shared, kNobody, true, true},
  };
  ChildOptions options;
  options.user = kNobody;
  for (const Case& c : cases) {
    for (const bool dump : {false, true}) {
      SCOPED_TRACE(c.folder.filename().string() + ", planted by " + std::to_string(c.planter) +
                   (c.chained ? ", reached through the user's link" : "") +
                   (dump ? ", --dump" : ", --report"));
      const fs::path victim = own / "victim";
      std::ofstream(victim) << "precious";
      Own(victim, kNobody);
      const fs::path link = c.folder / "report.json";
      fs::create_symlink(victim, link);
      Own(link, c.planter);
      const fs::path chain = own / "chain.json";
      if (c.chained) {
        fs::create_symlink(fs::path("..") / c.folder.filename() / link.filename(), chain);
        Own(chain, kNobody);
      }
      const std::string output = (c.chained ? chain : link).string();

      const ChildResult run =
          RunChild(dump ? std::vector<std::string>{"--dump", source, output}
                        : [&] {
                            std::vector<std::string> args = ConvertArgs(source, target);
                            args.insert(args.begin(), {"--report", output});
                            return args;
                          }(),
                   options);
      ASSERT_TRUE(run.exited) << Describe(run);
      EXPECT_TRUE(fs::is_symlink(link));
      if (c.followed) {
        EXPECT_EQ(run.exitCode, 0) << Describe(run);
        EXPECT_NE(ReadFile(victim.string()), "precious");
      } else {
        EXPECT_EQ(run.exitCode, 2) << Describe(run);
        EXPECT_NE(run.output.find("is a symbolic link of another user"), std::string::npos)
            << run.output;
        EXPECT_EQ(ReadFile(victim.string()), "precious");
        EXPECT_FALSE(fs::exists(target / "Kolvex2.dat"));
      }
      fs::remove(link);
      fs::remove(chain);
      fs::remove(target / "Kolvex2.dat");
      fs::remove(target / "Kolvex2.dat.bak");
    }
  }
}

// A link planted while the run converts, after the report's name was checked: the report is
// not written through it (exit 5), the file it leads to stays as it was, and the new
// database is kept.
TEST(OutputFiles, ALinkPlantedDuringTheRunIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  TempDir dir;
  const fs::path shared = SharedFolder(dir);
  const fs::path target = NobodysFolder(dir.Path() / "target");
  const fs::path own = NobodysFolder(dir.Path() / "own");
  const fs::path victim = own / "victim";
  std::ofstream(victim) << "precious";
  Own(victim, kNobody);
  const fs::path link = shared / "report.json";

  ChildOptions options;
  options.user = kNobody;
  options.signalWhenExists = (target / "Kolvex2.dat.kolvexconv-*").string();
  options.whenExists = [&] {
    fs::create_symlink(victim, link);
    Own(link, kDaemon);
  };
  std::vector<std::string> args = ConvertArgs(KOLVEX_BENCH_FILE, target);
  args.insert(args.begin(), {"--report", link.string()});
  const ChildResult run = RunChild(args, options);
  ASSERT_TRUE(fs::is_symlink(link)) << "the link was planted too late: " << Describe(run);
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_EQ(run.exitCode, 5) << Describe(run);
  EXPECT_EQ(ReadFile(victim.string()), "precious");
  EXPECT_TRUE(fs::exists(target / "Kolvex2.dat"));
  EXPECT_EQ(Names(shared), std::set<std::string>{"report.json"});
}

// Every legal name, up to the longest a file system takes and in letters of two bytes each,
// is written, with nothing left beside it.
TEST(OutputFiles, TheLongestNamesAreWritten) {
  TempDir dir;
  std::string hebrew;
  while (hebrew.size() + 2 <= 250) hebrew += "\xD7\x90";  // U+05D0, two bytes
  for (const std::string& name :
       {std::string(250, 'r') + ".json", std::string(255 - 4, 'r') + ".pdf", hebrew + ".json",
        "\xD7\x90" + std::string(255 - 2 - 5, 'r') + ".json"}) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes");
    ASSERT_LE(name.size(), 255u);
    const fs::path folder = dir.Path() / std::to_string(Names(dir.Path()).size());
    fs::create_directories(folder / "target");
    const fs::path report = folder / name;
    std::vector<std::string> args = ConvertArgs(TestData("v1-sample.mdb"), folder / "target");
    args.insert(args.begin(), {"--report", report.string()});
    const ChildResult run = RunChild(args);
    EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
    EXPECT_EQ(Names(folder), (std::set<std::string>{name, "target"}));
    const ChildResult dump = RunChild({"--dump", TestData("v1-sample.mdb"), report.string()});
    EXPECT_TRUE(dump.exited && dump.exitCode == 0) << Describe(dump);
    EXPECT_EQ(Names(folder), (std::set<std::string>{name, "target"}));
  }
}

// A report killed in its rename leaves its temporary file; the next run that writes a report
// into that folder removes it. Files that only look like one stay: another user's, one with
// a second name, one whose name does not give its identity, one a live write holds locked.
TEST(OutputFiles, AReportKilledInItsRenameIsClearedByTheNext) {
  if (!CanTrace()) GTEST_SKIP() << "strace is not installed, or a sanitizer is built in";
  if (geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  TempDir dir;
  const fs::path shared = SharedFolder(dir);
  const fs::path target = NobodysFolder(dir.Path() / "target");
  const std::string source = ReadableSource(dir);
  const std::string report = (shared / "report.json").string();

  // Killed at the report's rename (the only plain rename of a run into an empty folder).
  ChildOptions options;
  options.user = kNobody;
  const fs::path logs = NobodysFolder(dir.Path() / "logs");
  options.wrapper = {"strace",
                     "-f",
                     "-qq",
                     "-o",
                     (logs / "strace.log").string(),
                     "-e",
                     "trace=rename,renameat",
                     "-e",
                     "inject=rename,renameat:signal=SIGKILL:when=1"};
  std::vector<std::string> args = ConvertArgs(source, target);
  args.insert(args.begin(), {"--report", report});
  ChildResult run = RunChild(args, options);
  const std::set<std::string> left = Names(shared);
  ASSERT_EQ(left.size(), 1u) << Describe(run);
  const std::string leftover = *left.begin();
  EXPECT_EQ(leftover, TemporaryNameOf("report.json", shared / leftover));

  // Look-alikes: the names a temporary file of report.json or of other.json would have.
  const auto make = [&](const std::string& output, uid_t owner) {
    const fs::path made = shared / ("made-" + output);
    std::ofstream(made) << "not a report";
    Own(made, owner);
    const fs::path named = shared / TemporaryNameOf(output, made);
    fs::rename(made, named);
    return named;
  };
  std::set<std::string> lookAlikes;
  lookAlikes.insert(make("a.json", kDaemon).filename());  // another user's
  const fs::path linked = make("b.json", kNobody);        // with a second name
  fs::create_hard_link(linked, shared / "second-name");
  Own(shared / "second-name", kNobody);
  lookAlikes.insert(linked.filename());
  lookAlikes.insert("second-name");
  const fs::path renamed = make("c.json", kNobody);  // its name gives another identity
  fs::rename(renamed, shared / TemporaryNameOf("d.json", shared / leftover));
  lookAlikes.insert(TemporaryNameOf("d.json", shared / leftover));
  const fs::path locked = make("e.json", kNobody);  // a live write's
  const int lock = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  lookAlikes.insert(locked.filename());

  options.wrapper.clear();
  fs::remove(target / "Kolvex2.dat");
  run = RunChild(args, options);
  close(lock);
  EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
  std::set<std::string> expected = lookAlikes;
  expected.insert("report.json");
  EXPECT_EQ(Names(shared), expected);
}

// A check killed with SIGKILL leaves its folder under the temporary folder; the next check
// removes it. Folders that only look like one stay: another user's, one without the marker
// that names it, one whose marker names another folder, one a live check holds.
TEST(OutputFiles, ACheckKilledLeavesAFolderTheNextCheckRemoves) {
  if (geteuid() != 0) GTEST_SKIP() << "folders of another user need root";
  TempDir dir;
  const fs::path temporary = SharedFolder(dir);
  ChildOptions options;
  options.user = kNobody;
  options.environment = {"TMPDIR=" + temporary.string()};
  // Killed once the run writes its new file in the check's folder.
  options.signal = SIGKILL;
  options.signalWhenExists = (temporary / "kolvexconv-*").string();
  options.whenExists = [&] {
    std::error_code error;
    for (int waits = 0; waits < 10000; ++waits) {
      for (const fs::directory_entry& entry : fs::directory_iterator(temporary, error))
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), error))
          if (file.path().filename().string().starts_with("Kolvex2.dat.kolvexconv-")) return;
      usleep(1000);
    }
  };
  const ChildResult killed = RunChild({"--check", "--quiet", KOLVEX_BENCH_FILE}, options);
  ASSERT_EQ(killed.signal, SIGKILL) << Describe(killed);
  ASSERT_EQ(Names(temporary).size(), 1u) << Describe(killed);
  ASSERT_TRUE(Names(temporary).begin()->starts_with("kolvexconv-"));

  const auto make = [&](const std::string& name, uid_t owner, bool marker, bool ownInode) {
    const fs::path folder = temporary / name;
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    if (marker) {
      struct stat st {};
      stat((ownInode ? folder : temporary).c_str(), &st);
      std::ofstream(folder / ".kolvexconv-check") << st.st_ino;
      Own(folder / ".kolvexconv-check", owner);
    }
    Own(folder, owner);
    return folder;
  };
  make("kolvexconv-daemon", kDaemon, true, true);
  make("kolvexconv-nomark", kNobody, false, true);
  make("kolvexconv-othera", kNobody, true, false);
  const fs::path live = make("kolvexconv-living", kNobody, true, true);
  const int lock = open((live / ".kolvexconv-check").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  options.signal = 0;
  options.whenExists = {};
  const ChildResult check = RunChild({"--check", "--quiet", TestData("v1-sample.mdb")}, options);
  close(lock);
  EXPECT_TRUE(check.exited && check.exitCode == 0) << Describe(check);
  EXPECT_EQ(Names(temporary), (std::set<std::string>{"kolvexconv-daemon", "kolvexconv-nomark",
                                                     "kolvexconv-othera", "kolvexconv-living"}));
}
