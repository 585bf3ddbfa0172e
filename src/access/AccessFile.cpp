// OpenAccessFile: an Access file read by kolvexconv-reader processes, with the rows streamed
// over a pipe. One process lists the tables and reads them in turn (starting a process and
// opening the file takes longer than many tables take to read); a second, started once the
// tables are listed, serves while two tables are read at once, and more start if more are.
// The file is opened once; every process reads that open file, so a path renamed or replaced
// meanwhile changes nothing.

#include "access/AccessFile.h"

#include <memory>

#include "access/ReaderProcess.h"
#include "access/ReaderProtocol.h"

namespace {

// Turns a failure the reader reports into the user's message.
[[noreturn]] void ThrowReaderError(ReaderProcess& process, const CString& table) {
  const std::uint32_t kind = process.ReadNumber();
  CString detail;
  process.ReadText(detail);
  process.Stop();
  switch (kind) {
    case CDBException::kCannotOpen: throw CDBException::NotAnAccessFile();
    case CDBException::kMissingTable: throw CDBException::MissingTable(table);
    default: throw CDBException::Damaged();
  }
}

[[noreturn]] void Garbled(ReaderProcess& process) {
  process.Stop();
  throw CDBException::Damaged();
}

// The reader processes waiting for a request.
using IdleProcesses = std::vector<std::unique_ptr<ReaderProcess>>;

class AccessTableReader : public SourceTableReader {
 public:
  // process: a reader process waiting for a request; it goes back to idle once it has sent
  // the whole table.
  AccessTableReader(std::unique_ptr<ReaderProcess> process, const CString& table,
                    std::shared_ptr<IdleProcesses> idle)
      : m_process(std::move(process)), m_name(table), m_idle(std::move(idle)) {
    std::string request = ToUtf8(table);
    request += '\0';
    m_process->Send(request);
    const char tag = m_process->ReadTag();
    if (tag == reader_protocol::kError) ThrowReaderError(*m_process, table);
    if (tag != reader_protocol::kColumns) Garbled(*m_process);
    const std::uint32_t count = m_process->ReadNumber();
    if (count > 4096) Garbled(*m_process);
    m_columns.resize(count);
    m_types.resize(count);
    CString type;
    for (std::uint32_t i = 0; i < count; ++i) {
      m_process->ReadText(m_columns[i]);
      m_process->ReadText(type);
      m_types[i] = ToUtf8(type);
    }
    m_catalogRows = m_process->ReadNumber();
  }

  const CString& TableName() const override { return m_name; }
  const std::vector<CString>& Columns() const override { return m_columns; }
  const std::vector<std::string>& Types() const { return m_types; }
  std::optional<long long> CatalogRows() const override { return m_catalogRows; }

  bool Next(SourceRow& row) override {
    if (m_done) return false;
    while (true) {
      const char tag = m_process->ReadTag();
      if (tag == reader_protocol::kRow) break;
      if (tag == reader_protocol::kAlive) continue;
      if (tag == reader_protocol::kEnd) {
        m_idle->push_back(std::move(m_process));
        m_done = true;
        return false;
      }
      if (tag == reader_protocol::kError) ThrowReaderError(*m_process, m_name);
      Garbled(*m_process);
    }
    row.resize(m_columns.size());
    for (SourceValue& value : row) m_process->ReadValue(value);
    return true;
  }

 private:
  std::unique_ptr<ReaderProcess> m_process;
  CString m_name;
  std::shared_ptr<IdleProcesses> m_idle;
  std::vector<CString> m_columns;
  std::vector<std::string> m_types;
  long long m_catalogRows = 0;
  bool m_done = false;
};

class AccessSource : public SourceBackend {
 public:
  explicit AccessSource(const std::string& path)
      : m_file(path), m_reader(ReaderExecutable()), m_idle(std::make_shared<IdleProcesses>()) {
    std::unique_ptr<ReaderProcess> process = StartProcess();
    process->Send(std::string_view("\0", 1));  // the empty name: the list of tables
    while (true) {
      const char tag = process->ReadTag();
      if (tag == reader_protocol::kEnd) break;
      if (tag == reader_protocol::kError) ThrowReaderError(*process, CString());
      if (tag != reader_protocol::kTableName) Garbled(*process);
      ListedTable& table = m_tables.emplace_back();
      process->ReadText(table.name);
      const std::uint32_t rows = process->ReadNumber();
      if (rows != reader_protocol::kUnknownCount) table.rows = rows;
    }
    // A second process starts now, ready for a table read while another is: started only
    // then, the program would wait for it to open the file.
    m_idle->push_back(StartProcess());
    m_idle->push_back(std::move(process));
  }

  std::vector<SourceTableInfo> Tables() override {
    std::vector<SourceTableInfo> infos;
    for (const ListedTable& table : m_tables) {
      AccessTableReader reader(TakeProcess(), table.name, m_idle);
      SourceTableInfo info{table.name, {}};
      for (std::size_t i = 0; i < reader.Columns().size(); ++i)
        info.columns.push_back({reader.Columns()[i], reader.Types()[i]});
      infos.push_back(std::move(info));
    }
    return infos;
  }

  std::unique_ptr<SourceTableReader> OpenTable(const CString& name) override {
    for (const ListedTable& table : m_tables)
      if (AccessTextEquals(table.name, name))
        return std::make_unique<AccessTableReader>(TakeProcess(), table.name, m_idle);
    throw CDBException::MissingTable(name);
  }

  std::optional<long long> CatalogRows(const CString& name) const override {
    for (const ListedTable& table : m_tables)
      if (AccessTextEquals(table.name, name)) return table.rows;
    return std::nullopt;
  }

 private:
  ReaderSource m_file;
  std::string m_reader;  // the reader's executable
  std::shared_ptr<IdleProcesses> m_idle;
  struct ListedTable {
    CString name;
    std::optional<long long> rows;  // as the catalog holds it
  };
  std::vector<ListedTable> m_tables;

  std::unique_ptr<ReaderProcess> StartProcess() const {
    return std::make_unique<ReaderProcess>(std::vector<std::string>{m_reader, m_file.ReaderPath()},
                                           ReaderLimits{}, m_file.File());
  }

  // An idle process, or a new one when every process is reading a table.
  std::unique_ptr<ReaderProcess> TakeProcess() {
    if (m_idle->empty()) return StartProcess();
    std::unique_ptr<ReaderProcess> process = std::move(m_idle->back());
    m_idle->pop_back();
    return process;
  }
};

}  // namespace

std::unique_ptr<SourceBackend> OpenAccessFile(const CString& path) {
  return std::make_unique<AccessSource>(ToUtf8(path));
}
