// kolvexconv-reader: reads an Access file for the program in a process of its own, so that
// a fault of the Access library (a crash, an endless loop, memory without end on a damaged
// file) cannot take the program down. The program starts it, limits it and reads its
// messages (access/ReaderProtocol.h) from its message pipe (access/ReaderSystem.h); the
// library may print anything on standard output without garbling them.
//
//   kolvexconv-reader FILE
//
// For each request read from standard input, a table's name in UTF-8 ended by a zero byte,
// it sends the table's columns and rows, then 'E'; for the empty name, the user tables' names and
// row counts, then 'E'. On Linux the program passes the source it opened as descriptor 4, and
// FILE as /proc/self/fd/4. The process opens the file and reads its catalog once and serves table
// after table: a process does not have to start for each. It ends at the end of its input,
// or at the first failure.

#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "access/AccessFileReader.h"
#include "access/ReaderProtocol.h"
#include "access/ReaderSystem.h"
#include "source/SourceBackend.h"

namespace {

using reader_protocol::MessageWriter;

constexpr std::size_t kFlushSize = std::size_t{64} * 1024;
constexpr double kFlushInterval = 0.05;  // seconds
constexpr double kAliveInterval = 1.0;   // seconds without a message before a 'K'

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SendTables(AccessFileReader& reader, MessageWriter& out) {
  for (const AccessFileReader::CatalogTable& table : reader.Tables()) {
    out.Tag(reader_protocol::kTableName);
    out.Text(table.name);
    out.Number(table.rows.value_or(reader_protocol::kUnknownCount));
  }
}

// The next request from standard input; none at its end (the program needs no more).
std::optional<CString> NextTableName() {
  std::string name;
  while (true) {
    char c;
    if (reader_system::ReadInput(&c, 1) == 0) return std::nullopt;
    if (c == '\0') return FromUtf8(name);
    name += c;
  }
}

void SendRows(AccessFileReader& reader, const CString& table, MessageWriter& out) {
  double lastSent = Now();
  auto flush = [&] {
    out.Flush();
    lastSent = Now();
  };
  reader.ReadTable(
      table,
      [&](const std::vector<AccessColumn>& columns, std::uint32_t rows) {
        out.Tag(reader_protocol::kColumns);
        out.Number(static_cast<std::uint32_t>(columns.size()));
        for (const AccessColumn& c : columns) {
          out.Text(c.name);
          out.Text(FromUtf8(c.accessType));
        }
        out.Number(rows);
        flush();
      },
      [&](const AccessRow& row) {
        out.Tag(reader_protocol::kRow);
        for (const auto& value : row) out.Value(value);
        if (out.Size() >= kFlushSize) flush();
      },
      [&] {
        // Rows go out in large pieces, but at least every so often, so the program sees
        // progress; long stretches without rows still show it that the reading goes on.
        const double quiet = Now() - lastSent;
        if (!out.Empty() && quiet > kFlushInterval) {
          flush();
        } else if (quiet > kAliveInterval) {
          out.Tag(reader_protocol::kAlive);
          flush();
        }
      });
}

void SendError(MessageWriter& out, int kind, const std::string& message) {
  out.Tag(reader_protocol::kError);
  out.Number(static_cast<std::uint32_t>(kind));
  out.Text(FromUtf8(message));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  const reader_system::Pipe pipe = reader_system::Open(argc, argv, arguments);
  if (arguments.size() != 2 || pipe < 0) return 2;
  MessageWriter out(pipe);
  try {
    AccessFileReader reader(arguments[1]);
    while (const std::optional<CString> table = NextTableName()) {
      if (table->empty())
        SendTables(reader, out);
      else
        SendRows(reader, *table, out);
      out.Tag(reader_protocol::kEnd);
      out.Flush();
    }
  } catch (const AccessReadError& e) {
    SendError(out, e.kind, e.message);
  } catch (const std::exception& e) {
    // Anything else the reading throws (a catalog number that does not parse, memory
    // exhausted) comes of what the file holds: it is told as damage, not ended by an abort.
    SendError(out, CDBException::kDamaged, e.what());
  } catch (...) {
    SendError(out, CDBException::kDamaged, "unknown failure");
  }
  out.Flush();
  return 0;
}
