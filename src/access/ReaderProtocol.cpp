/*
 * Encodes texts and optional values into the writer's memory buffer; nothing reaches the
 * descriptor until Flush, which returns only once the whole buffer is written.
 */
#include "access/ReaderProtocol.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace reader_protocol {

void MessageWriter::Text(std::u16string_view text) {
  Number(static_cast<std::uint32_t>(text.size()));
  m_buffer.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

void MessageWriter::Value(const std::optional<CString>& value) {
  // An empty text goes out as length 0, so it stays distinct from null.
  if (value)
    Text(*value);
  else
    Number(kNullLength);
}

void MessageWriter::Flush() {
  std::size_t done = 0;
  while (done < m_buffer.size()) {
    ssize_t n = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::_Exit(3);
    done += static_cast<std::size_t>(n);
  }
  m_buffer.clear();
}

}  // namespace reader_protocol
