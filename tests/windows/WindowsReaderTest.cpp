// The reader process on Windows: whatever the process does (crash, hang, stop early, never
// start), the program gets CDBException kDamaged in bounded time; what is sent is its input;
// the real reader tells a damaged file as damage and reads a file under a Hebrew path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "access/ReaderProcess.h"
#include "access/ReaderProtocol.h"
#include "platform/Files.h"
#include "source/SourceBackend.h"
#include "text/Wide.h"

namespace {

using namespace std::chrono_literals;

const std::string kStandIn = KOLVEX_READER_STAND_IN;

ReaderLimits Strict() {
  ReaderLimits limits;
  limits.silence = 500ms;
  limits.memoryBytes = std::size_t(64) << 20;
  return limits;
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

TEST(WindowsReaderTest, MessagesOnStandardOutputAreRead) {
  ReaderProcess process({kStandIn, "talk"}, Strict());
  EXPECT_EQ(process.ReadTag(), 'N');
  CString text;
  process.ReadText(text);
  EXPECT_EQ(text, u"hi");
  EXPECT_EQ(process.ReadTag(), 'E');
}

// What is sent is the process's standard input; sending to a process that has ended leaves
// what it said to be read, then the end is told as damage.
TEST(WindowsReaderTest, SentTextIsTheProcessInput) {
  ReaderProcess echo({kStandIn, "echo"}, Strict());
  echo.Send("E");
  EXPECT_EQ(echo.ReadTag(), 'E');

  ReaderProcess ended({kStandIn, "cut"}, Strict());
  EXPECT_EQ(ended.ReadTag(), 'N');
  ended.Send(std::string(1 << 20, 'n'));
  EXPECT_THROW(ended.ReadTag(), CDBException);
}

TEST(WindowsReaderTest, EveryFailureOfTheProcessIsADamagedFileInBoundedTime) {
  const struct {
    std::vector<std::string> command;
    const char* what;
  } cases[] = {
      {{kStandIn, "crash"}, "a crash"},
      {{kStandIn, "silent"}, "a hang, killed after the silence limit"},
      {{kStandIn, "cut"}, "ends in the middle of a message"},
      {{kStandIn, "quiet-exit"}, "ends without a word"},
      {{"C:\\nonexistent\\kolvexconv-reader.exe"}, "a program that is not there"},
  };
  for (const auto& [command, what] : cases) {
    const auto start = std::chrono::steady_clock::now();
    ReaderProcess process(command, Strict());
    try {
      process.ReadTag();
      CString text;
      process.ReadText(text);
      FAIL() << what;
    } catch (const CDBException& e) {
      EXPECT_EQ(e.m_nRetCode, CDBException::kDamaged) << what;
      EXPECT_EQ(e.GetErrorMessage(), CDBException::Damaged().GetErrorMessage()) << what;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << what;
  }
}

// A catalog column whose values are not numbers any more (its type byte in the catalog's
// definition, page 2 of v1-empty.mdb, turned to TEXT): the reader tells it as damage. The
// copies lie in a folder with a Hebrew name, which the reader's path must reach.
TEST(WindowsReaderTest, TheRealReaderTellsDamageAndReadsHebrewPaths) {
  TemporaryFolder scratch;
  ASSERT_TRUE(scratch.Made());
  const std::string folder = scratch.Path() + "\\מסד ישן";
  ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
  std::ifstream original(PathOf(KOLVEX_TEST_DATA "/v1-empty.mdb"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(original)), {});
  ASSERT_GT(bytes.size(), 8429u);

  const std::string intact = folder + "\\שלם.mdb";
  std::ofstream(PathOf(intact), std::ios::binary) << bytes;
  {
    const ReaderSource source(intact);
    ReaderProcess reader({ReaderExecutable(), source.ReaderPath()}, Strict(), source.File());
    reader.Send(std::string_view("\0", 1));  // the list of tables
    char tag = reader.ReadTag();
    while (tag == reader_protocol::kTableName) {
      CString name;
      reader.ReadText(name);
      reader.ReadNumber();
      tag = reader.ReadTag();
    }
    EXPECT_EQ(tag, reader_protocol::kEnd);
  }

  constexpr char kText = 10;  // the column type of a short text
  std::string damaged = bytes;
  damaged[8429] = kText;  // the Id column
  const std::string copy = folder + "\\פגום.mdb";
  std::ofstream(PathOf(copy), std::ios::binary) << damaged;
  const ReaderSource source(copy);
  ReaderProcess reader({ReaderExecutable(), source.ReaderPath()}, Strict(), source.File());
  EXPECT_EQ(reader.ReadTag(), reader_protocol::kError);
  EXPECT_EQ(reader.ReadNumber(), std::uint32_t(CDBException::kDamaged));
}

// While the source is open its file cannot be renamed or written: the path the reader opens
// stays the file the program opened.
TEST(WindowsReaderTest, TheOpenSourceCannotBeRenamedOrWritten) {
  TemporaryFolder scratch;
  ASSERT_TRUE(scratch.Made());
  const std::string file = scratch.Path() + "\\Kolvex.dat";
  std::ofstream(PathOf(file), std::ios::binary) << "bytes";
  {
    const ReaderSource source(file);
    std::error_code error;
    std::filesystem::rename(PathOf(file), PathOf(file + ".moved"), error);
    EXPECT_TRUE(error);
    EXPECT_FALSE(std::ofstream(PathOf(file), std::ios::binary | std::ios::app).is_open());
  }
  std::error_code error;
  std::filesystem::rename(PathOf(file), PathOf(file + ".moved"), error);
  EXPECT_FALSE(error) << "renamed once the source is closed";
}

}  // namespace
