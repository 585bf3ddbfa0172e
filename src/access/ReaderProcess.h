#pragma once
// A reader process (kolvexconv-reader, or any command in the tests) and the messages it
// writes to its message pipe: descriptor 3 on Linux, its standard output on Windows (its other
// outputs go nowhere; its standard input is what Send sends). The process runs with a memory
// limit and is killed when it stays silent too long; a crash, a hang, exhausted memory or a
// garbled message all raise CDBException kDamaged, and on Linux a signal from outside that ended
// or stopped it kReaderSignalled. Only the wait for the next message counts towards the silence:
// while the program works on a row, the process simply waits on the full pipe.

#include <algorithm>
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

// An open file as the system names it: a descriptor on Linux, a handle on Windows; -1 for none.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// A version-2 database picked as the old one is told as what it is: a SQLite file begins with
// "SQLite format 3" and its terminating zero.
inline constexpr char kSqliteHeader[] = "SQLite format 3";
inline constexpr std::size_t kSqliteHeaderSize = sizeof kSqliteHeader;
inline bool IsSqliteHeader(const char (&header)[kSqliteHeaderSize]) {
  return std::equal(header, header + kSqliteHeaderSize, kSqliteHeader);
}

// The source file, open read-only for as long as the source is, so that a path renamed or
// replaced meanwhile changes nothing for the processes that read it.
class ReaderSource {
 public:
  // Throws CDBException (NoReadPermission, NotAnAccessFile, Version2File, DescriptorLimit,
  // ReadError) when it cannot be opened, is not a plain file, or is a version-2 database.
  explicit ReaderSource(const std::string& path);
  ~ReaderSource();
  ReaderSource(const ReaderSource&) = delete;
  ReaderSource& operator=(const ReaderSource&) = delete;

  NativeFile File() const;
  // What a reader process opens: the inherited file on Linux (kSourceFdPath); on Windows the
  // path itself, which the open file keeps from being renamed, removed or written meanwhile.
  const std::string& ReaderPath() const { return m_readerPath; }

 private:
  struct System;  // the system's owner of the open file
  std::unique_ptr<System> m_system;
  std::string m_readerPath;
};

class ReaderProcess {
 public:
  // Starts argv[0] with the other arguments; source, when given, is inherited by the process
  // (on Linux as its descriptor 4, which kSourceFdPath names there). Throws CDBException when it
  // cannot.
  explicit ReaderProcess(const std::vector<std::string>& argv, ReaderLimits limits = {},
                         NativeFile source = kNoFile);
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
  struct System;  // the system's handles of the process and its pipes

  void Fill(std::size_t count);  // until count bytes are buffered
  void ReadUnits(CString& text, std::uint32_t length);
  // Reads what the pipe holds into the buffer's free end, waiting at most the silence limit:
  // the bytes read, 0 when the pipe has closed, -1 when the process stayed silent.
  std::ptrdiff_t ReadSome();
  // Ends the process and throws how it failed; ending: its pipe has closed.
  [[noreturn]] void Fail(bool ending = false);

  std::unique_ptr<System> m_system;
  ReaderLimits m_limits;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
};

// The size of the program's buffer of a process's messages.
inline constexpr std::size_t kReaderBufferSize = std::size_t{64} * 1024;  // a pipe's capacity

// The source file inherited by a reader process, as a path it can open (Linux).
inline constexpr char kSourceFdPath[] = "/proc/self/fd/4";

// Where kolvexconv-reader is: beside the running program, in the installed helper folder,
// or in the build tree. Throws CDBException (kCannotOpen) when it is nowhere.
std::string ReaderExecutable();
