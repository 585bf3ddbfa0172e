// The source as a file on disk during a conversion: a copy cut short is damaged, never a
// success with rows missing; and the file opened at the start is the one read to the end,
// whatever happens to its path meanwhile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/Run.h"
#include "platform/TargetFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr std::uintmax_t kPageSize = 4096;  // every file here is a Jet 4 file

// A copy of source in dir holding only its first size bytes.
std::string CutCopy(const std::string& source, std::uintmax_t size, const TempDir& dir) {
  const std::string copy = dir / ("cut-" + std::to_string(size) + ".mdb");
  fs::copy_file(source, copy);
  fs::resize_file(copy, size);
  return copy;
}

bool StoppedAsDamaged(const RunReport& report) {
  if (report.sourceOpenError)
    return *report.sourceOpenError == CDBException::Damaged().GetErrorMessage();
  return report.stoppedBy && report.stoppedBy->m_nRetCode == CDBException::kDamaged;
}

struct CutCase {
  std::string file;
  // Where the copy ends, in pages kept from the start (negative: pages dropped from the end).
  std::vector<long long> pagesKept;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.file; }

class CutSourceTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutSourceTest, EveryCutIsDamagedAndTheWholeFileConverts) {
  const std::string source = GetParam().file;
  const std::uintmax_t size = fs::file_size(source);
  const long long pages = static_cast<long long>(size / kPageSize);
  TempDir dir;

  const RunReport whole = RunConversion(U(source), U(dir / "whole.dat"), {});
  EXPECT_TRUE(whole.reachedEnd && !whole.stoppedBy && !whole.sourceOpenError);

  std::vector<std::uintmax_t> sizes;
  for (long long kept : GetParam().pagesKept)
    sizes.push_back(static_cast<std::uintmax_t>(kept < 0 ? pages + kept : kept) * kPageSize);
  sizes.push_back(size - 100);  // a last page cut in its middle
  for (std::uintmax_t cut : sizes) {
    SCOPED_TRACE(fs::path(source).filename().string() + " cut to " + std::to_string(cut) + " of " +
                 std::to_string(size) + " bytes");
    const std::string copy = CutCopy(source, cut, dir);
    const RunReport report = RunConversion(U(copy), U(copy + ".dat"), {});
    EXPECT_FALSE(report.reachedEnd);
    EXPECT_TRUE(StoppedAsDamaged(report)) << (report.sourceOpenError ? U8(*report.sourceOpenError)
                                              : report.stoppedBy     ? report.stoppedBy->what()
                                                                     : "no error");
    fs::remove(copy);
  }
}

// The last pages hold rows of a table; a few pages in hold the catalog's rows (page 14) and
// table definitions; the long memo's chain fills the end of its file.
INSTANTIATE_TEST_SUITE_P(Files, CutSourceTest,
                         testing::Values(CutCase{TestData("v1-sample.mdb"),
                                                 {-1, -2, -3, -8, 58, 25, 14, 5}},
                                         CutCase{TestData("v1-long-memo.mdb"), {-1, -50, -98}},
                                         CutCase{KOLVEX_BENCH_FILE, {-1, 1000}}),
                         [](const testing::TestParamInfo<CutCase>& instance) {
                           std::string name;
                           for (char c : fs::path(instance.param.file).stem().string())
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Every row of every table of a SQLite file, table by table.
std::vector<Rows> AllRows(const std::string& path) {
  std::vector<Rows> tables;
  for (const auto& name : QueryRows(path,
                                    "SELECT name FROM sqlite_master WHERE type='table' "
                                    "AND name NOT LIKE 'sqlite_%' ORDER BY name"))
    tables.push_back(QueryRows(path, "SELECT * FROM \"" + *name[0] + "\" ORDER BY rowid"));
  return tables;
}

TEST(SourceReplacedTest, ARunReadsOnlyTheFileItOpened) {
  TempDir dir;
  const std::string source = dir / "Kolvex.dat";
  const std::string other = dir / "other.mdb";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  fs::copy_file(TestData("v1-random-text-seed1.mdb"), other);
  const RunReport original = RunConversion(U(source), U(dir / "original.dat"), {});
  ASSERT_TRUE(original.reachedEnd);

  // At the first row read, another Access file takes the source's name. Where a file held open
  // cannot be replaced (Windows), the rename is refused instead; the run reads the same file.
  RunSettings settings;
  bool renamed = false;
  std::error_code refused;
  settings.onSourceRow = [&](const SourceProgress&) {
    if (!renamed) fs::rename(other, source, refused);
    renamed = true;
  };
  const RunReport run = RunConversion(U(source), U(dir / "replaced.dat"), settings);
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(run.reachedEnd);
  EXPECT_EQ(static_cast<bool>(refused), !OpenFilesCanBeRenamed()) << refused.message();
  EXPECT_EQ(fs::exists(other), static_cast<bool>(refused));

  const std::vector<Rows> expected = AllRows(dir / "original.dat");
  const std::vector<Rows> actual = AllRows(dir / "replaced.dat");
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t t = 0; t < expected.size(); ++t)
    EXPECT_EQ(actual[t], expected[t]) << "table " << t;
  EXPECT_EQ(run.rowsRead.size(), original.rowsRead.size());
  for (std::size_t t = 0; t < original.rowsRead.size() && t < run.rowsRead.size(); ++t)
    EXPECT_EQ(run.rowsRead[t].rowsRead, original.rowsRead[t].rowsRead)
        << U8(original.rowsRead[t].table);
}

}  // namespace
