// The whole conversion of an Access file, and its writing part alone.
//
//   conversion_bench full FILE    the run as the program makes it: elapsed and processor
//                                 time, source rows per second, peak memory of the program
//                                 and of its reader process
//   conversion_bench write FILE   the rows first read into memory (not timed), then the
//                                 same run from that memory: everything but the reading
//
// bench/run-benchmarks.sh runs both beside the reading layer alone and the generic route.

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "access/AccessFile.h"
#include "engine/Run.h"

#include "ResourceUsage.h"

namespace {

std::string ScratchTarget() {
  char pattern[] = "/tmp/kolvex-bench-XXXXXX";
  return std::string(mkdtemp(pattern)) + "/Kolvex2.dat";
}

void Report(const char* what, long long rows, double seconds, double cpu) {
  std::printf("%s: %lld source rows in %.2f s (%.0f rows/s); processor %.2f s (%.0f rows/s)\n",
              what, rows, seconds, static_cast<double>(rows) / seconds, cpu,
              static_cast<double>(rows) / cpu);
}

long long TotalRows(const std::vector<CDatabase::TableCount>& counts) {
  long long rows = 0;
  for (const CDatabase::TableCount& t : counts) rows += t.rowsRead;
  return rows;
}

int Full(const std::string& path) {
  const std::string target = ScratchTarget();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  const RunReport report = RunConversion(FromUtf8(path), FromUtf8(target), {.english = true});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  Report("whole conversion", TotalRows(report.rowsRead), seconds, cpu);
  std::printf("  peak memory: program %ld KB, reader process %ld KB; target %ju bytes\n",
              PeakKb(RUSAGE_SELF), PeakKb(RUSAGE_CHILDREN), std::filesystem::file_size(target));
  std::filesystem::remove_all(std::filesystem::path(target).parent_path());
  if (report.sourceOpenError) std::fprintf(stderr, "%s\n", report.sourceOpenError->what());
  return report.reachedEnd ? 0 : 1;
}

// Every table of the file held in memory, as the converters would read it.
std::vector<MemoryTable> LoadTables(const std::string& path, long long& rows) {
  CDatabase db;
  db.Open(OpenAccessFile(FromUtf8(path)));
  std::vector<MemoryTable> tables;
  for (const SourceTableInfo& info : db.Backend().Tables()) {
    std::unique_ptr<SourceTableReader> reader = db.Backend().OpenTable(info.name);
    MemoryTable table{reader->TableName(), reader->Columns(), {}};
    SourceRow row;
    while (reader->Next(row)) table.rows.push_back(row);
    rows += static_cast<long long>(table.rows.size());
    tables.push_back(std::move(table));
  }
  return tables;
}

// A source whose rows stay with the benchmark when the run closes it: freeing them is no part
// of the run.
class Borrowed : public SourceBackend {
 public:
  explicit Borrowed(SourceBackend& rows) : m_rows(rows) {}
  std::vector<SourceTableInfo> Tables() override { return m_rows.Tables(); }
  std::unique_ptr<SourceTableReader> OpenTable(const CString& name) override {
    return m_rows.OpenTable(name);
  }

 private:
  SourceBackend& m_rows;
};

int Write(const std::string& path) {
  long long rows = 0;
  const std::unique_ptr<SourceBackend> memory = MakeMemorySource(LoadTables(path, rows));
  CDatabase source;
  source.Open(std::make_unique<Borrowed>(*memory));
  const std::string target = ScratchTarget();

  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  SQLite::Database db;
  db.Create(FromUtf8(target));
  const RunReport report = RunConversion(source, db, {.english = true});
  db.Close();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report("the run from memory", rows, seconds, CpuSeconds() - cpuStart);
  std::filesystem::remove_all(std::filesystem::path(target).parent_path());
  return report.reachedEnd ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: conversion_bench full|write FILE\n");
    return 2;
  }
  const std::string mode = argv[1];
  try {
    return mode == "full" ? Full(argv[2]) : Write(argv[2]);
  } catch (const CDBException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
