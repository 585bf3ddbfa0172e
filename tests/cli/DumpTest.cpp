// kolvexconv --dump: the JSON it writes is the source truth of the fixtures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "TestSupport.h"
#include "cli/Dump.h"

namespace {

using testing_support::LoadJson;
using testing_support::ReadFile;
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

// A failed dump leaves no output, an earlier file byte for byte, and no temporary file.
TEST(DumpTest, DamagedOrForeignFileExitsWith3AndLeavesNoOutput) {
  TempDir dir;
  const std::string earlier = dir / "earlier.json";
  std::ofstream(earlier) << "an earlier dump";
  for (const std::string& source :
       {TestData("damaged/nullderef_map_find_next_jet3.mdb"), TestData("v1-sample.json")}) {
    const std::string out = dir / "dump.json";
    EXPECT_EQ(RunDump(source, out, std::cout, std::cerr), 3) << source;
    EXPECT_FALSE(std::filesystem::exists(out)) << source;
    EXPECT_EQ(RunDump(source, earlier, std::cout, std::cerr), 3) << source;
    EXPECT_EQ(ReadFile(earlier), "an earlier dump");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(DumpTest, AnOutputThatCannotBeWrittenExitsWith2) {
  TempDir dir;
  std::ostringstream err;
  std::ostream closed(nullptr);  // a stream that fails every write, as a closed output does
  EXPECT_EQ(RunDump(TestData("v1-sample.mdb"), std::nullopt, closed, err), 2);
  EXPECT_NE(err.str().find("cannot write to the standard output"), std::string::npos);
  EXPECT_EQ(RunDump(TestData("v1-sample.mdb"), dir / "missing/dump.json", std::cout, err), 2);
  EXPECT_NE(err.str().find("cannot write " + dir / "missing/dump.json" + ": "), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
