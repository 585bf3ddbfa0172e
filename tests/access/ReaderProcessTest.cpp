// The containment of the reader process: whatever the process does (crash, hang, eat
// memory, stop early), the program gets CDBException kDamaged, in bounded time and memory;
// a signal from outside that ends or stops it is told as such.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"
#include "access/ReaderProcess.h"
#include "access/ReaderProtocol.h"
#include "source/SourceDatabase.h"

namespace {

using namespace std::chrono_literals;

ReaderLimits Strict() {
  ReaderLimits limits;
  limits.silence = 500ms;
  limits.memoryBytes = std::size_t(64) << 20;
  return limits;
}

TEST(ReaderProcessTest, MessagesOnDescriptor3AreRead) {
  // printf writes the tag, a 32-bit 2 and the two UTF-16 units of "hi".
  ReaderProcess process(
      {"/bin/sh", "-c", R"(printf 'N\002\000\000\000h\000i\000E' >&3; echo noise)"}, Strict());
  EXPECT_EQ(process.ReadTag(), 'N');
  CString text;
  process.ReadText(text);
  EXPECT_EQ(text, u"hi");
  EXPECT_EQ(process.ReadTag(), 'E');
}

// The source descriptor arrives as descriptor 4 whatever its number here, even the number
// that the message pipe (3) or standard input (0) takes in the process.
TEST(ReaderProcessTest, TheSourceArrivesAsDescriptor4) {
  testing_support::TempDir dir;
  const std::string file = dir / "source";
  std::ofstream(file) << std::string("N\x02\x00\x00\x00h\x00i\x00", 9);
  const int opened = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  for (int number : {opened, 3, 4, 0}) {
    // The descriptor at that number is put back afterwards (standard input, say).
    const int saved = number == opened ? -1 : fcntl(number, F_DUPFD_CLOEXEC, 10);
    if (number != opened) {
      ASSERT_EQ(dup3(opened, number, O_CLOEXEC), number);
    }
    {
      ReaderProcess process({"/bin/sh", "-c", std::string("cat ") + kSourceFdPath + " >&3"},
                            Strict(), number);
      EXPECT_EQ(process.ReadTag(), 'N') << "descriptor " << number;
      CString text;
      process.ReadText(text);
      EXPECT_EQ(text, u"hi") << "descriptor " << number;
    }
    if (saved >= 0) {
      dup2(saved, number);
      close(saved);
    } else if (number != opened) {
      close(number);
    }
  }
  close(opened);
}

// What is sent is the whole of the process's standard input; sending to a process that has
// ended already (a SIGPIPE would end the program) leaves its last words to be read.
TEST(ReaderProcessTest, SentTextIsTheProcessInput) {
  ReaderProcess echo({"/bin/sh", "-c", "cat >&3"}, Strict());
  echo.Send("E");
  EXPECT_EQ(echo.ReadTag(), 'E');

  ReaderProcess ended({"/bin/sh", "-c", "printf X >&3"}, Strict());
  EXPECT_EQ(ended.ReadTag(), 'X');
  ended.Send(std::string(1 << 20, 'n'));  // more than the socket holds: sent until it ends
  EXPECT_THROW(ended.ReadTag(), CDBException);
}

TEST(ReaderProcessTest, EveryFailureOfTheProcessIsADamagedFile) {
  const char* scripts[] = {
      "kill -SEGV $$",                         // a crash
      "sleep 60",                              // a hang: killed after the silence limit
      "x=aaaaaaaa; while :; do x=$x$x; done",  // memory without end: stopped by the limit
      "printf N >&3",                          // ends in the middle of a message
      "exit 0",                                // ends without a word
  };
  for (const char* script : scripts) {
    ReaderProcess process({"/bin/sh", "-c", script}, Strict());
    try {
      process.ReadTag();
      CString text;
      process.ReadText(text);
      FAIL() << script;
    } catch (const CDBException& e) {
      EXPECT_EQ(e.m_nRetCode, CDBException::kDamaged) << script;
      EXPECT_EQ(e.GetErrorMessage(), CDBException::Damaged().GetErrorMessage());
    }
  }
}

TEST(ReaderProcessTest, ASignalFromOutsideIsToldAsSuch) {
  const struct {
    const char* script;
    CDBException expected;
  } cases[] = {
      {"kill -KILL $$", CDBException::ReaderEnded(SIGKILL)},
      {"kill -USR1 $$", CDBException::ReaderEnded(SIGUSR1)},
      {"printf N >&3; kill -STOP $$", CDBException::ReaderStopped(SIGSTOP)},  // then silent
  };
  for (const auto& [script, expected] : cases) {
    ReaderProcess process({"/bin/sh", "-c", script}, Strict());
    try {
      process.ReadTag();
      process.ReadTag();
      FAIL() << script;
    } catch (const CDBException& e) {
      EXPECT_EQ(e.m_nRetCode, CDBException::kReaderSignalled) << script;
      EXPECT_EQ(e.GetErrorMessage(), expected.GetErrorMessage()) << script;
    }
  }
}

TEST(ReaderProcessTest, AMissingProgramIsADamagedReadNotACrash) {
  ReaderProcess process({"/nonexistent/kolvexconv-reader"}, Strict());
  EXPECT_THROW(process.ReadTag(), CDBException);
}

// A catalog column whose values are not numbers any more (its type byte in the catalog's
// definition, page 2 of v1-empty.mdb, turned from a number type to TEXT): the reader fails on
// a number that does not parse, and tells it as the file's damage instead of aborting.
TEST(ReaderProcessTest, AFailureOfTheReadingIsToldAsDamage) {
  constexpr char kText = 10;  // the column type of a short text
  const struct {
    const char* column;
    std::size_t typeAt;
  } cases[] = {{"Flags", 8379}, {"Id", 8429}, {"Type", 8679}};
  testing_support::TempDir dir;
  for (const auto& [column, typeAt] : cases) {
    std::string bytes = testing_support::ReadFile(testing_support::TestData("v1-empty.mdb"));
    ASSERT_NE(bytes[typeAt], kText) << column;
    bytes[typeAt] = kText;
    const std::string copy = dir / (std::string(column) + "-as-text.mdb");
    std::ofstream(copy, std::ios::binary) << bytes;
    const int source = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    ReaderProcess reader({ReaderExecutable(), kSourceFdPath}, Strict(), source);
    close(source);
    EXPECT_EQ(reader.ReadTag(), reader_protocol::kError) << column;
    EXPECT_EQ(reader.ReadNumber(), std::uint32_t(CDBException::kDamaged)) << column;
  }
}

}  // namespace
