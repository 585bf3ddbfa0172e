#include <windows.h>

#include <filesystem>

#include "access/ReaderProcess.h"
#include "platform/HandleWin32.h"
#include "source/SourceBackend.h"
#include "text/Wide.h"

namespace {

// The user time a process may take; only a process the program lost runs this long.
constexpr LONGLONG kCpuTime = 3600LL * 10'000'000;  // in 100 ns units
// How long a process whose pipe has closed has to end.
constexpr DWORD kEndingWait = 1000;  // ms

// One argument as CommandLineToArgvW and the C runtime take it apart again.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');  // before the closing quote
  line += L'"';
}

// Why the source could not be opened, by the system's error.
CDBException OpenFailure(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return CDBException::NoReadPermission();
    case ERROR_TOO_MANY_OPEN_FILES: return CDBException::DescriptorLimit();
    case ERROR_CRC:
    case ERROR_READ_FAULT: return CDBException::ReadError();
    default: return CDBException::NotAnAccessFile();
  }
}

// A pipe for the process's messages: the program's end overlapped, so that a read can wait at
// most the silence limit, the process's end inheritable. Anonymous pipes have no overlapped
// reads, so it is a named pipe of this process's own.
bool MessagePipe(Handle& ours, Handle& theirs) {
  static LONG counter = 0;
  const std::wstring name = L"\\\\.\\pipe\\kolvexconv-reader-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(InterlockedIncrement(&counter));
  ours = Handle(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
      static_cast<DWORD>(kReaderBufferSize), static_cast<DWORD>(kReaderBufferSize), 0, nullptr));
  if (!ours) return false;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  theirs = Handle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
  return static_cast<bool>(theirs);
}

}  // namespace

struct ReaderProcess::System {
  Handle job;  // kills the process when the program ends, however it ends
  Handle process;
  Handle messages;  // the program's end of the message pipe
  Handle input;     // the program's end of the process's standard input
  Handle readDone;  // the event of the pending read
  OVERLAPPED read{};
  bool reading = false;  // a read is pending on messages
};

struct ReaderSource::System {
  Handle file;
};

ReaderSource::ReaderSource(const std::string& path)
    : m_system(std::make_unique<System>()), m_readerPath(path) {
  // Shared for reading only: while the source is open the file cannot be written, renamed or
  // removed, so the path the reader opens stays this file.
  m_system->file = Handle(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const HANDLE file = m_system->file.Get();
  if (!file) throw OpenFailure(GetLastError());
  if (GetFileType(file) != FILE_TYPE_DISK) throw CDBException::NotAnAccessFile();
  char header[kSqliteHeaderSize] = {};
  DWORD read = 0;
  if (ReadFile(file, header, sizeof header, &read, nullptr) && read == sizeof header &&
      IsSqliteHeader(header))
    throw CDBException::Version2File();
}

ReaderSource::~ReaderSource() = default;

NativeFile ReaderSource::File() const { return reinterpret_cast<NativeFile>(m_system->file.Get()); }

std::string ReaderExecutable() {
  namespace fs = std::filesystem;
  std::wstring self(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
         self.size())
    self.resize(self.size() * 2);
  self.resize(length);
  const std::vector<fs::path> candidates = {
      fs::path(self).parent_path() / L"kolvexconv-reader.exe",
      fs::path(Wide(KOLVEX_READER_BUILT ".exe")),
  };
  for (const fs::path& candidate : candidates) {
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return Utf8(candidate.wstring());
  }
  throw CDBException::ReaderMissing();
}

ReaderProcess::ReaderProcess(const std::vector<std::string>& argv, ReaderLimits limits,
                             NativeFile source)
    : m_system(std::make_unique<System>()),
      m_limits(limits),
      m_buffer(new char[kReaderBufferSize]) {
  System& s = *m_system;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  Handle theirMessages;
  s.readDone = Handle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  s.job = Handle(CreateJobObjectW(nullptr, nullptr));
  const bool piped = MessagePipe(s.messages, theirMessages) &&
                     CreatePipe(&inputRead, &inputWrite, &inherit, 0) != 0;
  Handle theirInput(inputRead);
  s.input = Handle(inputWrite);
  // Whatever the library prints goes nowhere.
  Handle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr));
  if (!piped || !s.readDone || !s.job || !nul ||
      !SetHandleInformation(s.input.Get(), HANDLE_FLAG_INHERIT, 0))
    throw CDBException::ReaderNotStarted();

  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  job.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY |
      JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  job.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = kCpuTime;
  job.ProcessMemoryLimit = m_limits.memoryBytes;
  if (!SetInformationJobObject(s.job.Get(), JobObjectExtendedLimitInformation, &job, sizeof job))
    throw CDBException::ReaderNotStarted();

  // Only these handles are inherited, whatever else the program has made inheritable.
  std::vector<HANDLE> inherited = {theirInput.Get(), theirMessages.Get(), nul.Get()};
  Handle sourceCopy;
  if (source != kNoFile) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(source), GetCurrentProcess(),
                         &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
      throw CDBException::ReaderNotStarted();
    sourceCopy = Handle(copy);
    inherited.push_back(copy);
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributeStorage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeStorage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    throw CDBException::ReaderNotStarted();
  const bool listed =
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                inherited.size() * sizeof(HANDLE), nullptr, nullptr) != 0;

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = theirInput.Get();
  startup.StartupInfo.hStdOutput = theirMessages.Get();
  startup.StartupInfo.hStdError = nul.Get();
  startup.lpAttributeList = attributes;
  std::wstring line;
  for (const std::string& a : argv) AppendQuoted(line, Wide(a));
  const std::wstring program = Wide(argv.at(0));
  PROCESS_INFORMATION started{};
  // Without a console of its own, Ctrl-C and a closed console reach only the program, which
  // decides how a run ends; suspended until it is in the job, so that no instant runs unlimited.
  const bool created =
      listed && CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT |
                                   CREATE_UNICODE_ENVIRONMENT,
                               nullptr, nullptr, &startup.StartupInfo, &started) != 0;
  const DWORD createError = GetLastError();
  DeleteProcThreadAttributeList(attributes);
  if (!created) {
    // A program that is not there answers as one that ended without a word.
    if (createError == ERROR_FILE_NOT_FOUND || createError == ERROR_PATH_NOT_FOUND) {
      s.messages.Close();
      return;
    }
    throw CDBException::ReaderNotStarted();
  }
  s.process = Handle(started.hProcess);
  Handle thread(started.hThread);
  if (!AssignProcessToJobObject(s.job.Get(), s.process.Get())) {
    TerminateProcess(s.process.Get(), 1);
    throw CDBException::ReaderNotStarted();
  }
  ResumeThread(thread.Get());
}

ReaderProcess::~ReaderProcess() { Stop(); }

void ReaderProcess::Send(std::string_view text) {
  System& s = *m_system;
  while (!text.empty() && s.input) {
    DWORD written = 0;
    if (!WriteFile(s.input.Get(), text.data(),
                   static_cast<DWORD>(std::min<std::size_t>(text.size(), kReaderBufferSize)),
                   &written, nullptr) ||
        written == 0)
      break;  // the process has ended
    text.remove_prefix(written);
  }
}

void ReaderProcess::Stop() {
  System& s = *m_system;
  if (s.reading) {
    CancelIoEx(s.messages.Get(), &s.read);
    DWORD ignored = 0;
    GetOverlappedResult(s.messages.Get(), &s.read, &ignored, TRUE);
    s.reading = false;
  }
  if (s.process) {
    TerminateProcess(s.process.Get(), 1);
    WaitForSingleObject(s.process.Get(), INFINITE);
    s.process.Close();
  }
  s.messages.Close();
  s.input.Close();
  s.job.Close();
}

void ReaderProcess::Fail(bool ending) {
  // A process whose pipe has closed is ending: it is given a moment before it is killed. On
  // Windows every way it ends, a kill from outside included, is told as a damaged file.
  if (ending && m_system->process) WaitForSingleObject(m_system->process.Get(), kEndingWait);
  Stop();
  throw CDBException::Damaged();
}

std::ptrdiff_t ReaderProcess::ReadSome() {
  System& s = *m_system;
  if (!s.messages) return 0;
  if (!s.reading) {
    s.read = OVERLAPPED{};
    s.read.hEvent = s.readDone.Get();
    ResetEvent(s.readDone.Get());
    if (!ReadFile(s.messages.Get(), m_buffer.get() + m_end,
                  static_cast<DWORD>(kReaderBufferSize - m_end), nullptr, &s.read) &&
        GetLastError() != ERROR_IO_PENDING)
      return 0;  // the process's end has closed, or never connected
    s.reading = true;
  }
  if (WaitForSingleObject(s.readDone.Get(), static_cast<DWORD>(m_limits.silence.count())) !=
      WAIT_OBJECT_0)
    return -1;  // still pending: Stop cancels it
  s.reading = false;
  DWORD n = 0;
  if (!GetOverlappedResult(s.messages.Get(), &s.read, &n, FALSE)) return 0;
  return n;
}
