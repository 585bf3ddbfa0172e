// The target folder holds what it held, or the complete new Kolvex2.dat with the earlier file
// and its companions under one backup name: whatever ends the run, whatever the folder holds
// beside it, and whatever path names it. The real program, as the user nobody where
// permissions matter.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "ChildProcess.h"
#include "TargetTables.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::LoadJson;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

// Every entry of a folder by name: a file's bytes, a link's target, "<folder>".
using Snapshot = std::map<std::string, std::string>;
Snapshot Snap(const fs::path& folder) {
  Snapshot entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      entries[name] = "<folder>";
    else
      entries[name] = ReadFile(entry.path().string());
  }
  return entries;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs as nobody when this is root, so that permissions count; the folders it writes are
// given to that user.
struct AsUser {
  ChildOptions options;
  bool usable = true;
  AsUser() {
    if (geteuid() == 0) options.user = kNobody;
    const ChildResult probe = RunChild({"--version"}, options);
    usable = probe.exited && probe.exitCode == 0;
  }
  void Give(const fs::path& path) const {
    if (!options.user) return;
    ASSERT_EQ(chown(path.c_str(), *options.user, *options.user), 0) << path;
    if (fs::is_directory(path) && !fs::is_symlink(path))
      for (const fs::directory_entry& entry : fs::directory_iterator(path)) Give(entry.path());
  }
};

}  // namespace

// A run that ends without converting, with or without an earlier file: the folder is as it
// was, and the outcome says what became of the earlier file.
TEST(TargetFolder, ARunThatDoesNotConvertChangesNothing) {
  TempDir data;
  Write(data.Path() / "not-access.mdb", "this is not an Access database");
  struct Case {
    std::string source;
    int exitCode;
  } cases[] = {
      {data / "not-access.mdb", 3},
      {TestData("v1-no-table-TBdoc.mdb"), 4},
  };
  for (const Case& c : cases) {
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(c.source + (earlier ? " over an earlier file" : ""));
      TempDir dir;
      if (earlier) Write(dir.Path() / "Kolvex2.dat", "earlier");
      const Snapshot before = Snap(dir.Path());
      const ChildResult run = RunChild(ConvertArgs(c.source, dir.Path()));
      EXPECT_TRUE(run.exited && run.exitCode == c.exitCode) << Describe(run);
      EXPECT_EQ(Snap(dir.Path()), before);
      EXPECT_NE(run.output.find(
                    earlier ? "Nothing was converted.\nThe earlier Kolvex2.dat was left as it was."
                            : "Nothing was converted.\nNo file was made."),
                std::string::npos)
          << run.output;
    }
  }
}

// What SQLite keeps beside a database goes with it, even when the database itself is gone;
// a backup name is taken only when its whole family is free.
TEST(TargetFolder, CompanionsAndStaleBackupJournalsAreNeverSeparatedOrReplayed) {
  struct Case {
    Snapshot before;
    Snapshot moved;  // where the earlier entries are afterwards
  } cases[] = {
      {{{"Kolvex2.dat-wal", "orphan wal"}}, {{"Kolvex2.dat.bak-wal", "orphan wal"}}},
      {{{"Kolvex2.dat-journal", "orphan journal"}},
       {{"Kolvex2.dat.bak-journal", "orphan journal"}}},
      {{{"Kolvex2.dat", "earlier"}, {"Kolvex2.dat.bak-journal", "stale"}},
       {{"Kolvex2.dat.bak~", "earlier"}, {"Kolvex2.dat.bak-journal", "stale"}}},
      {{{"Kolvex2.dat", "earlier"}, {"Kolvex2.dat-shm", "shm"}, {"Kolvex2.dat.bak", "older"}},
       {{"Kolvex2.dat.bak~", "earlier"},
        {"Kolvex2.dat.bak~-shm", "shm"},
        {"Kolvex2.dat.bak", "older"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.begin()->first);
    TempDir dir;
    for (const auto& [name, bytes] : c.before) Write(dir.Path() / name, bytes);
    const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()));
    ASSERT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
    Snapshot after = Snap(dir.Path());
    ASSERT_TRUE(after.contains("Kolvex2.dat"));
    EXPECT_TRUE(ReadTargetTables(dir / "Kolvex2.dat").has_value());
    after.erase("Kolvex2.dat");
    EXPECT_EQ(after, c.moved);
    const std::string backup = c.moved.contains("Kolvex2.dat.bak~") ? ".bak~" : ".bak";
    EXPECT_NE(
        run.output.find("The earlier file was kept as:\n" + (dir / "Kolvex2.dat") + backup + "\n"),
        std::string::npos)
        << run.output;
  }
}

// Paths as typed, with white space, through links, or naming the run's own files: each check
// meets the very files the run would use.
TEST(TargetFolder, PathsAreCheckedAsTheRunUsesThem) {
  TempDir dir;
  const std::string source = dir / "Kolvex.dat";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  const fs::path target = dir.Path() / "target";
  fs::create_directory(target);
  Write(target / "Kolvex2.dat", "earlier");
  fs::copy_file(source, target / "Kolvex2.dat-wal");
  const std::string t = target.string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--report", source, " " + source + " ", t}, "is the old database or the new one"},
      {{"--report", t + "/Kolvex2.dat", source, " " + t + "/ "},
       "is the old database or the new one"},
      {{"--report", t + "/Kolvex2.dat.bak", source, t}, "is the old database or the new one"},
      {{"--report", t + "/Kolvex2.dat.bak-wal", source, t}, "is the old database or the new one"},
      {{"--report", t + "/Kolvex2.dat.kolvexconv-00aa11", source, t},
       "is the old database or the new one"},
      {{t + "/Kolvex2.dat-wal", t}, "is the file 'Kolvex2.dat' of the target folder"},
      {{"--dump", source, "--help"}, "kolvexconv --dump SOURCE [OUT.json]"},
  };
  const Snapshot before = Snap(target);
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    std::vector<std::string> args = {"--lang", "en", "--yes"};
    if (c.args[0] == "--dump") args.clear();
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildResult run = RunChild(args);
    EXPECT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.exitCode, c.args[0] == "--dump" ? 0 : 2) << Describe(run);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(Snap(target), before);
  EXPECT_EQ(ReadFile(source), ReadFile(TestData("v1-sample.mdb")));
  EXPECT_FALSE(fs::exists("--help"));
}

// A folder name that is not UTF-8 is refused, not turned into another folder's name; a path
// too long for the database is refused through a link as well; a folder the user may write
// but not read cannot be locked, and is refused with the cause.
TEST(TargetFolder, FoldersTheRunCannotHoldAreRefused) {
  AsUser user;
  if (!user.usable) GTEST_SKIP() << "the program cannot be run as another user here";
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::all);

  const fs::path latin1 = dir.Path() / "caf\xe9";
  const fs::path replaced = dir.Path() / "caf\xef\xbf\xbd";
  fs::path deep = dir.Path();
  while (deep.string().size() < 520) deep /= std::string(60, 'd');
  const fs::path shortcut = dir.Path() / "short";
  const fs::path writeOnly = dir.Path() / "write-only";
  for (const fs::path& folder : {latin1, replaced, deep, writeOnly}) {
    fs::create_directories(folder);
    Write(folder / "Kolvex2.dat", "earlier");
  }
  fs::create_directory_symlink(deep, shortcut);
  user.Give(dir.Path());
  fs::permissions(writeOnly, fs::perms::owner_write | fs::perms::owner_exec);

  struct Case {
    fs::path folder;
    std::string message;
  } cases[] = {
      {latin1, "is not valid UTF-8 text"},
      {shortcut, "The path of the new file is too long"},
      {writeOnly, "You do not have permission to read the target folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const ChildResult run =
        RunChild(ConvertArgs(TestData("v1-sample.mdb"), c.folder), user.options);
    EXPECT_TRUE(run.exited && run.exitCode == 2) << Describe(run);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  fs::permissions(writeOnly, fs::perms::owner_all);
  for (const fs::path& folder : {latin1, replaced, deep, writeOnly})
    EXPECT_EQ(Snap(folder), (Snapshot{{"Kolvex2.dat", "earlier"}})) << folder;
}

// The folder renamed while the run writes: nothing is written anywhere else, and the folder,
// under its new name, holds the earlier file as it was or the complete new file beside it.
TEST(TargetFolder, AFolderRenamedMidRunKeepsItsFiles) {
  TempDir dir;
  const fs::path folder = dir.Path() / "target";
  const fs::path renamed = dir.Path() / "renamed";
  fs::create_directory(folder);
  Write(folder / "Kolvex2.dat", "earlier");
  ChildOptions options;
  options.signalWhenExists = (folder / "Kolvex2.dat.kolvexconv-*").string();
  options.whenExists = [&] { fs::rename(folder, renamed); };
  const ChildResult run = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, folder), options);
  ASSERT_TRUE(run.exited) << Describe(run);
  EXPECT_FALSE(fs::exists(folder));
  Snapshot after = Snap(renamed);
  if (run.exitCode == 0) {
    EXPECT_EQ(after.at("Kolvex2.dat.bak"), "earlier");
    const std::optional<TargetTables> tables = ReadTargetTables((renamed / "Kolvex2.dat").string());
    EXPECT_TRUE(tables && !AllEmpty(*tables));
    EXPECT_EQ(after.size(), 2u);
  } else {
    EXPECT_EQ(run.exitCode, 3) << Describe(run);
    EXPECT_EQ(after, (Snapshot{{"Kolvex2.dat", "earlier"}}));
  }
}

// A closed terminal (SIGHUP) ends the run as Ctrl-C does, with its own exit code; a check
// removes its temporary folder on each of the three signals.
TEST(TargetFolder, StopSignalsLeaveNothingBehind) {
  for (const auto& [signal, exitCode] :
       {std::pair{SIGHUP, 129}, std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const fs::path folder = dir.Path() / "target";
    fs::create_directory(folder);
    Write(folder / "Kolvex2.dat", "earlier");
    ChildOptions options;
    options.signal = signal;
    options.signalWhenExists = (folder / "Kolvex2.dat.kolvexconv-*").string();
    ChildResult run = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, folder), options);
    EXPECT_TRUE(run.exited && run.exitCode == exitCode) << Describe(run);
    EXPECT_NE(
        run.output.find("The conversion was stopped before it ended.\nNothing was converted.\n"
                        "The earlier Kolvex2.dat was left as it was."),
        std::string::npos)
        << run.output;
    EXPECT_EQ(Snap(folder), (Snapshot{{"Kolvex2.dat", "earlier"}}));

    // The check's own folder is made under TMPDIR.
    const fs::path temporary = dir.Path() / "tmp";
    fs::create_directory(temporary);
    options.environment = {"TMPDIR=" + temporary.string()};
    options.signalWhenExists = (temporary / "kolvexconv-*").string();
    run = RunChild({"--check", "--quiet", "--lang", "en", KOLVEX_BENCH_FILE}, options);
    EXPECT_TRUE(run.exited && run.exitCode == exitCode) << Describe(run);
    EXPECT_TRUE(fs::is_empty(temporary));
  }
}

// A check says it was one and what a conversion would come to, and writes its report whatever
// its outcome, a temporary folder that cannot be made included.
TEST(TargetFolder, ACheckSaysSoAndAlwaysReports) {
  TempDir dir;
  ChildOptions options;
  options.environment = {"TMPDIR=" + (dir / "missing")};
  const std::string report = dir / "report.json";
  ChildResult run = RunChild(
      {"--check", "--quiet", "--lang", "en", "--report", report, TestData("v1-sample.mdb")},
      options);
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  EXPECT_NE(run.output.find("Check: No temporary folder could be made for the check"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(LoadJson(report)["outcome"], "failed");

  run = RunChild(
      {"--check", "--quiet", "--lang", "en", "--report", report, TestData("v1-sample.mdb")});
  EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
  EXPECT_EQ(run.output.rfind("The conversion would succeed: ", 0), 0u) << run.output;
  EXPECT_EQ(LoadJson(report)["outcome"], "success");

  // With errors to report: said first, the errors after it.
  run = RunChild({"--check", "--quiet", "--lang", "en", "--report", report,
                  TestData("v1-members-missing-obligation-column.mdb")});
  EXPECT_TRUE(run.exited && run.exitCode == 1) << Describe(run);
  EXPECT_EQ(run.output.rfind("The conversion would succeed, with errors to report; the new "
                             "database was made, checked and removed again, since this was a "
                             "check.\nErrors to report: ",
                             0),
            0u)
      << run.output;
  EXPECT_EQ(LoadJson(report)["outcome"], "errors");
}

// What runs that died left is removed by the next run, and said, when the run's record names
// it: a file that only looks like one (a source named so) stays. Every backup name taken is
// told as that, and changes nothing.
TEST(TargetFolder, LeftoversAndTakenBackupNames) {
  TempDir dir;
  Write(dir.Path() / "Kolvex2.dat.kolvexconv-0a0b0c", "half a file");
  Write(dir.Path() / "Kolvex2.dat.kolvexconv-run",
        "kolvexconv run 1\ntemporary Kolvex2.dat.kolvexconv-0a0b0c\n");
  fs::copy_file(TestData("v1-sample.mdb"), dir.Path() / "Kolvex2.dat.kolvexconv-123abc");
  ChildResult run = RunChild(ConvertArgs(dir / "Kolvex2.dat.kolvexconv-123abc", dir.Path()));
  EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
  EXPECT_NE(
      run.output.find("Removed 1 unfinished file(s) of conversions that were stopped earlier: "
                      "Kolvex2.dat.kolvexconv-0a0b0c"),
      std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "Kolvex2.dat.kolvexconv-0a0b0c"));
  EXPECT_FALSE(fs::exists(dir / "Kolvex2.dat.kolvexconv-run"));
  EXPECT_EQ(ReadFile(dir / "Kolvex2.dat.kolvexconv-123abc"), ReadFile(TestData("v1-sample.mdb")));
  // A source named like a temporary file stays, run after run.
  run = RunChild(ConvertArgs(dir / "Kolvex2.dat.kolvexconv-123abc", dir.Path()));
  EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
  EXPECT_EQ(ReadFile(dir / "Kolvex2.dat.kolvexconv-123abc"), ReadFile(TestData("v1-sample.mdb")));

  for (int tildes = 0; tildes < 64; ++tildes)
    Write(dir.Path() / ("Kolvex2.dat.bak" + std::string(tildes, '~')), "taken");
  const Snapshot before = Snap(dir.Path());
  run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()));
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  EXPECT_NE(run.output.find("Every backup name for the existing 'Kolvex2.dat' is taken"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Snap(dir.Path()), before);
}

// Ctrl-C while the overwrite question waits on a terminal: nothing is made, the earlier file
// stays, and the report says the run was interrupted.
TEST(TargetFolder, AQuestionInterruptedStillReports) {
  TempDir dir;
  Write(dir.Path() / "Kolvex2.dat", "earlier");
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string terminalName = ptsname(terminal);
  const std::string output = dir / "output.txt";
  const std::string report = dir / "report.json";
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open(terminalName.c_str(), O_RDWR);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    const std::string program = ProgramPath();
    execl(program.c_str(), program.c_str(), "--lang", "en", "--report", report.c_str(),
          TestData("v1-sample.mdb").c_str(), dir.Path().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The question is asked on the terminal itself.
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  std::string asked;
  for (int waited = 0; waited < 3000 && asked.find("[y/N]") == std::string::npos; ++waited) {
    char buffer[256];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n > 0)
      asked.append(buffer, static_cast<std::size_t>(n));
    else
      usleep(10000);
  }
  ASSERT_NE(asked.find("Do you want to overwrite it?."), std::string::npos) << asked;
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(output);
  EXPECT_EQ(WEXITSTATUS(status), 130) << ReadFile(output);
  EXPECT_EQ(LoadJson(report)["outcome"], "interrupted");
  EXPECT_NE(
      ReadFile(output).find("The conversion was stopped before it ended.\nNothing was converted.\n"
                            "The earlier Kolvex2.dat was left as it was."),
      std::string::npos)
      << ReadFile(output);
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Kolvex2.dat", "output.txt", "report.json"}));
  EXPECT_EQ(ReadFile(dir / "Kolvex2.dat"), "earlier");
}
