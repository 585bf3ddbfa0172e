// The program's reading of a reader process's messages, the same on every system.

#include <algorithm>
#include <cstring>

#include "access/ReaderProcess.h"
#include "access/ReaderProtocol.h"

namespace {

constexpr std::uint32_t kLongestText = 1u << 27;  // units; more is a garbled message

}  // namespace

void ReaderProcess::Fill(std::size_t count) {
  if (m_end - m_begin >= count) return;
  if (kReaderBufferSize - m_begin < count) {
    std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
  }
  while (m_end - m_begin < count) {
    const std::ptrdiff_t n = ReadSome();
    if (n < 0) Fail();       // silent too long: a hang
    if (n == 0) Fail(true);  // ended before its last message: a crash, exhausted memory, a kill
    m_end += static_cast<std::size_t>(n);
  }
}

char ReaderProcess::ReadTag() {
  Fill(1);
  return m_buffer[m_begin++];
}

std::uint32_t ReaderProcess::ReadNumber() {
  Fill(sizeof(std::uint32_t));
  std::uint32_t n;
  std::memcpy(&n, m_buffer.get() + m_begin, sizeof n);
  m_begin += sizeof n;
  return n;
}

void ReaderProcess::ReadText(CString& text) { ReadUnits(text, ReadNumber()); }

void ReaderProcess::ReadValue(std::optional<CString>& value) {
  const std::uint32_t length = ReadNumber();
  if (length == reader_protocol::kNullLength) {
    value.reset();
    return;
  }
  if (!value) value.emplace();
  ReadUnits(*value, length);
}

void ReaderProcess::ReadUnits(CString& text, std::uint32_t length) {
  if (length > kLongestText) Fail();
  text.resize(length);
  // Long texts come in pieces, so the buffer does not grow with them.
  char* out = reinterpret_cast<char*>(text.data());
  std::size_t left = std::size_t(length) * sizeof(char16_t);
  while (left > 0) {
    Fill(1);
    const std::size_t piece = std::min(left, m_end - m_begin);
    std::memcpy(out, m_buffer.get() + m_begin, piece);
    m_begin += piece;
    out += piece;
    left -= piece;
  }
}
