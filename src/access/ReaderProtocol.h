#pragma once
// The messages the reader process sends the program over a pipe. Each message starts with
// a tag byte; numbers are 32-bit and texts are a length and UTF-16 units, in the machine's
// own byte order (both ends run on the same machine).
//
//   'N' text, rows                 a user table's name and the row count its definition
//                                  holds, or kUnknownCount (catalog listing)
//   'C' n, n x (text, text), rows  the columns of the table being read (name, type), then
//                                  the row count its definition in the catalog holds
//   'R' one value per column       a row; a value is a length and units, or kNullLength
//   'K'                            still working (sent when no row came for a while)
//   'E'                            the end: everything asked for was sent
//   'X' kind, text                 the reading failed (kind: a CDBException::Kind)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/Text.h"

namespace reader_protocol {

enum Tag : char {
  kTableName = 'N',
  kColumns = 'C',
  kRow = 'R',
  kAlive = 'K',
  kEnd = 'E',
  kError = 'X',
};

constexpr std::uint32_t kNullLength = 0xFFFFFFFF;
constexpr std::uint32_t kUnknownCount = 0xFFFFFFFF;

// Buffers messages and writes them to the message pipe. A failed write ends the process:
// the program has stopped listening.
class MessageWriter {
 public:
  explicit MessageWriter(std::intptr_t pipe) : m_pipe(pipe) {}
  void Tag(char tag) { m_buffer += tag; }
  void Number(std::uint32_t n) { m_buffer.append(reinterpret_cast<const char*>(&n), sizeof n); }
  void Text(std::u16string_view text);
  void Value(const std::optional<CString>& value);
  bool Empty() const { return m_buffer.empty(); }
  std::size_t Size() const { return m_buffer.size(); }
  void Flush();

 private:
  std::intptr_t m_pipe;  // a reader_system::Pipe
  std::string m_buffer;
};

}  // namespace reader_protocol
