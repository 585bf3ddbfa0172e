// kolvexconv --dump: the JSON it writes is the source truth of the fixtures.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "TestSupport.h"
#include "cli/Dump.h"

namespace {

using testing_support::LoadJson;
using testing_support::TempDir;
using testing_support::TestData;

// The truth with its skipped columns' cells, which the dump gives as null too.
nlohmann::json WithoutSkippedMarks(nlohmann::json truth) {
  for (nlohmann::json& table : truth["tables"]) table.erase("skipped_columns");
  return truth;
}

TEST(DumpTest, WritesTheSourceTruth) {
  TempDir dir;
  // The random file holds NUL characters, emoji, line breaks and 70,000-character memos.
  for (const std::string name : {"v1-sample", "v1-random-text-seed1"}) {
    const std::string out = dir / (name + ".json");
    ASSERT_EQ(RunDump(TestData(name + ".mdb"), out, std::cout, std::cerr), 0);
    EXPECT_EQ(LoadJson(out), WithoutSkippedMarks(LoadJson(TestData(name + ".json")))) << name;
  }
}

TEST(DumpTest, DamagedOrForeignFileExitsWith3AndLeavesNoOutput) {
  TempDir dir;
  for (const std::string source :
       {TestData("damaged/nullderef_map_find_next_jet3.mdb"), TestData("v1-sample.json")}) {
    const std::string out = dir / "dump.json";
    EXPECT_EQ(RunDump(source, out, std::cout, std::cerr), 3) << source;
    EXPECT_FALSE(std::filesystem::exists(out)) << source;
  }
}

}  // namespace
