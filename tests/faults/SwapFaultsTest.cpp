// The earlier database as the swap meets it: held with SQLite's own lock while the run
// converts, made one file before it moves, and kept whole whatever stops or fails at any system
// call of the swap; the next run finishes or undoes what a stopped one left. The real
// program, as the user nobody when this is root, in scratch folders.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "ChildProcess.h"
#include "TargetTables.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

constexpr char kStrace[] = "/usr/bin/strace";

int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Rows from..to of t, each a 300-digit number, in one statement.
std::string InsertRows(int from, int to) {
  return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
         " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(to) +
         ") INSERT INTO t SELECT printf('%0300d', i) FROM n;";
}

// A program that writes the database at path, then dies by SIGKILL where it stands.
void CrashedWriter(const std::string& path, const std::string& sql) {
  const pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) Exec(db, sql);
    kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

enum class Earlier { kPlain, kWal, kHotJournal, kBackupTaken };

const char* NameOf(Earlier earlier) {
  switch (earlier) {
    case Earlier::kPlain: return "plain";
    case Earlier::kWal: return "WAL with committed rows in its -wal";
    case Earlier::kHotJournal: return "a crashed writer's hot journal";
    case Earlier::kBackupTaken: return "with .bak taken";
  }
  return "";
}

// An earlier Kolvex2.dat in folder, as the case has it.
void MakeEarlier(const fs::path& folder, Earlier earlier) {
  const std::string target = (folder / "Kolvex2.dat").string();
  switch (earlier) {
    case Earlier::kWal:
      CrashedWriter(target,
                    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE "
                    "t(x);" +
                        InsertRows(1, 40));
      return;
    case Earlier::kHotJournal:
      CrashedWriter(target, "PRAGMA cache_size=2; CREATE TABLE t(x);" + InsertRows(1, 200) +
                                "BEGIN; DELETE FROM t;" + InsertRows(1, 600));
      return;
    case Earlier::kBackupTaken:
      std::ofstream(folder / "Kolvex2.dat.bak") << "an older backup";
      [[fallthrough]];
    case Earlier::kPlain: {
      sqlite3* db = nullptr;
      sqlite3_open(target.c_str(), &db);
      Exec(db, "CREATE TABLE t(x);" + InsertRows(1, 50));
      sqlite3_close(db);
    }
  }
}

// The rows of t as the next program to open the file sees them, counted and summed; read from
// a copy of the file and its companions, so that the folder itself stays as it is.
std::string Content(const fs::path& file) {
  TempDir look;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const fs::path from = file.string() + suffix;
    if (fs::is_regular_file(fs::symlink_status(from)))
      fs::copy_file(from, look.Path() / (std::string("db") + suffix));
  }
  sqlite3* db = nullptr;
  std::string content = "unreadable";
  if (sqlite3_open((look / "db").c_str(), &db) == SQLITE_OK)
    sqlite3_exec(
        db, "SELECT count(*) || ':' || sum(CAST(x AS INTEGER)) FROM t",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "NULL";
          return 0;
        },
        &content, nullptr);
  sqlite3_close(db);
  return content;
}

// As nobody when this is root; the folder and everything in it given to that user.
ChildOptions AsNobody(const fs::path& folder) {
  ChildOptions options;
  if (geteuid() != 0) return options;
  options.user = kNobody;
  chown(folder.c_str(), kNobody, kNobody);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    lchown(entry.path().c_str(), kNobody, kNobody);
  return options;
}

bool IsBackupName(const std::string& name) {
  return name.starts_with("Kolvex2.dat.bak") &&
         name.find_first_not_of('~', sizeof("Kolvex2.dat.bak") - 1) == std::string::npos;
}

// The complete new file of v1-sample.mdb, made once.
const TargetTables& Complete() {
  static const TargetTables complete = [] {
    TempDir dir;
    const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()));
    EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
    return ReadTargetTables(dir / "Kolvex2.dat").value_or(TargetTables{});
  }();
  return complete;
}

// The folder after a second run: the complete new file, the earlier database under exactly one
// backup name, an older backup as it was, no second name of any file, and nothing else.
void ExpectSettled(const fs::path& folder, const std::string& earlier, bool olderBackup) {
  EXPECT_EQ(ReadTargetTables(folder / "Kolvex2.dat"), Complete()) << "not the complete new file";
  int earlierCopies = 0;
  for (const std::string& name : Names(folder)) {
    const fs::path path = folder / name;
    EXPECT_EQ(fs::hard_link_count(path), 1u) << name;
    if (name == "Kolvex2.dat") continue;
    // An index SQLite could not remove goes with its database; it holds no rows.
    if (name.ends_with("-shm") && IsBackupName(name.substr(0, name.size() - 4))) continue;
    EXPECT_TRUE(IsBackupName(name)) << "stray " << name;
    if (olderBackup && name == "Kolvex2.dat.bak") {
      EXPECT_EQ(ReadFile(path.string()), "an older backup");
      continue;
    }
    if (Content(path) == earlier) ++earlierCopies;
  }
  EXPECT_EQ(earlierCopies, 1) << "the earlier database is not under one backup name";
}

struct Sweep {
  Earlier earlier;
  bool exchange;  // the file system exchanges names in one step
};

std::string SweepName(const testing::TestParamInfo<Sweep>& info) {
  static const char* names[] = {"Plain", "Wal", "HotJournal", "BackupTaken"};
  return std::string(names[static_cast<int>(info.param.earlier)]) +
         (info.param.exchange ? "Exchanging" : "WithoutExchange");
}

class SwapSweep : public testing::TestWithParam<Sweep> {};

// The calls of the run that create, rename, link, unlink or sync a name of the target folder
// or of the earlier database's family, counted by strace; then, for every one of them and
// every n, the run killed at its n-th call, and separately that call failing with EIO. After
// each: Kolvex2.dat is the earlier database whole or the complete new file, no file has a
// second name, an EIO is a success only with the complete new file in place, and a second run
// converts and leaves nothing stray. Without an exchange (as on FAT or FUSE), the record of
// the swap carries it.
TEST_P(SwapSweep, AStopOrAFailureAtAnyCallKeepsThePromise) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const Sweep sweep = GetParam();
  SCOPED_TRACE(std::string(NameOf(sweep.earlier)) + (sweep.exchange ? "" : ", no exchange"));
  ASSERT_FALSE(Complete().empty());
  const std::string source = TestData("v1-sample.mdb");
  const auto fresh = [&](const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    MakeEarlier(folder, sweep.earlier);
  };
  const auto tracer = [&](const fs::path& folder, const fs::path& log) {
    std::vector<std::string> wrapper = {kStrace,      "-f", "-qq",          "-o",
                                        log.string(), "-P", folder.string()};
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      wrapper.insert(wrapper.end(), {"-P", (folder / "Kolvex2.dat").string() + suffix});
    wrapper.insert(wrapper.end(),
                   {"-e",
                    "trace=openat,renameat2,renameat,rename,linkat,link,unlinkat,unlink,"
                    "fsync,fdatasync"});
    if (!sweep.exchange) wrapper.insert(wrapper.end(), {"-e", "inject=renameat2:error=EINVAL"});
    return wrapper;
  };

  // LeakSanitizer cannot run under a tracer; the sanitized suite leaves it to the runs without.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string untraced =
      "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  TempDir scratch;
  fs::permissions(scratch.Path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path folder = scratch.Path() / "target";
  const fs::path logs = scratch.Path() / "logs";
  const fs::path log = logs / "strace.txt";
  fs::create_directory(logs);
  AsNobody(logs);
  fresh(folder);
  const std::string earlier = Content(folder / "Kolvex2.dat");
  ASSERT_NE(earlier, "unreadable");

  // How many calls of each the run makes.
  ChildOptions options = AsNobody(folder);
  options.wrapper = tracer(folder, log);
  options.wrapper.insert(options.wrapper.begin() + 1, "-c");
  options.environment = {untraced};
  const ChildResult counted = RunChild(ConvertArgs(source, folder), options);
  ASSERT_TRUE(counted.exited && counted.exitCode == 0) << Describe(counted);
  std::map<std::string, int> calls;
  std::istringstream table(ReadFile(log.string()));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() >= 5 && words.back() != "total" &&
        words[3].find_first_not_of("0123456789") == std::string::npos)
      calls[words.back()] = std::stoi(words[3]);
  }
  if (!sweep.exchange) calls.erase("renameat2");  // every one of them fails already
  ASSERT_FALSE(calls.empty()) << ReadFile(log.string());

  int runs = 0;
  for (const auto& [call, count] : calls) {
    for (int n = 1; n <= count; ++n) {
      for (const bool kill : {true, false}) {
        SCOPED_TRACE(call + " call " + std::to_string(n) + (kill ? " killed" : " EIO"));
        fresh(folder);
        options = AsNobody(folder);
        options.wrapper = tracer(folder, log);
        options.environment = {untraced};
        options.wrapper.insert(options.wrapper.end(),
                               {"-e", "inject=" + call + (kill ? ":signal=KILL" : ":error=EIO") +
                                          ":when=" + std::to_string(n)});
        const ChildResult run = RunChild(ConvertArgs(source, folder), options);
        ++runs;
        ASSERT_FALSE(run.timedOut) << Describe(run);
        EXPECT_FALSE(run.leftovers) << Describe(run);
        // Without an exchange there is one instant between the two renames with no
        // Kolvex2.dat; the record written before tells the next run to finish it.
        const bool present = fs::exists(fs::symlink_status(folder / "Kolvex2.dat"));
        ASSERT_TRUE(present ||
                    (!sweep.exchange && kill && fs::exists(folder / "Kolvex2.dat.kolvexconv-swap")))
            << "no Kolvex2.dat: " << Describe(run);
        const bool isNew = present && ReadTargetTables(folder / "Kolvex2.dat") == Complete();
        EXPECT_TRUE(!present || isNew || Content(folder / "Kolvex2.dat") == earlier)
            << "Kolvex2.dat is neither whole: " << Describe(run);
        for (const std::string& name : Names(folder))
          EXPECT_EQ(fs::hard_link_count(folder / name), 1u) << name;
        if (!kill) {
          ASSERT_TRUE(run.exited) << Describe(run);
          if (run.exitCode == 0 || run.exitCode == 1) {
            EXPECT_TRUE(isNew) << "success without the new file: " << Describe(run);
          } else {
            // Refused (the folder could not be opened or held) or failed.
            EXPECT_TRUE(run.exitCode == 2 || run.exitCode == 3) << Describe(run);
            EXPECT_FALSE(isNew) << Describe(run);
          }
        }
        const bool stoppedInTheSwap = fs::exists(folder / "Kolvex2.dat.kolvexconv-swap");
        options.wrapper.clear();
        options.environment.clear();
        const ChildResult again = RunChild(ConvertArgs(source, folder), options);
        EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
        if (stoppedInTheSwap) {
          EXPECT_NE(again.output.find("stopped while putting its new file in place was"),
                    std::string::npos)
              << again.output;
        }
        ExpectSettled(folder, earlier, sweep.earlier == Earlier::kBackupTaken);
        if (HasFailure()) return;  // one case told is enough to see
      }
    }
  }
  EXPECT_GT(runs, 0);
}

// A pipe, socket or device at any name of the earlier file's family is never opened: the run is
// refused at once with the cause, however the folder got it, and nothing changes.
TEST(EarlierFamily, APipeAtAnyOfItsNamesIsRefusedAtOnce) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    SCOPED_TRACE(std::string("Kolvex2.dat") + suffix);
    TempDir dir;
    if (*suffix != '\0') MakeEarlier(dir.Path(), Earlier::kPlain);
    const fs::path pipe = dir.Path() / (std::string("Kolvex2.dat") + suffix);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::set<std::string> before = Names(dir.Path());
    ChildOptions options = AsNobody(dir.Path());
    options.timeLimit = std::chrono::seconds(20);
    const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()), options);
    ASSERT_FALSE(run.timedOut) << Describe(run);
    EXPECT_TRUE(run.exited && run.exitCode == 2) << Describe(run);
    EXPECT_NE(run.output.find("is not a file (it is a pipe, a socket or a device)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Names(dir.Path()), before);
    EXPECT_TRUE(fs::is_fifo(pipe));
  }
}

// In a folder every user may write into (sticky, as /tmp), a companion planted by another user
// would be read by SQLite with the new file, and cannot be moved away: the run stops before
// anything is made, says why, and both files stay as they were.
TEST(EarlierFamily, ACompanionOfAnotherUserStopsTheRun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second user";
  TempDir dir;
  const fs::path shared = dir.Path() / "shared";
  fs::create_directory(shared);
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  MakeEarlier(shared, Earlier::kPlain);
  ASSERT_EQ(chown((shared / "Kolvex2.dat").c_str(), kNobody, kNobody), 0);
  std::ofstream(shared / "Kolvex2.dat-wal") << "planted by another user";
  const std::string earlier = Content(shared / "Kolvex2.dat");
  ChildOptions options;
  options.user = kNobody;
  const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), shared), options);
  EXPECT_TRUE(run.exited && run.exitCode == 2) << Describe(run);
  EXPECT_NE(run.output.find("'Kolvex2.dat-wal' beside 'Kolvex2.dat' belongs to another user"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Names(shared), (std::set<std::string>{"Kolvex2.dat", "Kolvex2.dat-wal"}));
  EXPECT_EQ(ReadFile((shared / "Kolvex2.dat-wal").string()), "planted by another user");
  fs::remove(shared / "Kolvex2.dat-wal");
  EXPECT_EQ(Content(shared / "Kolvex2.dat"), earlier);
}

// A SQLite client that opens the earlier database while the run converts, in WAL mode and with
// a rollback journal, can neither read nor write it until the swap is done: it waits and is
// refused. The backup holds exactly what the earlier database held at the answer. A client
// that holds it open in WAL mode before the run starts is told as a program using it.
TEST(EarlierFile, AWriterDuringTheRunWaitsOrIsRefused) {
  for (const bool wal : {true, false}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    TempDir dir;
    MakeEarlier(dir.Path(), Earlier::kPlain);
    const std::string target = dir / "Kolvex2.dat";
    if (wal) {
      sqlite3* db = nullptr;
      sqlite3_open(target.c_str(), &db);
      Exec(db, "PRAGMA journal_mode=WAL");
      sqlite3_close(db);
    }
    const std::string earlier = Content(target);
    ChildOptions options = AsNobody(dir.Path());
    int wrote = -1;
    int read = -1;
    options.signalWhenExists = target + ".kolvexconv-*";
    options.whenExists = [&] {
      sqlite3* writer = nullptr;
      sqlite3_open(target.c_str(), &writer);
      // Short waits, so that both are made while the run still holds the file.
      sqlite3_busy_timeout(writer, 50);
      wrote = Exec(writer, "INSERT INTO t VALUES('written during the run')");
      read = Exec(writer, "SELECT count(*) FROM t");
      sqlite3_close(writer);
    };
    const ChildResult run = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, dir.Path()), options);
    EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);
    EXPECT_EQ(wrote, SQLITE_BUSY);
    EXPECT_EQ(read, SQLITE_BUSY);
    EXPECT_EQ(Content(dir / "Kolvex2.dat.bak"), earlier);
    EXPECT_TRUE(ReadTargetTables(target).has_value());
  }

  TempDir dir;
  MakeEarlier(dir.Path(), Earlier::kPlain);
  const std::string target = dir / "Kolvex2.dat";
  sqlite3* idle = nullptr;
  ASSERT_EQ(sqlite3_open(target.c_str(), &idle), SQLITE_OK);
  ASSERT_EQ(Exec(idle, "PRAGMA journal_mode=WAL; SELECT count(*) FROM t;"), SQLITE_OK);
  const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), dir.Path()));
  EXPECT_TRUE(run.exited && run.exitCode == 2) << Describe(run);
  EXPECT_NE(run.output.find("is in use by another program"), std::string::npos) << run.output;
  EXPECT_EQ(Exec(idle, "INSERT INTO t VALUES('after the refusal')"), SQLITE_OK);
  sqlite3_close(idle);
  EXPECT_FALSE(fs::exists(dir / "Kolvex2.dat.bak"));
}

// Another copy of the program (an installed one, at another path) converting into the folder
// is told as another conversion in progress, not as some program holding a lock.
TEST(TargetFolderHeld, AnotherCopyOfTheProgramIsAnotherConversion) {
  TempDir dir;
  const fs::path installed = dir.Path() / "installed";
  fs::create_directory(installed);
  const fs::path program = fs::path(ProgramPath());
  for (const char* name : {"kolvexconv", "kolvexconv-reader"})
    fs::copy_file(program.parent_path() / name, installed / name);
  const fs::path folder = dir.Path() / "target";
  fs::create_directory(folder);
  ChildOptions options;
  options.program = (installed / "kolvexconv").string();
  options.signalWhenExists = (folder / "Kolvex2.dat.kolvexconv-*").string();
  ChildResult second;
  options.whenExists = [&] { second = RunChild(ConvertArgs(TestData("v1-sample.mdb"), folder)); };
  const ChildResult first = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, folder), options);
  EXPECT_TRUE(first.exited && first.exitCode == 0) << Describe(first);
  EXPECT_TRUE(second.exited && second.exitCode == 2) << Describe(second);
  EXPECT_NE(second.output.find("Another conversion into this target folder is in progress."),
            std::string::npos)
      << second.output;
}

// A file system that cannot rename the new file at all (every rename refused with EPERM): the
// run fails, and the complete new file is kept under the name the outcome gives.
TEST(TargetFolderHeld, ANewFileThatCannotBeRenamedIsKeptUnderItsName) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
  const fs::path folder = dir.Path() / "target";
  fs::create_directory(folder);
  ChildOptions options = AsNobody(folder);
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment = {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                         ":detect_leaks=0"};
  options.wrapper = {kStrace,
                     "-f",
                     "-qq",
                     "-o",
                     (folder / "strace.txt").string(),
                     "-P",
                     folder.string(),
                     "-e",
                     "inject=renameat2,renameat:error=EPERM"};
  const ChildResult run = RunChild(ConvertArgs(TestData("v1-sample.mdb"), folder), options);
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  const std::string kept =
      "The new file was kept as '" + folder.string() + "/Kolvex2.dat.kolvexconv-";
  const std::size_t at = run.output.find(kept);
  ASSERT_NE(at, std::string::npos) << run.output;
  const std::string name = run.output.substr(at + kept.size() - 23, 29);
  EXPECT_EQ(ReadTargetTables(folder / name), Complete()) << name;
  EXPECT_EQ(Names(folder), (std::set<std::string>{name, "strace.txt"}));
}

INSTANTIATE_TEST_SUITE_P(EarlierDatabases, SwapSweep,
                         testing::Values(Sweep{Earlier::kPlain, true}, Sweep{Earlier::kWal, true},
                                         Sweep{Earlier::kHotJournal, true},
                                         Sweep{Earlier::kBackupTaken, true},
                                         Sweep{Earlier::kPlain, false}, Sweep{Earlier::kWal, false},
                                         Sweep{Earlier::kHotJournal, false},
                                         Sweep{Earlier::kBackupTaken, false}),
                         SweepName);

}  // namespace
