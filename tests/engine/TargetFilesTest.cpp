// The names a run takes in its target folder, outputs that would replace one of them, and the
// swap that puts the new file in place: stopped after any of its steps, every file is whole
// under one of its names, and Kolvex2.dat names the earlier file or the new one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "TestSupport.h"
#include "engine/TargetFiles.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::U;

namespace {

// Every regular file of the folder by name, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(TargetFiles, RunFileNames) {
  const std::pair<const char*, bool> cases[] = {
      {"Kolvex2.dat", true},
      {"Kolvex2.dat-wal", true},
      {"Kolvex2.dat-journal", true},
      {"Kolvex2.dat-shm", true},
      {"Kolvex2.dat.bak", true},
      {"Kolvex2.dat.bak-wal", true},
      {"Kolvex2.dat.bak~~~", true},
      {"Kolvex2.dat.bak~~-journal", true},
      {"Kolvex2.dat.kolvexconv-0a1b2c", true},
      {"Kolvex2.dat.kolvexconv-run", true},
      {"Kolvex2.dat.kolvexconv-swap", true},
      {"Kolvex2.dat.bak.old", false},
      {"Kolvex2.dat-wal2", false},
      {"Kolvex2.dat.kolvexconv-xyz", false},
      {"kolvex2.dat", false},
      {"report.json", false},
      {"Kolvex2.datx", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(IsRunFileName(name), expected) << name;
  EXPECT_TRUE(IsRunFileName("Kolvex2.dat.bak" + std::string(63, '~')));
  EXPECT_FALSE(IsRunFileName("Kolvex2.dat.bak" + std::string(64, '~')));
}

// An output is compared with the run's files by where its write lands, whatever path names it.
TEST(TargetFiles, OutputsThatWouldReplaceARunFile) {
  TempDir dir;
  const fs::path target = dir.Path() / "target";
  fs::create_directory(target);
  const std::string source = dir / "Kolvex.dat";
  Write(source, "old");
  Write(target / "Kolvex2.dat", "earlier");
  Write(target / "Kolvex2.dat.bak", "older");
  fs::create_symlink(target / "Kolvex2.dat.bak", dir / "link-to-backup");
  fs::create_symlink(target / "Kolvex2.dat.bak~", dir / "dangling-link");
  fs::create_symlink(target, dir / "link-to-target");
  fs::create_hard_link(source, dir / "hard-link-to-source");
  const std::optional<std::string> folder = target.string();
  const std::pair<std::string, bool> cases[] = {
      {source, true},
      {dir / "hard-link-to-source", true},
      {dir / "link-to-target/Kolvex2.dat", true},
      {dir / "link-to-target/Kolvex2.dat.bak-wal", true},
      {(target / "Kolvex2.dat.bak~").string(), true},
      {dir / "link-to-backup", true},
      {dir / "dangling-link", false},  // the write replaces the link itself
      {(target / "report.json").string(), false},
      {dir / "report.json", false},
      {dir / "missing/Kolvex2.dat", false},
  };
  for (const auto& [output, expected] : cases)
    EXPECT_EQ(OutputNamesARunFile(output, source, folder), expected) << output;
  // A dump has no target folder: only its source counts.
  EXPECT_FALSE(OutputNamesARunFile((target / "Kolvex2.dat").string(), source, std::nullopt));
}

// Stopped (SIGKILL) after each step of the swap, in a folder whose earlier file has a WAL and
// a stale backup journal, on a file system that exchanges names and on one that cannot (as
// the record tells the next run): Kolvex2.dat names the earlier file or the new one, each file
// is whole under a name, no earlier file ever meets the new one's name, and the next run's
// recovery ends it complete.
TEST(TargetFiles, SwapStoppedAfterAnyStepLosesNothing) {
  for (int stopAfter = 1;; ++stopAfter) {
    SCOPED_TRACE("stopped after step " + std::to_string(stopAfter));
    TempDir dir;
    const fs::path folderPath = dir.Path();
    Write(folderPath / "Kolvex2.dat", "earlier");
    Write(folderPath / "Kolvex2.dat-wal", "earlier's wal");
    Write(folderPath / "Kolvex2.dat.bak-journal", "a stale journal");
    const std::string temporary = std::string(kTemporaryPrefix) + "00abcd";
    Write(folderPath / temporary, "new");

    const pid_t pid = fork();
    if (pid == 0) {
      TargetFolder folder(U(folderPath.string()));
      int steps = 0;
      const SwapResult swap =
          SwapIntoPlace(folder, temporary, *folder.EntryIdentity(temporary), [&] {
            if (++steps == stopAfter) raise(SIGKILL);
          });
      _exit(swap.kind == SwapResult::Kind::kDone ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, std::string> files = Contents(folderPath);
    EXPECT_EQ(files.at("Kolvex2.dat.bak-journal"), "a stale journal");
    const std::string now = files.at("Kolvex2.dat");
    EXPECT_TRUE(now == "earlier" || now == "new") << now;
    std::map<std::string, int> seen;
    for (const auto& [name, bytes] : files) ++seen[bytes];
    for (const char* bytes : {"earlier", "new", "earlier's wal"})
      EXPECT_EQ(seen[bytes], 1) << bytes;
    if (now == "new") {
      EXPECT_FALSE(files.contains("Kolvex2.dat-wal"));
    }

    TargetFolder folder(U(folderPath.string()));
    const Recovery recovery = RecoverFolder(folder);
    EXPECT_FALSE(recovery.failed);
    files = Contents(folderPath);
    const std::map<std::string, std::string> complete = {
        {"Kolvex2.dat", "new"},
        {"Kolvex2.dat.bak~", "earlier"},
        {"Kolvex2.dat.bak~-wal", "earlier's wal"},
        {"Kolvex2.dat.bak-journal", "a stale journal"}};
    EXPECT_EQ(files, complete);
    if (WIFEXITED(status)) {
      // The swap ran to its end before this step: done, with nothing left to recover.
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(recovery.swap, Recovery::Swap::kNone);
      break;
    }
    EXPECT_EQ(recovery.swap, Recovery::Swap::kFinished);
    ASSERT_LT(stopAfter, 20) << "the swap never ended";
  }
}

// A failed step puts back what was moved: every name as it was.
TEST(TargetFiles, AFailedSwapPutsEverythingBack) {
  TempDir dir;
  Write(dir.Path() / "Kolvex2.dat", "earlier");
  Write(dir.Path() / "Kolvex2.dat-journal", "earlier's journal");
  const std::string temporary = std::string(kTemporaryPrefix) + "00abcd";
  Write(dir.Path() / temporary, "new");
  const std::map<std::string, std::string> before = Contents(dir.Path());
  TargetFolder folder(U(dir.Path().string()));
  // The new file replaced by another: it is not put in place.
  const FileIdentity other{0, 1};
  EXPECT_EQ(SwapIntoPlace(folder, temporary, other).kind, SwapResult::Kind::kNewFileGone);
  EXPECT_EQ(Contents(dir.Path()), before);
  // Every backup name taken.
  for (int tildes = 0; tildes < kMaxBackupTries; ++tildes)
    Write(dir.Path() / ("Kolvex2.dat.bak" + std::string(tildes, '~') + "-shm"), "taken");
  const std::map<std::string, std::string> taken = Contents(dir.Path());
  EXPECT_EQ(SwapIntoPlace(folder, temporary, *folder.EntryIdentity(temporary)).kind,
            SwapResult::Kind::kBackupNamesTaken);
  EXPECT_EQ(Contents(dir.Path()), taken);
}
