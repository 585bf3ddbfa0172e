// The run killed (SIGKILL) at moments spread over a conversion of the benchmark file into a
// folder holding an earlier database: the folder holds the earlier Kolvex2.dat byte for byte
// (and at most the run's temporary file), or the complete new file with the earlier one under
// its backup name; the reader process ends with the program, and a second run succeeds and
// leaves no temporary file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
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

bool IsTemporary(const std::string& name) { return name.starts_with("Kolvex2.dat.kolvexconv-"); }

}  // namespace

TEST(Kill, AtAnyMomentLeavesTheEarlierFileOrTheCompleteNewOne) {
  // The complete conversion, and how long it takes at least (the machine may be busy); its
  // file is the earlier database of every trial.
  TempDir reference;
  double runSeconds = 1e9;
  for (int run = 0; run < 3; ++run) {
    fs::remove(reference / "Kolvex2.dat");
    const ChildResult full = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, reference.Path()));
    ASSERT_TRUE(full.exited && full.exitCode == 0) << Describe(full);
    runSeconds = std::min(runSeconds, full.seconds);
  }
  const std::optional<TargetTables> complete = ReadTargetTables(reference / "Kolvex2.dat");
  ASSERT_TRUE(complete && !AllEmpty(*complete));
  TempDir earlierRun;
  ASSERT_EQ(
      RunChild({"--lang", "en", "--quiet", TestData("v1-sample.mdb"), earlierRun.Path().string()})
          .exitCode,
      0);
  const std::string earlier = ReadFile(earlierRun / "Kolvex2.dat");

  constexpr int kTrials = 30;
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> within(0.0, 1.0);
  int killedBeforeTheEnd = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    // Moments spread evenly over the run and a little past it, each drawn within its slot.
    const double at = runSeconds * 1.1 * (trial + within(random)) / kTrials;
    SCOPED_TRACE("killed after " + std::to_string(at) + " s");
    TempDir dir;
    std::ofstream(dir / "Kolvex2.dat", std::ios::binary) << earlier;

    ChildOptions options;
    options.killAfter = std::chrono::milliseconds(static_cast<long>(at * 1000));
    const ChildResult run = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, dir.Path()), options);
    EXPECT_FALSE(run.timedOut) << Describe(run);
    EXPECT_FALSE(run.leftovers) << "the reader outlived the killed program";
    if (run.signal == SIGKILL)
      ++killedBeforeTheEnd;
    else
      EXPECT_TRUE(run.exited && run.exitCode == 0) << Describe(run);

    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
      if (!IsTemporary(entry.path().filename().string()))
        names.insert(entry.path().filename().string());
    if (names == std::set<std::string>{"Kolvex2.dat"}) {
      EXPECT_EQ(ReadFile(dir / "Kolvex2.dat"), earlier);
    } else {
      EXPECT_EQ(names, (std::set<std::string>{"Kolvex2.dat", "Kolvex2.dat.bak"}));
      EXPECT_EQ(ReadFile(dir / "Kolvex2.dat.bak"), earlier);
      EXPECT_EQ(ReadTargetTables(dir / "Kolvex2.dat"), complete) << "not the complete new file";
    }

    const ChildResult again = RunChild(ConvertArgs(KOLVEX_BENCH_FILE, dir.Path()));
    EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
    EXPECT_EQ(ReadTargetTables(dir / "Kolvex2.dat"), complete);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
      EXPECT_FALSE(IsTemporary(entry.path().filename().string())) << entry.path();
  }
  // The moments fell within the run, not only after it.
  EXPECT_GE(killedBeforeTheEnd, kTrials / 2);
}
