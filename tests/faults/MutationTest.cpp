// Seeded mutants of the sample (bits flipped, the file cut short, pages zeroed, pages
// swapped), each converted by the command line: every run ends by itself within seconds with
// exit 0, 1, 3 or 4, never by a signal, a hang or a runaway of memory. A failure names the
// kind and the seed, which rebuild the mutant.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using namespace fault_support;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestData;

namespace {

using Bytes = std::vector<char>;

constexpr int kMutantsPerKind = 64;
// Compared with the peak resident size after the run; no limit is imposed on the process itself.
constexpr long kMemoryLimitKb = 512 * 1024;
constexpr std::chrono::seconds kTimeLimit{30};

// Access 97 files have pages of 2048 bytes, later versions 4096 (the version byte at 0x14).
std::size_t PageSize(const Bytes& file) {
  // A file too short to hold the version byte counts as having pages of 4096 bytes.
  return file.size() > 0x14 && file[0x14] == 0 ? 2048 : 4096;
}

enum class Kind { kBitFlips, kTruncation, kZeroedPages, kSwappedPages };

// Works on its own copy, so the sample stays intact from seed to seed. The file must hold at least
// one whole page: below(0) would wrap to the largest size_t. The draws depend on the standard
// library's distribution, so a seed rebuilds the same mutant only with the same library.
Bytes Mutate(Bytes file, Kind kind, std::mt19937& random) {
  const std::size_t page = PageSize(file);
  const std::size_t pages = file.size() / page;
  auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  switch (kind) {
    case Kind::kBitFlips:
      // Between 1 and 16 flips; a bit drawn twice returns to its old value.
      for (std::size_t flips = 1 + below(16); flips > 0; --flips)
        file[below(file.size())] ^= static_cast<char>(1 << below(8));
      break;
    // The new length runs from 0 to one byte less than before, so the file always shrinks and may
    // become empty.
    case Kind::kTruncation: file.resize(below(file.size())); break;
    case Kind::kZeroedPages:
      for (std::size_t n = 1 + below(3); n > 0; --n) {
        // Only whole pages are drawn, the first included; a partial page at the end is never
        // touched.
        const std::size_t at = below(pages) * page;
        std::fill(file.begin() + at, file.begin() + at + page, 0);
      }
      break;
    case Kind::kSwappedPages:
      for (std::size_t n = 1 + below(2); n > 0; --n) {
        const std::size_t a = below(pages) * page;
        const std::size_t b = below(pages) * page;
        // swap_ranges needs ranges that do not overlap, which two different page starts guarantee.
        // Drawing the same page twice changes nothing, so a mutant can equal the sample.
        if (a != b) std::swap_ranges(file.begin() + a, file.begin() + a + page, file.begin() + b);
      }
      break;
  }
  return file;
}

class Mutants : public testing::TestWithParam<Kind> {};

TEST_P(Mutants, EndCleanlyWithinSeconds) {
  const std::string file = ReadFile(TestData("v1-sample.mdb"));
  const Bytes sample(file.begin(), file.end());
  ASSERT_GT(sample.size(), 16 * 4096u);
  TempDir dir;
  const std::string source = dir / "Kolvex.dat";
  const fs::path target = dir.Path() / "target";
  fs::create_directory(target);
  for (int seed = 1; seed <= kMutantsPerKind; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Four numbers per seed keep the kinds apart: seed 1 uses 4 to 7, seed 2 uses 8 to 11. A fifth
    // kind would share its generator with the first kind of the next seed.
    std::mt19937 random(static_cast<unsigned>(seed * 4 + static_cast<int>(GetParam())));
    const Bytes mutant = Mutate(sample, GetParam(), random);
    // The unnamed stream is closed at the end of this statement, so the mutant is on disk before
    // the program starts.
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        .write(mutant.data(), static_cast<std::streamsize>(mutant.size()));
    // A converted mutant leaves its database here; the next one must not find it.
    fs::remove(target / "Kolvex2.dat");

    ChildOptions options;
    options.timeLimit = kTimeLimit;
    const ChildResult run = RunChild({"--lang", "en", "--quiet", source, target.string()}, options);
    // A mutant killed by a signal or at the time limit has exited false and exit code -1, failing
    // both checks; the loop still goes on to the remaining seeds.
    EXPECT_TRUE(run.exited) << Describe(run);
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 3 || run.exitCode == 4)
        << Describe(run);
    EXPECT_FALSE(run.leftovers) << Describe(run);
    EXPECT_LT(run.maxRssKb, kMemoryLimitKb) << Describe(run);
  }
}

// These become part of the test names, which must be unique; a new kind without its own case would
// repeat "SwappedPages".
std::string KindName(const testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::kBitFlips: return "BitFlips";
    case Kind::kTruncation: return "Truncation";
    case Kind::kZeroedPages: return "ZeroedPages";
    default: return "SwappedPages";
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, Mutants,
                         testing::Values(Kind::kBitFlips, Kind::kTruncation, Kind::kZeroedPages,
                                         Kind::kSwappedPages),
                         KindName);

}  // namespace
