// How time and memory grow with the file: the program the project builds converts the benchmark
// file and the same kind of file at ten times its size, in turn, and the medians of the rounds
// are set side by side with their ratios and the targets. Beside each, the same run made in this
// process times its final phase: from the last source row read to the end of the check (the
// receipts' names, the commit, the check of the new file), which the program does not tell apart.
//
//   scale_bench [RUNS]      (default 3)
//
// The ten-times file is one of the shared benchmark fixtures, kept compressed (200 MB
// unpacked); it is unpacked into a scratch folder that is removed at the end with every
// converted file. Exits 1 when a target is missed.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Run.h"

#include "ResourceUsage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "kolvex-scale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    m_path = pattern;
  }
  ~Scratch() { fs::remove_all(m_path); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

struct Finished {
  int exitCode;
  double seconds;  // elapsed
  rusage usage;    // of the process and the processes it waited for (the readers)
};

// Runs the command with its standard output into `output` and waits for it.
Finished Spawn(const std::vector<std::string>& command, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + command[0]);
  Finished done{};
  int status = 0;
  wait4(pid, &status, 0, &done.usage);
  done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status)) throw std::runtime_error(command[0] + " did not finish");
  done.exitCode = WEXITSTATUS(status);
  return done;
}

struct Measure {
  double seconds;
  double cpu;
  long peakKb;
  long long rows;
  std::uintmax_t fileBytes;  // of the new file
  double finalSeconds = 0;   // of the run in process
};

// The rows the run read, from its report's tables (its ledgers count them again); none when it
// did not convert.
std::optional<long long> RowsConverted(const fs::path& report) {
  const nlohmann::json json = nlohmann::json::parse(std::ifstream(report), nullptr, false);
  const std::string outcome = json.is_object() ? json.value("outcome", "") : "";
  if (outcome != "success" && outcome != "errors") return {};
  long long rows = 0;
  for (const nlohmann::json& table : json.at("tables"))
    rows += table.at("rows_read").get<long long>();
  return rows;
}

// One whole conversion by the program into a new folder of the scratch folder.
Measure Convert(const fs::path& source, const Scratch& scratch) {
  const fs::path target = scratch.Path() / "target";
  fs::remove_all(target);
  fs::create_directory(target);
  const fs::path report = scratch.Path() / "report.json";
  fs::remove(report);  // an earlier round's must not stand for this one
  const Finished done = Spawn({KOLVEX_PROGRAM, "--lang", "en", "--yes", "--quiet", "--report",
                               report.string(), source.string(), target.string()},
                              scratch.Path() / "output.txt");
  const std::optional<long long> rows = RowsConverted(report);
  if (!rows) throw std::runtime_error("the program did not convert " + source.string());
  // ru_maxrss is the largest of the program and its reader processes: the program's own.
  return {done.seconds, ProcessorSeconds(done.usage), done.usage.ru_maxrss, *rows,
          fs::file_size(target / "Kolvex2.dat")};
}

// The final phase of the same run made by the engine in this process: from the last source row
// read to the end of the run.
double FinalPhase(const fs::path& source, const Scratch& scratch) {
  const fs::path target = scratch.Path() / "in-process.dat";
  std::chrono::steady_clock::time_point lastRow;
  RunSettings settings{.english = true};
  settings.onSourceRow = [&lastRow](const SourceProgress&) {
    lastRow = std::chrono::steady_clock::now();
  };
  const RunReport report =
      RunConversion(FromUtf8(source.string()), FromUtf8(target.string()), settings);
  const auto end = std::chrono::steady_clock::now();
  fs::remove(target);
  if (!report.reachedEnd || report.integrity != "ok")
    throw std::runtime_error("the run in process did not convert " + source.string());
  return std::chrono::duration<double>(end - lastRow).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
  double seconds = 0, cpu = 0, peakMb = 0, finalSeconds = 0;
  long long rows = 0;
  double fileMb = 0;
};

Medians Of(const std::vector<Measure>& runs) {
  std::vector<double> seconds, cpu, peak, finals;
  for (const Measure& m : runs) {
    seconds.push_back(m.seconds);
    cpu.push_back(m.cpu);
    peak.push_back(static_cast<double>(m.peakKb) / 1024.0);
    finals.push_back(m.finalSeconds);
  }
  return {Median(seconds),   Median(cpu),
          Median(peak),      Median(finals),
          runs.front().rows, static_cast<double>(runs.front().fileBytes) / (1024.0 * 1024)};
}

// Prints whether the ratio is within its target; false when not.
bool Target(double ratio, double most) {
  const bool met = ratio <= most;
  std::printf("   at most %g: %s\n", most, met ? "met" : "MISSED");
  return met;
}

int Scale(int runs, const fs::path& tenTimesXz) {
  Scratch scratch;
  const fs::path tenTimes = scratch.Path() / "v1-bench-x10.mdb";
  if (Spawn({"xz", "--decompress", "--stdout", tenTimesXz.string()}, tenTimes).exitCode != 0)
    throw std::runtime_error("cannot unpack " + tenTimesXz.string());
  const fs::path once = fs::path(KOLVEX_BENCH_DATA) / "v1-bench.mdb";

  std::vector<Measure> small, large;
  for (int round = 1; round <= runs; ++round) {
    for (const auto& [file, size, measures] :
         {std::tuple(once, "1x", &small), std::tuple(tenTimes, "10x", &large)}) {
      Measure& m = measures->emplace_back(Convert(file, scratch));
      m.finalSeconds = FinalPhase(file, scratch);
      std::printf(
          "round %d of %d, %-3s: %lld source rows in %.2f s; processor %.2f s; "
          "peak memory %ld KB; final phase in process %.3f s\n",
          round, runs, size, m.rows, m.seconds, m.cpu, m.peakKb, m.finalSeconds);
      std::fflush(stdout);
    }
  }
  const Medians a = Of(small), b = Of(large);
  std::printf("medians of %d rounds       1x          10x   10x / 1x   target\n", runs);
  std::printf("source rows      %13lld %12lld %10.2f\n", a.rows, b.rows,
              static_cast<double>(b.rows) / static_cast<double>(a.rows));
  std::printf("new file         %10.1f MB %9.1f MB %10.2f\n", a.fileMb, b.fileMb,
              b.fileMb / a.fileMb);
  std::printf("processor time   %11.2f s %10.2f s %10.2f\n", a.cpu, b.cpu, b.cpu / a.cpu);
  std::printf("elapsed time     %11.2f s %10.2f s %10.2f", a.seconds, b.seconds,
              b.seconds / a.seconds);
  const bool time = Target(b.seconds / a.seconds, 11);
  std::printf("peak memory      %10.1f MB %9.1f MB %10.2f", a.peakMb, b.peakMb,
              b.peakMb / a.peakMb);
  const bool memory = Target(b.peakMb / a.peakMb, 1.3);
  std::printf("final phase      %11.3f s %10.3f s %10.2f   (in process)\n", a.finalSeconds,
              b.finalSeconds, b.finalSeconds / a.finalSeconds);
  // A busy machine changes speed within minutes: each round's own ratio shows how much.
  std::printf("elapsed time, 10x / 1x round by round:");
  for (std::size_t i = 0; i < small.size(); ++i)
    std::printf(" %.2f", large[i].seconds / small[i].seconds);
  std::printf("\nfinal phase, 10x / 1x round by round:");
  for (std::size_t i = 0; i < small.size(); ++i)
    std::printf(" %.2f", large[i].finalSeconds / small[i].finalSeconds);
  std::printf("\n");
  return time && memory ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1 || argc > 2) {
    std::fprintf(stderr, "usage: scale_bench [RUNS]\n");
    return 2;
  }
  try {
    return Scale(runs, KOLVEX_TEN_TIMES_FILE);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scale_bench: %s\n", e.what());
    return 2;
  }
}
