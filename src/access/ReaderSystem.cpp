/*
 * Ties the reader process to a POSIX system. Open sets the library's text setting and looks for
 * the message descriptor, whose number Write then takes. ReadInput and Write carry bytes over the
 * pipes, while ReadAt, ProbeFirstPage and LengthOf look at the database file, the first two
 * telling a device error (EIO) from other failures.
 */
#include "access/ReaderSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Descriptor.h"

namespace reader_system {

namespace {
constexpr int kMessageFd = 3;  // where the program reads the messages
}  // namespace

Pipe Open(int argc, char** argv, std::vector<std::string>& arguments) {
  // Jet 3 text is taken through unchanged (each byte one character) and decoded with the
  // file's code page by the reader itself.
  setenv("MDB_JET3_CHARSET", "ISO-8859-1", 1);  // NOLINT(concurrency-mt-unsafe): one thread here
  arguments.assign(argv, argv + argc);
  return fcntl(kMessageFd, F_GETFD) < 0 ? -1 : kMessageFd;
}

std::size_t ReadInput(char* data, std::size_t size) {
  while (true) {
    const ssize_t n = read(0, data, size);
    // An interrupting signal is not the end of the requests, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    return n <= 0 ? 0 : static_cast<std::size_t>(n);
  }
}

bool Write(Pipe pipe, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(static_cast<int>(pipe), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A pipe may take part of the data: when 4 of 10 bytes went, the next turn sends 6 from data +
    // 4.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

ReadResult ReadAt(std::FILE* stream, void* out, std::size_t size, std::uint64_t offset) {
  // pread leaves the descriptor's own position alone, so reads through the stream are not moved.
  const ssize_t read = pread(fileno(stream), out, size, static_cast<off_t>(offset));
  if (read < 0 && errno == EIO) return ReadResult::kIoError;
  return read == static_cast<ssize_t>(size) ? ReadResult::kRead : ReadResult::kShort;
}

ReadResult ProbeFirstPage(const std::string& path, bool& descriptorLimit) {
  descriptorLimit = false;
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    descriptorLimit = errno == EMFILE || errno == ENFILE;
    // Any other failure to open counts as kRead, since only a device error is reported here.
    return errno == EIO ? ReadResult::kIoError : ReadResult::kRead;
  }
  char page[4096];
  const bool failed = pread(file.Get(), page, sizeof page, 0) < 0 && errno == EIO;
  return failed ? ReadResult::kIoError : ReadResult::kRead;
}

std::optional<std::uint64_t> LengthOf(std::FILE* stream) {
  struct stat st {};
  if (fstat(fileno(stream), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace reader_system
