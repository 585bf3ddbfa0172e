// The containment of the reader process: whatever the process does (crash, hang, eat
// memory, stop early), the program gets CDBException kDamaged, in bounded time and memory.

#include <gtest/gtest.h>

#include "access/ReaderProcess.h"
#include "platform/SourceDatabase.h"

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
  ReaderProcess process({"/bin/sh", "-c", R"(printf 'N\002\000\000\000h\000i\000E' >&3; echo noise)"},
                        Strict());
  EXPECT_EQ(process.ReadTag(), 'N');
  CString text;
  process.ReadText(text);
  EXPECT_EQ(text, u"hi");
  EXPECT_EQ(process.ReadTag(), 'E');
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

TEST(ReaderProcessTest, AMissingProgramIsADamagedReadNotACrash) {
  ReaderProcess process({"/nonexistent/kolvexconv-reader"}, Strict());
  EXPECT_THROW(process.ReadTag(), CDBException);
}

}  // namespace
