/*
 * Writes the tables of an Access file as one JSON document, to a file or to standard output.
 * RunDump opens the source and picks the output, and WriteTables then pulls rows from a reader and
 * prints each before asking for the next. The brackets and commas are written by hand, and the
 * JSON library only quotes the single texts. A database error ends in the failed exit code, an
 * output error in the one for a report not written.
 */
#include "cli/Dump.h"

#include <filesystem>
#include <ostream>

#include <nlohmann/json.hpp>

#include "access/AccessFile.h"
#include "cli/TerminalText.h"
#include "engine/Outcome.h"
#include "platform/Files.h"
#include "source/SourceDatabase.h"

namespace {

// The result carries its own quotation marks, with quotes, backslashes and control characters
// escaped, so it can be put into the output as it is.
std::string Json(const CString& text) { return nlohmann::json(ToUtf8(text)).dump(); }

// Streams the tables one row at a time, so that a large file needs no more memory than a
// small one.
void WriteTables(SourceBackend& source, const std::string& fileName, std::ostream& out) {
  out << "{\"format\": \"kolvex-v1-source-truth/1\",\n \"file\": "
      << nlohmann::json(fileName).dump() << ",\n \"tables\": [";
  bool firstTable = true;
  for (const SourceTableInfo& table : source.Tables()) {
    out << (firstTable ? "\n" : ",\n") << "  {\"name\": " << Json(table.name)
        << ",\n   \"columns\": [";
    firstTable = false;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      out << (i ? ", " : "") << "{\"name\": " << Json(table.columns[i].name)
          << ", \"access_type\": " << nlohmann::json(table.columns[i].accessType).dump() << "}";
    out << "],\n   \"rows\": [";
    std::unique_ptr<SourceTableReader> reader = source.OpenTable(table.name);
    SourceRow row;
    bool firstRow = true;
    while (reader->Next(row)) {
      // The separator goes before a row, not after it, because whether another row follows is
      // known only after the next read.
      out << (firstRow ? "\n    [" : ",\n    [");
      firstRow = false;
      for (std::size_t i = 0; i < row.size(); ++i)
        out << (i ? ", " : "") << (row[i] ? Json(*row[i]) : "null");
      out << "]";
    }
    out << "]}";
  }
  out << "]}\n";
}

// A dump makes nothing but its output: one not written is nothing done, and exits as a report
// not written after a start that converted nothing.
int NotWritten() { return ExitCodeOf(Outcome::kRefused, 0, Output::kNotWritten); }

}  // namespace

int RunDump(const std::string& source, const std::optional<std::string>& out,
            std::ostream& standardOut, std::ostream& err) {
  const std::string fileName = Utf8Of(PathOf(source).filename());
  try {
    std::unique_ptr<SourceBackend> backend = OpenAccessFile(FromUtf8(source));
    if (!out) {
      WriteTables(*backend, fileName, standardOut);
      // The flush pushes buffered output out, so that a full disk or a closed pipe shows before
      // success is returned.
      if (!standardOut.flush()) {
        err << "kolvexconv: cannot write to the standard output\n";
        return NotWritten();
      }
      return ExitCodeOf(Outcome::kSuccess);
    }
    const std::optional<std::string> error =
        WriteFileSafely(*out, [&](std::ostream& file) { WriteTables(*backend, fileName, file); });
    if (error) {
      err << "kolvexconv: cannot write " << ForTerminal(*out) << ": " << *error << "\n";
      return NotWritten();
    }
  } catch (const CDBException& e) {
    err << "kolvexconv: " << ForTerminal(source + ": " + e.what(), true) << "\n";
    return ExitCodeOf(Outcome::kFailed);
  }
  return ExitCodeOf(Outcome::kSuccess);
}
