#pragma once
// A reader process (kolvexconv-reader, or any command in the tests) and the messages it
// writes to its descriptor 3 (its standard output and error go nowhere; its standard input
// is what Send sends). The process runs with a memory limit and is killed when
// it stays silent too long; a crash, a hang, exhausted memory or a garbled message all
// raise CDBException kDamaged, and a signal from outside that ended or stopped it
// kReaderSignalled. Only the wait for the next message counts towards the silence: while the
// program works on a row, the process simply waits on the full pipe.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

struct ReaderLimits {
  std::chrono::milliseconds silence{15000};
  std::size_t memoryBytes = std::size_t(1) << 30;
};

class ReaderProcess {
 public:
  // Starts argv[0] with the other arguments; sourceFd, when given, becomes the process's
  // descriptor 4 (kSourceFdPath names it there). Throws CDBException when it cannot.
  explicit ReaderProcess(const std::vector<std::string>& argv, ReaderLimits limits = {},
                         int sourceFd = -1);
  ~ReaderProcess();
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  // Sends text to the process's standard input. A process that has ended already gets
  // nothing; what it said before is read as usual.
  void Send(std::string_view text);

  char ReadTag();
  std::uint32_t ReadNumber();
  void ReadText(CString& text);
  // A text, or nullopt for the null marker. Reuses the text's storage.
  void ReadValue(std::optional<CString>& value);
  // Ends the process (its last message has been read, or it is not needed any more).
  void Stop();

 private:
  void Fill(std::size_t count);  // until count bytes are buffered
  void ReadUnits(CString& text, std::uint32_t length);
  // Ends the process and throws how it failed; ending: its pipe has closed.
  [[noreturn]] void Fail(bool ending = false);

  pid_t m_pid = -1;
  int m_fd = -1;
  int m_input = -1;  // the program's end of the process's standard input
  ReaderLimits m_limits;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
};

// The source file inherited by a reader process, as a path it can open.
inline constexpr char kSourceFdPath[] = "/proc/self/fd/4";

// Where kolvexconv-reader is: beside the running program, in the installed helper folder,
// or in the build tree. Throws CDBException (kCannotOpen) when it is nowhere.
std::string ReaderExecutable();
