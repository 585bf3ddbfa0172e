// The run killed (SIGKILL) at moments spread over its length: the new file is absent, holds
// empty tables, or is complete, never part of the rows; the earlier Kolvex2.dat keeps its
// bytes, in place or under its backup name; the reader process ends with the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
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

const std::string kEarlierFile = "an earlier Kolvex2.dat, to be kept byte for byte";

std::vector<std::string> RunArgs(const TempDir& dir) {
  return {"--lang", "en", "--yes", "--quiet", TestData("v1-sample.mdb"), dir.Path().string()};
}

}  // namespace

TEST(Kill, AtAnyMomentLeavesNoHalfConversionAndKeepsTheEarlierFile) {
  // The complete conversion, and how long it takes at least (the machine may be busy).
  TempDir reference;
  double runSeconds = 1e9;
  for (int run = 0; run < 3; ++run) {
    std::filesystem::remove(reference / "Kolvex2.dat");
    const ChildResult full = RunChild(RunArgs(reference));
    ASSERT_TRUE(full.exited && full.exitCode == 0) << Describe(full);
    runSeconds = std::min(runSeconds, full.seconds);
  }
  const std::optional<TargetTables> complete = ReadTargetTables(reference / "Kolvex2.dat");
  ASSERT_TRUE(complete && !AllEmpty(*complete));

  constexpr int kTrials = 16;
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> within(0.0, 1.0);
  int killedBeforeTheEnd = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    // Moments spread evenly over the run and a little past it, each drawn within its slot.
    const double at = runSeconds * 1.1 * (trial + within(random)) / kTrials;
    SCOPED_TRACE("killed after " + std::to_string(at) + " s");
    TempDir dir;
    std::ofstream(dir / "Kolvex2.dat", std::ios::binary) << kEarlierFile;

    ChildOptions options;
    options.killAfter = std::chrono::milliseconds(static_cast<long>(at * 1000));
    const ChildResult run = RunChild(RunArgs(dir), options);
    EXPECT_FALSE(run.timedOut) << Describe(run);
    EXPECT_FALSE(run.leftovers) << "the reader outlived the killed program";
    if (run.signal == SIGKILL) ++killedBeforeTheEnd;
    else EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);

    const fs::path target = dir.Path() / "Kolvex2.dat";
    const fs::path backup = dir.Path() / "Kolvex2.dat.bak";
    if (!fs::exists(backup)) {
      // Killed before the earlier file was moved: it is still in place, untouched.
      EXPECT_EQ(ReadFile(target), kEarlierFile);
      continue;
    }
    EXPECT_EQ(ReadFile(backup), kEarlierFile);
    if (!fs::exists(target)) continue;
    const std::optional<TargetTables> left = ReadTargetTables(target.string());
    ASSERT_TRUE(left) << "the new file cannot be read";
    if (!AllEmpty(*left)) EXPECT_EQ(*left, *complete) << "part of the rows were committed";
  }
  // The moments fell within the run, not only after it.
  EXPECT_GE(killedBeforeTheEnd, kTrials / 2);
}
