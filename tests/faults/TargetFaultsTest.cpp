// A target that cannot take the conversion: a full disk (a file-size limit on the run) and a
// read-only target folder. The run says it failed, with its exit code, and never crashes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "TargetTables.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

const char kRunFailed[] = "An error occurred while trying to convert the database.";

std::vector<std::string> RunArgs(const std::string& source, const fs::path& folder) {
  return {"--lang", "en", "--yes", "--quiet", source, folder.string()};
}

}  // namespace

// Limits from nothing at all to most of the finished file: each run reports a failure (exit 3,
// or 1 with the commit's code in the errors message) and leaves no rows behind.
TEST(FullDisk, EveryLimitFailsTheRunCleanly) {
  TempDir reference;
  const ChildResult full = RunChild(RunArgs(TestData("v1-sample.mdb"), reference.Path()));
  ASSERT_TRUE(full.exited && full.exitCode == 0) << Describe(full);
  const auto size = static_cast<rlim_t>(fs::file_size(reference.Path() / "Kolvex2.dat"));

  for (const rlim_t limit : {rlim_t{0}, rlim_t{4096}, rlim_t{8192}, size / 4, size / 2, size * 9 / 10}) {
    SCOPED_TRACE("file-size limit " + std::to_string(limit) + " of " + std::to_string(size));
    TempDir dir;
    ChildOptions options;
    options.fileSizeLimit = limit;
    const ChildResult run = RunChild(RunArgs(TestData("v1-sample.mdb"), dir.Path()), options);
    ASSERT_TRUE(run.exited) << Describe(run);
    EXPECT_TRUE(run.exitCode == 3 || run.exitCode == 1) << Describe(run);
    if (run.exitCode == 3) {
      EXPECT_NE(run.output.find(kRunFailed), std::string::npos) << run.output;
      // The cause, and that nothing was kept.
      EXPECT_NE(run.output.find("the disk is full"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("Nothing was converted."), std::string::npos) << run.output;
    }
    if (run.exitCode == 1) EXPECT_NE(run.output.find("Errors to report: "), std::string::npos);

    const fs::path target = dir.Path() / "Kolvex2.dat";
    if (!fs::exists(target)) continue;
    const std::optional<TargetTables> left = ReadTargetTables(target.string());
    if (left) EXPECT_TRUE(AllEmpty(*left)) << "rows of a failed run were kept";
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
  ChildResult run = RunChild(RunArgs(source, folder), options);
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  EXPECT_NE(run.output.find(kRunFailed), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("permission"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_empty(folder));

  // An earlier file cannot be moved aside: nothing is converted, and it stays as it was.
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(folder / "Kolvex2.dat") << "earlier";
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
  run = RunChild(RunArgs(source, folder), options);
  EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
  std::ifstream earlier(folder / "Kolvex2.dat");
  std::string text;
  std::getline(earlier, text);
  EXPECT_EQ(text, "earlier");
  EXPECT_FALSE(fs::exists(folder / "Kolvex2.dat.bak"));
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);  // so it can be removed
}
