// Cost of the seats map conversion, which reads TBmap once per zone with a filter on the zone:
// in-memory maps of growing size, and the large Access file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "access/AccessFile.h"
#include "converters/Converters.h"
#include "engine/Schema.h"
#include "source/SourceDatabase.h"
#include "sqlite/Database.h"

namespace {

// zones rows in TBezormap and cellsPerZone cells of each zone in TBmap, the zones interleaved
// as a map drawn row by row would leave them.
std::vector<MemoryTable> SeatTables(int zones, int cellsPerZone) {
  MemoryTable zoneTable{
      u"TBezormap",
      {u"ID", u"אזור", u"ארוןX", u"ארוןY", u"תיבהX", u"תיבהY", u"ארוןW", u"ארוןH"},
      {}};
  MemoryTable cellTable{
      u"TBmap", {u"ID", u"אזור", u"שורה", u"כיסא", u"עמוד", u"family", u"privt"}, {}};
  for (int z = 0; z < zones; ++z)
    zoneTable.rows.push_back({FromUtf8(std::to_string(z + 1)),
                              FromUtf8("אזור " + std::to_string(z + 1)), u"10", u"0.5", u"9.5",
                              u"6.25", u"2", u"1.5"});
  int id = 0;
  for (int c = 0; c < cellsPerZone; ++c)
    for (int z = 0; z < zones; ++z)
      cellTable.rows.push_back({FromUtf8(std::to_string(++id)),
                                FromUtf8("אזור " + std::to_string(z + 1)),
                                FromUtf8(std::to_string(c / 40 + 1)),
                                FromUtf8(std::to_string(c % 40 + 1)), u"0", u"כהן", u"דוד"});
  return {zoneTable, cellTable};
}

// A fresh target with the schema in a scratch file.
struct Target {
  explicit Target(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / "Kolvex2.dat";
    std::filesystem::remove(path);
    database.Open(path.u16string());
    CreateSchema(database);
  }
  SQLite::Database database;
  RunContext run;
};

// The conversion alone, inside one transaction as a run does.
void ConvertSeats(CDatabase& source, Target& target) {
  std::optional<SQLite::Database::Transaction> transaction =
      SQLite::Database::Transaction::Begin(target.database);
  if (!transaction) throw std::runtime_error("the scratch target could not begin a transaction");
  TargetWriter writer(std::move(*transaction), source);
  ConvertSeatsMap(source, writer, target.run);
  writer.Finish().transaction.Commit();
}

std::filesystem::path ScratchFolder() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kolvex-seats-bench";
  std::filesystem::create_directories(folder);
  return folder;
}

// Arguments: zones, cells per zone.
void BM_SeatsMapInMemory(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  const int cells = static_cast<int>(state.range(1));
  const std::filesystem::path folder = ScratchFolder();
  for (auto _ : state) {
    state.PauseTiming();
    CDatabase source;
    source.Open(MakeMemorySource(SeatTables(zones, cells)));
    Target target(folder);
    state.ResumeTiming();
    ConvertSeats(source, target);
  }
  state.counters["cells"] = static_cast<double>(zones) * cells;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SeatsMapInMemory)
    ->Args({50, 200})
    ->Args({50, 2000})
    ->Args({50, 10000})
    ->Args({200, 2500})
    ->Unit(benchmark::kMillisecond);

// The large version-1 file (50 zones, 10,000 cells) read through the Access reading layer.
void BM_SeatsMapBenchFile(benchmark::State& state) {
  const std::filesystem::path file = KOLVEX_BENCH_DATA "/v1-bench.mdb";
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("bench/data/v1-bench.mdb is missing");
    return;
  }
  const std::filesystem::path folder = ScratchFolder();
  for (auto _ : state) {
    state.PauseTiming();
    CDatabase source;
    source.Open(OpenAccessFile(file.u16string()));
    Target target(folder);
    state.ResumeTiming();
    ConvertSeats(source, target);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SeatsMapBenchFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
