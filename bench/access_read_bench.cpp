// Reads every row and column of an Access file the way the converters do (CRecordset,
// GetFieldValue by name) and reports rows per second and the peak memory of the program
// and of its reader process. The memory of either must not grow with the file.
//
//   access_read_bench [FILE ...]      (default: the sample and bench/data/v1-bench.mdb)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "access/AccessFile.h"
#include "source/SourceDatabase.h"

#include "ResourceUsage.h"

namespace {

void ReadAll(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  CDatabase db;
  db.Open(OpenAccessFile(FromUtf8(path)));
  long long rows = 0, cells = 0, units = 0;
  for (const SourceTableInfo& table : db.Backend().Tables()) {
    CRecordset rs(&db);
    rs.Open(u"SELECT * FROM " + table.name);
    if (!rs.IsBOF()) rs.MoveFirst();
    CString value;
    for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
      for (const SourceColumnInfo& column : table.columns) {
        rs.GetFieldValue(column.name, value);
        units += value.size();
        ++cells;
      }
    }
  }
  db.Close();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf(
      "%s\n  %lld rows, %lld values (%lld text units) in %.2f s: %.0f rows/s\n"
      "  processor time %.2f s: %.0f rows per processor second\n",
      path.c_str(), rows, cells, units, seconds, static_cast<double>(rows) / seconds, cpu,
      static_cast<double>(rows) / cpu);
  std::printf("  peak memory so far: program %ld KB, reader processes %ld KB\n",
              PeakKb(RUSAGE_SELF), PeakKb(RUSAGE_CHILDREN));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) files = {KOLVEX_TEST_DATA "/v1-sample.mdb", KOLVEX_BENCH_DATA "/v1-bench.mdb"};
  try {
    for (const std::string& file : files) ReadAll(file);
  } catch (const CDBException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
