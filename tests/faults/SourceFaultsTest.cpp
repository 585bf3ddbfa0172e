// A source file the user may not read: the run says so, in both languages, and does not call
// it something that is not an Access database.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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
    const ChildResult run = RunChild({"--lang", lang, "--yes", "--quiet", source, folder.string()}, options);
    EXPECT_TRUE(run.exited && run.exitCode == 3) << Describe(run);
    EXPECT_NE(run.output.find("you do not have permission to read it"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("אין לך הרשאה לקרוא אותו"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not an Access database"), std::string::npos) << run.output;
  }
}
