// A target that cannot take the conversion: a full disk (a file-size limit on the run) and a
// read-only target folder; and a run that runs out of memory. The run says it failed, with its
// exit code, and never crashes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "ChildProcess.h"
#include "TargetTables.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

const char kRunFailed[] = "An error occurred while trying to convert the database.";

int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Rows 1..count of random text into t, in one statement.
std::string InsertRows(int count, int bytes) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) + ") INSERT INTO t SELECT hex(randomblob(" + std::to_string(bytes) +
         ")) FROM n;";
}

// A program that writes the database at path, then dies by SIGKILL where it stands.
void CrashedWriter(const std::string& path, const std::function<void(sqlite3*)>& write) {
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) write(db);
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

// The rows of t as the next program to open the file sees them: a connection that may write,
// so that a hot journal beside the file is rolled back first.
std::string CountRows(const std::string& path) {
  sqlite3* db = nullptr;
  std::string count;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(
        db, "select count(*) from t",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "NULL";
          return 0;
        },
        &count, nullptr);
  }
  sqlite3_close(db);
  return count;
}

}  // namespace

// An earlier Kolvex2.dat as crashed programs leave it: one in the middle of a transaction that
// spilled into the file (a hot journal), one in WAL mode whose committed rows are only in its
// -wal. Moved aside, the backup opens with every committed row and nothing uncommitted.
TEST(EarlierFile, IsMovedAsideWhole) {
  struct Case {
    std::string name;
    std::function<void(sqlite3*)> write;
    std::string leftBehind;  // the companion the crash leaves
  } cases[] = {
      {"hot journal",
       [](sqlite3* db) {
         Exec(db, "PRAGMA cache_size=2; CREATE TABLE t(x);" + InsertRows(1000, 100));
         Exec(db, "BEGIN; DELETE FROM t;" + InsertRows(3000, 300));
       },
       "-journal"},
      {"WAL",
       [](sqlite3* db) {
         Exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);");
         for (int i = 0; i < 4; ++i) Exec(db, InsertRows(250, 100));
       },
       "-wal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir / "Kolvex2.dat";
    CrashedWriter(target, c.write);
    ASSERT_GT(fs::file_size(target + c.leftBehind), 0u);

    const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()));
    EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
    EXPECT_EQ(CountRows(target + ".bak"), "1000");
    EXPECT_EQ(testing_support::QueryRows(target + ".bak", "pragma integrity_check"),
              (testing_support::Rows{{testing_support::Cell("ok")}}));
    // The new file has no companion of the earlier one beside it.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
      EXPECT_FALSE(fs::exists(target + suffix)) << suffix;
  }
}

// An earlier Kolvex2.dat that another program is writing is left alone: nothing is moved.
TEST(EarlierFile, InUseByAnotherProgramIsNotMoved) {
  TempDir dir;
  const std::string target = dir / "Kolvex2.dat";
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(target.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(Exec(other, "CREATE TABLE t(x);" + InsertRows(10, 10) + "BEGIN IMMEDIATE;" +
                            InsertRows(5, 10)),
            SQLITE_OK);

  const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()));
  EXPECT_TRUE(run.exited && run.exitCode == 2) << Describe(run);
  EXPECT_NE(run.output.find("Close the program that uses it and try again."), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(target + ".bak"));

  // The other program commits as if nothing happened.
  EXPECT_EQ(Exec(other, "COMMIT"), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(CountRows(target), "15");
}

// Limits from nothing at all to most of the finished file, a failed commit among them: each
// run fails (exit 3) with its cause, and the folder keeps the earlier file as it was and
// nothing else.
TEST(FullDisk, EveryLimitFailsTheRunCleanly) {
  TempDir reference;
  const ChildResult full = RunChild(ConvertArgs(TestData("v1-sample.mdb"), reference.Path()));
  ASSERT_TRUE(full.exited && full.exitCode == 0) << Describe(full);
  const rlim_t size = fs::file_size(reference.Path() / "Kolvex2.dat");

  for (const rlim_t limit :
       {rlim_t{0}, rlim_t{4096}, rlim_t{8192}, size / 4, size / 2, size * 9 / 10, size - 1}) {
    SCOPED_TRACE("file-size limit " + std::to_string(limit) + " of " + std::to_string(size));
    TempDir dir;
    std::ofstream(dir / "Kolvex2.dat") << "earlier";
    ChildOptions options;
    options.fileSizeLimit = limit;
    const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()), options);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.exitCode, 3) << Describe(run);
    // The cause, and that nothing was kept.
    EXPECT_NE(run.output.find("the disk is full"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("Nothing was converted.\nThe earlier Kolvex2.dat was left as it was."),
        std::string::npos)
        << run.output;
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
      names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"Kolvex2.dat"});
    EXPECT_EQ(testing_support::ReadFile(dir / "Kolvex2.dat"), "earlier");
  }
}

// Memory running out part way, under an address-space limit on the program (its reader sets
// its own): the run ends with exit 3 and says why, never by a signal. The source stays as it
// was, and the folder holds the earlier file as it was, or the new file with the earlier one
// under its backup name. Below some limit the program's libraries cannot even load and start,
// before the program runs: the limits tried begin just above the lowest one under which it
// answers --version, and rise until the conversion fits.
TEST(OutOfMemory, EveryLimitFailsTheRunCleanly) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
  constexpr rlim_t kStep = 128 * 1024;
  ChildOptions options;
  if (geteuid() == 0) options.user = kNobody;

  // The lowest limit under which the program starts at all, to half a step.
  rlim_t fails = 0;
  rlim_t answers = rlim_t{1} << 30;
  options.addressSpaceLimit = answers;
  const ChildResult probe = RunChild({"--version"}, options);
  if (!probe.exited || probe.exitCode != 0)
    GTEST_SKIP() << "the program cannot be run as another user here: " << Describe(probe);
  while (answers - fails > kStep / 2) {
    const rlim_t middle = fails + (answers - fails) / 2;
    options.addressSpaceLimit = middle;
    const ChildResult run = RunChild({"--version"}, options);
    if (run.exited && run.exitCode == 0)
      answers = middle;
    else
      fails = middle;
  }

  TempDir earlierRun;
  ASSERT_EQ(RunChild(ConvertArgs(TestData("v1-sample.mdb"), earlierRun.Path())).exitCode, 0);
  const std::string earlier = testing_support::ReadFile(earlierRun / "Kolvex2.dat");
  const std::string sourceBytes = testing_support::ReadFile(TestData("v1-sample.mdb"));
  bool ranOutInTheRun = false;
  bool converted = false;
  for (rlim_t limit = answers + kStep; !converted && limit < answers + 256 * kStep;
       limit += kStep) {
    SCOPED_TRACE("address-space limit " + std::to_string(limit));
    TempDir dir;
    const std::string source = dir / "Kolvex.dat";
    const std::string target = dir / "Kolvex2.dat";
    fs::copy_file(TestData("v1-sample.mdb"), source);
    std::ofstream(target, std::ios::binary) << earlier;
    // The user's own folder and files: only the program's care keeps them whole.
    if (options.user) {
      for (const std::string& path : {dir.Path().string(), source, target})
        ASSERT_EQ(chown(path.c_str(), *options.user, *options.user), 0);
    }

    options.addressSpaceLimit = limit;
    const ChildResult run = RunChild(ConvertArgs(source, dir.Path()), options);
    ASSERT_TRUE(run.exited && !run.timedOut) << Describe(run);
    EXPECT_EQ(testing_support::ReadFile(source), sourceBytes);
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
      names.insert(entry.path().filename().string());
    converted = run.exitCode == 0;
    if (run.exitCode == 0 || run.exitCode == 1) {
      // A letter whose body could not be read is counted, and the run goes on.
      if (run.exitCode == 1) {
        EXPECT_NE(run.output.find("Errors to report: "), std::string::npos) << run.output;
      }
      EXPECT_EQ(names, (std::set<std::string>{"Kolvex.dat", "Kolvex2.dat", "Kolvex2.dat.bak"}));
      EXPECT_EQ(testing_support::ReadFile(target + ".bak"), earlier);
      continue;
    }
    ASSERT_EQ(run.exitCode, 3) << Describe(run);
    EXPECT_NE(run.output.find("memory"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("Nothing was converted.\nThe earlier Kolvex2.dat was left as it was."),
        std::string::npos)
        << run.output;
    EXPECT_EQ(names, (std::set<std::string>{"Kolvex.dat", "Kolvex2.dat"}));
    EXPECT_EQ(testing_support::ReadFile(target), earlier) << "an earlier file was lost";
    ranOutInTheRun = true;
  }
  EXPECT_TRUE(ranOutInTheRun) << "no limit from " << answers + kStep
                              << " bytes on ran out of memory in the run";
  EXPECT_TRUE(converted) << "the conversion never fitted";
}

// Ctrl-C (sent to the whole process group, as a terminal sends it) or SIGTERM once the run
// writes: it stops, its new file is thrown away, the earlier file stays in place as it was and
// the message says so; the exit code is 128 + the signal's number.
TEST(Interrupted, StopsTheRunAndKeepsTheEarlierFile) {
  TempDir earlierRun;
  ASSERT_EQ(RunChild(ConvertArgs(TestData("v1-sample.mdb"), earlierRun.Path())).exitCode, 0);
  const std::string earlier = testing_support::ReadFile(earlierRun.Path() / "Kolvex2.dat");

  for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const fs::path target = dir.Path() / "Kolvex2.dat";
    fs::copy_file(earlierRun.Path() / "Kolvex2.dat", target);
    ChildOptions options;
    options.signal = signal;
    // The run's new file appears once the run writes.
    options.signalWhenExists = target.string() + ".kolvexconv-*";
    std::vector<std::string> args = ConvertArgs(KOLVEX_BENCH_FILE, dir.Path());
    args.insert(args.begin(), {"--report", (dir.Path() / "report.json").string()});
    const ChildResult run = RunChild(args, options);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.exitCode, exitCode) << Describe(run);
    EXPECT_FALSE(run.leftovers) << Describe(run);
    EXPECT_NE(
        run.output.find("The conversion was stopped before it ended.\nNothing was converted.\n"
                        "The earlier Kolvex2.dat was left as it was."),
        std::string::npos)
        << run.output;
    EXPECT_EQ(testing_support::ReadFile(target.string()), earlier);
    EXPECT_FALSE(fs::exists(target.string() + ".bak"));
    const nlohmann::json report = testing_support::LoadJson(dir.Path() / "report.json");
    EXPECT_EQ(report["outcome"], "interrupted");
    EXPECT_TRUE(report["backup"].is_null());
  }
}

// Permissions do not stop the superuser, so as root the run is made as the user nobody.
TEST(ReadOnlyTarget, GivesTheRunFailedMessageAndKeepsTheEarlierFile) {
  ChildOptions options;
  if (geteuid() == 0) options.user = kNobody;
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string source = dir / "Kolvex.dat";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  const fs::path folder = dir.Path() / "target";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);

  const ChildResult probe = RunChild({"--version"}, options);
  if (!probe.exited || probe.exitCode != 0)
    GTEST_SKIP() << "the program cannot be run as another user here: " << Describe(probe);
  if (access(folder.c_str(), W_OK) == 0 && !options.user)
    GTEST_SKIP() << "this user may write into read-only folders";

  // No earlier file: the new one cannot be created.
  ChildResult run = RunChild(ConvertArgs(source, folder), options);
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  EXPECT_NE(run.output.find(kRunFailed), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("permission"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_empty(folder));

  // An earlier file cannot be moved aside: nothing is converted, and it stays as it was.
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(folder / "Kolvex2.dat") << "earlier";
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
  run = RunChild(ConvertArgs(source, folder), options);
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  std::ifstream earlier(folder / "Kolvex2.dat");
  std::string text;
  std::getline(earlier, text);
  EXPECT_EQ(text, "earlier");
  EXPECT_FALSE(fs::exists(folder / "Kolvex2.dat.bak"));
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);  // so it can be removed
}

// Under an address-space limit that leaves no room for a second malloc arena, the run still
// takes its usual second or two (here at most 10 s), not the 20 s and more it takes when glibc
// maps memory for each allocation: it converts, or says that memory ran out.
TEST(OutOfMemory, AnyLimitEndsWithinSeconds) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
  for (const rlim_t megabytes : {80, 120, 160, 200, 300}) {
    SCOPED_TRACE("address-space limit " + std::to_string(megabytes) + " MB");
    TempDir dir;
    ChildOptions options;
    options.addressSpaceLimit = megabytes << 20;
    options.timeLimit = std::chrono::seconds(10);
    const ChildResult run = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, dir.Path()), options);
    ASSERT_TRUE(run.exited && !run.timedOut) << Describe(run);
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3) << Describe(run);
    if (run.exitCode == 3) {
      EXPECT_NE(run.output.find("memory"), std::string::npos) << run.output;
    }
  }
}
