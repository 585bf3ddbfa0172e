/*
 * Message parts gather in a buffer that Flush writes to the pipe whole.
 */
#include "access/ReaderProtocol.h"

#include <cstdlib>

#include "access/ReaderSystem.h"

namespace reader_protocol {

// The length counts UTF-16 units, not bytes: two units announce 2 and add 4 bytes.
void MessageWriter::Text(std::u16string_view text) {
  Number(static_cast<std::uint32_t>(text.size()));
  m_buffer.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

void MessageWriter::Value(const std::optional<CString>& value) {
  if (value)
    Text(*value);
  else
    Number(kNullLength);
}

void MessageWriter::Flush() {
  // A failed write ends the process at once, without destructors or exit handlers.
  if (!reader_system::Write(m_pipe, m_buffer.data(), m_buffer.size())) std::_Exit(3);
  m_buffer.clear();
}

}  // namespace reader_protocol
