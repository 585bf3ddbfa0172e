// The command line, run as a user runs it: the real program on real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "TestSupport.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Result {
  int exitCode;
  std::string out, err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs kolvexconv with the arguments, without a terminal; its standard output goes to a file,
// or as stdoutRedirection says.
Result RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                  const std::string& stdoutRedirection = "") {
  std::string command = Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv");
  for (const std::string& a : args) command += " " + Quote(a);
  command += " </dev/null " +
             (stdoutRedirection.empty() ? ">" + Quote(dir / "out.txt") : stdoutRedirection) +
             " 2>" + Quote(dir / "err.txt");
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out.txt"),
          ReadFile(dir / "err.txt")};
}

// The exit code of a shell command; -1 when it ended by a signal.
int ExitCodeOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, ConvertsAndReports) {
  TempDir dir;
  fs::create_directory(dir.Path() / "out");
  Result r = RunProgram(dir, {"--lang", "en", "--report", dir / "report.json",
                              TestData("v1-sample.mdb"), dir / "out"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Database convereted successfully!"), std::string::npos);
  EXPECT_NE(r.out.find("TBmitpall: "), std::string::npos);  // the summary

  nlohmann::json report = LoadJson(dir / "report.json");
  EXPECT_EQ(report["outcome"], "success");
  EXPECT_EQ(report["counters"],
            (nlohmann::json{
                {"final_db_error_code", 0}, {"member_row_errors", 0}, {"letter_body_errors", 0}}));
  EXPECT_GT(report["refused_statements"].get<int>(), 0);
  EXPECT_EQ(report["tables"].size(), 12u);
  EXPECT_EQ(report["tables"][0]["source"], "TBmitpall");
  EXPECT_EQ(report["target"], (dir.Path() / "out" / "Kolvex2.dat").string());
  EXPECT_TRUE(report["backup"].is_null());
  EXPECT_EQ(report["message"].get<std::string>().rfind("Database convereted successfully!", 0), 0u);

  // Every refused record named, with its source row and key; the first in the summary too.
  const nlohmann::json& refused = report["refused"];
  ASSERT_EQ(refused.size(), report["refused_statements"].get<std::size_t>());
  nlohmann::json first = refused[0];
  EXPECT_EQ(first["record"],
            (nlohmann::json{{"kind", "member"},
                            {"label", "no. 0, \u2068מספר אפס חבר\u2069"},
                            {"amount", nullptr},
                            {"date", nullptr},
                            {"reason", "another member already has the number 0"}}));
  first.erase("record");
  EXPECT_EQ(first, (nlohmann::json{{"source_table", "TBmitpall"},
                                   {"source_row", 40},
                                   {"source_key", "0"},
                                   {"target_table", "members"},
                                   {"code", 1555},
                                   {"reason", "UNIQUE constraint failed: members.id"}}));
  // The summary names each record in a person's words.
  EXPECT_NE(r.out.find("  receipt no. 1006, member 137, 2012-05-31, 54.50, to קבלה כפולה: another "
                       "receipt already has the number 1006\n"),
            std::string::npos)
      << r.out;
  // Every record and amount accounted for, in one line of the outcome and a ledger per table.
  EXPECT_NE(report["message"].get<std::string>().find("\nEvery record is accounted for: "),
            std::string::npos);
  ASSERT_EQ(report["ledgers"].size(), 12u);
  for (const nlohmann::json& ledger : report["ledgers"])
    EXPECT_TRUE(ledger["balanced"].get<bool>()) << ledger;
  EXPECT_EQ(report["ledgers"][2], (nlohmann::json{{"source_table", "TBkabalot"},
                                                  {"kind", "receipts"},
                                                  {"rows_read", 114},
                                                  {"rows_written", 113},
                                                  {"rows_refused", 1},
                                                  {"rows_left_out", 0},
                                                  {"left_out_rules", nlohmann::json::array()},
                                                  {"rows_not_from_source", 0},
                                                  {"amount_read", 71879.92},
                                                  {"amount_written", 71825.42},
                                                  {"amount_refused", 54.5},
                                                  {"amount_left_out", 0.0},
                                                  {"balanced", true}}));
  // What arrived is what the file holds, and the file is sound.
  const std::string target = dir.Path() / "out" / "Kolvex2.dat";
  ASSERT_EQ(report["written"].size(), 20u);
  for (const nlohmann::json& t : report["written"])
    EXPECT_EQ(QueryRows(target, "select count(*) from " + t["table"].get<std::string>()),
              (Rows{{Cell(std::to_string(t["rows"].get<long long>()))}}))
        << t;
  EXPECT_EQ(report["written"][0], (nlohmann::json{{"table", "members"}, {"rows", 150}}));
  EXPECT_EQ(report["integrity"], "ok");

  // Again into the same folder: without a terminal and without --yes nothing is touched.
  r = RunProgram(dir, {"--report", dir / "report.json", TestData("v1-sample.mdb"), dir / "out"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--yes"), std::string::npos);
  EXPECT_EQ(LoadJson(dir / "report.json")["outcome"], "refused");
  EXPECT_FALSE(fs::exists(dir.Path() / "out" / "Kolvex2.dat.bak"));

  r = RunProgram(dir, {"--yes", "--quiet", "--report", dir / "report.json",
                       TestData("v1-sample.mdb"), dir / "out"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find("TBmitpall"), std::string::npos);
  // The message names the new file and the backup, in full (in Hebrew here).
  EXPECT_NE(r.out.find("מסד הנתונים החדש:\n" + (dir.Path() / "out" / "Kolvex2.dat").string() +
                       "\nהקובץ הקודם נשמר בשם:\n" +
                       (dir.Path() / "out" / "Kolvex2.dat.bak").string() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(LoadJson(dir / "report.json")["backup"],
            (dir.Path() / "out" / "Kolvex2.dat.bak").string());
  EXPECT_TRUE(fs::exists(dir.Path() / "out" / "Kolvex2.dat.bak"));
}

// A table the run opens but finds empty is still listed, with 0 rows read (TBmap is not opened:
// there is no zone to read cells for).
TEST(CommandLine, ReportsEmptyTables) {
  TempDir dir;
  Result r = RunProgram(dir, {"--lang", "en", "--report", dir / "report.json",
                              TestData("v1-empty.mdb"), dir.Path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("TBteromot: 0"), std::string::npos) << r.out;
  nlohmann::json report = LoadJson(dir / "report.json");
  ASSERT_EQ(report["tables"].size(), 11u);
  for (const nlohmann::json& table : report["tables"]) {
    EXPECT_NE(table["source"], "TBmap");
    EXPECT_EQ(table["rows_read"], 0) << table;
  }
}

// A copy of the sample whose catalog counts 70 rows for TBeroeihashboa, which holds 65: the
// count in its table definition (Jet 4: offset 16 of the definition page) is rewritten.
std::string SampleWithStaleCount(const TempDir& dir) {
  std::string bytes = ReadFile(TestData("v1-sample.mdb"));
  constexpr std::size_t kPage = 4096;
  int patched = 0;
  for (std::size_t page = 0; page + kPage <= bytes.size(); page += kPage) {
    std::uint32_t rows;
    std::memcpy(&rows, &bytes[page + 16], sizeof rows);
    if (bytes[page] != 2 || bytes[page + 1] != 1 || rows != 65) continue;
    rows = 70;
    std::memcpy(&bytes[page + 16], &rows, sizeof rows);
    ++patched;
  }
  EXPECT_EQ(patched, 1);  // the only table of 65 rows
  const std::string path = dir / "stale-count.mdb";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Each table's row count in the catalog is reported beside the rows read; where a table's
// reading found another number, the report and standard error warn, and the run still succeeds.
TEST(CommandLine, CatalogRowCountsAndTheirWarning) {
  TempDir dir;
  const std::string stale = SampleWithStaleCount(dir);
  struct Case {
    std::string source, lang, warning;  // warning: none when empty
  };
  for (const Case& c :
       {Case{TestData("v1-sample.mdb"), "en", ""},
        Case{stale, "en",
             "Table TBeroeihashboa: the old database's catalog lists 70 rows, but 65 were "
             "found in it (the count may be out of date, or rows were lost)."},
        Case{stale, "he",
             "טבלה TBeroeihashboa: לפי הקטלוג של המסד הישן יש בה 70 רשומות, אך נמצאו בה 65"}}) {
    SCOPED_TRACE(c.source + " " + c.lang);
    for (const bool quiet : {false, true}) {
      fs::remove_all(dir.Path() / "out");
      fs::create_directory(dir.Path() / "out");
      std::vector<std::string> args = {"--lang", c.lang,     "--report", dir / "report.json",
                                       c.source, dir / "out"};
      if (quiet) args.insert(args.begin(), "--quiet");
      Result r = RunProgram(dir, args);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      const nlohmann::json report = LoadJson(dir / "report.json");
      for (const nlohmann::json& table : report["tables"]) {
        const bool staleTable = !c.warning.empty() && table["source"] == "TBeroeihashboa";
        EXPECT_EQ(table["catalog_rows"], staleTable ? nlohmann::json(70) : table["rows_read"])
            << table;
      }
      if (c.warning.empty()) {
        EXPECT_EQ(report["warnings"], nlohmann::json::array());
        EXPECT_EQ(r.err, "");
        continue;
      }
      ASSERT_EQ(report["warnings"].size(), 1u) << report["warnings"];
      // The report keeps the warning as the dialog shows it, the table's name set apart.
      std::string shown = c.warning;
      if (c.lang == "he")
        shown.replace(shown.find("TBeroeihashboa"), 14, "\u2066TBeroeihashboa\u2069");
      EXPECT_EQ(report["warnings"][0].get<std::string>().rfind(shown, 0), 0u) << report["warnings"];
      EXPECT_EQ(r.err.rfind((c.lang == "en" ? "Warning: " : "אזהרה: ") + c.warning, 0), 0u)
          << r.err;
      EXPECT_EQ(r.out.find(c.warning), std::string::npos);  // a warning goes to standard error
    }
  }
}

TEST(CommandLine, ExitCodes) {
  TempDir dir;
  std::ofstream(dir / "text.mdb") << "not an Access file";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string outcome;  // empty: no report expected
  } cases[] = {
      {{TestData("v1-members-missing-obligation-column.mdb"), dir.Path().string()}, 1, "errors"},
      {{"", dir.Path().string()}, 2, "refused"},
      {{dir / "missing.mdb", dir.Path().string()}, 2, "refused"},
      {{TestData("v1-sample.mdb"), dir / "missing"}, 2, "refused"},
      {{"--lang", "fr", TestData("v1-sample.mdb"), dir.Path().string()}, 2, ""},
      {{"--yes", "--no", TestData("v1-sample.mdb"), dir.Path().string()}, 2, ""},
      {{TestData("v1-sample.mdb")}, 2, ""},
      {{dir / "text.mdb", dir.Path().string()}, 3, "failed"},
      {{TestData("v1-no-table-TBdoc.mdb"), dir.Path().string()}, 4, "aborted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    fs::remove(dir / "report.json");
    fs::remove(dir / "Kolvex2.dat");
    std::vector<std::string> args = {"--yes", "--report", dir / "report.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunProgram(dir, args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (c.outcome.empty()) {
      EXPECT_NE(r.err.find("kolvexconv [--lang he|en]"), std::string::npos) << r.err;  // the usage
    } else {
      EXPECT_EQ(LoadJson(dir / "report.json")["outcome"], c.outcome);
    }
  }
}

// A folder another run holds (its lock on the folder itself) is refused before the question:
// exit 2, the message in the interface language, the earlier file where it was.
// A second run into a folder where a run is in progress is refused before its question; a
// lock another program holds on the folder is told as that. Neither touches anything.
TEST(CommandLine, AFolderInUseIsRefused) {
  TempDir dir;
  const fs::path folder = dir.Path() / "target";
  fs::create_directory(folder);
  std::ofstream(folder / "Kolvex2.dat") << "earlier";
  const auto runsInto = [&](const std::string& lang) {
    return RunProgram(dir, {"--lang", lang, "--yes", "--report", dir / "report.json",
                            TestData("v1-sample.mdb"), folder.string()});
  };

  // A run of the benchmark file, long enough for the two runs below to meet it.
  const std::string first = Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv") +
                            " --lang en --yes --quiet " + Quote(KOLVEX_BENCH_FILE) + " " +
                            Quote(folder.string()) + " >" + Quote(dir / "first.txt") + " 2>&1 &";
  ASSERT_EQ(std::system(first.c_str()), 0);
  const auto running = [&] {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("Kolvex2.dat.kolvexconv-")) return true;
    return false;
  };
  for (int waited = 0; waited < 3000 && !running(); ++waited) usleep(1000);
  ASSERT_TRUE(running()) << ReadFile(dir / "first.txt");
  for (const auto& [lang, text] :
       {std::pair{"en", "Another conversion into this target folder is in progress."},
        std::pair{"he", "המרה אחרת לתיקית היעד הזו מתבצעת כעת."}}) {
    Result r = runsInto(lang);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    EXPECT_EQ(LoadJson(dir / "report.json")["outcome"], "refused");
  }
  // The first run holds the folder until it ends, after its new file has taken the name.
  const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  for (int waited = 0; waited < 60000 && flock(held, LOCK_EX | LOCK_NB) != 0; ++waited)
    usleep(1000);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0) << ReadFile(dir / "first.txt");
  EXPECT_EQ(ReadFile(folder / "Kolvex2.dat.bak"), "earlier");
  fs::remove(folder / "Kolvex2.dat");
  fs::rename(folder / "Kolvex2.dat.bak", folder / "Kolvex2.dat");

  Result r = runsInto("en");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Another program holds a lock on the target folder."), std::string::npos)
      << r.err;
  close(held);
  EXPECT_EQ(ReadFile(folder / "Kolvex2.dat"), "earlier");
  EXPECT_FALSE(fs::exists(folder / "Kolvex2.dat.bak"));
}

// An output that names an input, through any path or link, and a source that is the target
// file itself are refused before anything is written or moved.
TEST(CommandLine, OutputsThatNameAnInputAreRefused) {
  TempDir dir;
  const std::string source = dir / "Kolvex.dat";
  fs::copy_file(TestData("v1-sample.mdb"), source);
  const std::string sourceBytes = ReadFile(source);
  fs::create_directory(dir / "out");
  fs::create_symlink(source, dir / "link-to-source");
  const std::string earlier = dir / "earlier";
  fs::create_directory(earlier);
  std::ofstream(earlier + "/Kolvex2.dat") << "earlier";
  const std::string sourceInTarget = dir / "in-target";
  fs::create_directory(sourceInTarget);
  fs::copy_file(source, sourceInTarget + "/Kolvex2.dat");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--report", source, source, dir / "out"}, "is the old database or the new one"},
      {{"--report", dir / "link-to-source", source, dir / "out"},
       "is the old database or the new one"},
      {{"--report", dir / "out/../out/Kolvex2.dat", source, dir / "out"},
       "is the old database or the new one"},
      {{"--report", earlier + "/./Kolvex2.dat", source, earlier},
       "is the old database or the new one"},
      {{"--dump", source, dir / "link-to-source"}, "is the old database itself"},
      {{"--dump", source, source}, "is the old database itself"},
      {{sourceInTarget + "/Kolvex2.dat", sourceInTarget},
       "is the file 'Kolvex2.dat' of the target folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"--lang", "en", "--yes"};
    if (c.args[0] == "--dump") args.clear();
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunProgram(dir, args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFile(source), sourceBytes);
  EXPECT_TRUE(fs::is_symlink(dir / "link-to-source"));
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  EXPECT_EQ(ReadFile(earlier + "/Kolvex2.dat"), "earlier");
  EXPECT_EQ(ReadFile(sourceInTarget + "/Kolvex2.dat"), sourceBytes);
  for (const std::string& folder : {earlier, sourceInTarget})
    EXPECT_FALSE(fs::exists(folder + "/Kolvex2.dat.bak"));
}

// A link at TARGET/Kolvex2.dat, live or dangling, is an earlier file: asked about, and moved
// aside as the link itself; the new file is a regular file in the target folder, and what
// the link names is never written.
TEST(CommandLine, ALinkInPlaceOfTheTargetIsMovedAsideAsItIs) {
  TempDir dir;
  fs::create_directory(dir / "elsewhere");
  std::ofstream(dir / "elsewhere/other.dat") << "other";
  for (const std::string& named :
       {std::string(dir / "elsewhere/other.dat"), std::string(dir / "elsewhere/missing.dat")}) {
    SCOPED_TRACE(named);
    const fs::path folder = dir.Path() / "out";
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::create_symlink(named, folder / "Kolvex2.dat");

    Result r = RunProgram(dir, {"--lang", "en", TestData("v1-sample.mdb"), folder.string()});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("There is already a file named 'Kolvex2.dat'"), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / "Kolvex2.dat"));

    r = RunProgram(dir, {"--lang", "en", "--yes", TestData("v1-sample.mdb"), folder.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / "Kolvex2.dat.bak"));
    EXPECT_EQ(fs::read_symlink(folder / "Kolvex2.dat.bak"), named);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "Kolvex2.dat")));
    EXPECT_EQ(QueryRows(folder / "Kolvex2.dat", "select count(*) from members"),
              (Rows{{Cell("150")}}));
  }
  EXPECT_EQ(ReadFile(dir / "elsewhere/other.dat"), "other");
  EXPECT_FALSE(fs::exists(dir / "elsewhere/missing.dat"));
}

// A report that cannot be written is told; a conversion then ends with 5, anything else keeps
// its own code.
TEST(CommandLine, AnUnwritableReportIsTold) {
  TempDir dir;
  const std::string report = dir / "missing/report.json";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{TestData("v1-sample.mdb"), dir.Path().string()}, 5},
      {{TestData("v1-members-missing-obligation-column.mdb"), dir.Path().string()}, 5},
      {{dir / "missing.mdb", dir.Path().string()}, 2},
      {{TestData("v1-no-table-TBdoc.mdb"), dir.Path().string()}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    fs::remove(dir / "Kolvex2.dat");
    std::vector<std::string> args = {"--lang", "en", "--report", report};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunProgram(dir, args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE(r.err.find("The report could not be written to " + report + ": "), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir / "missing"));
  }
}

// --dump into what exists and is not a regular file (a pipe, a device) writes into it and
// never removes or replaces it, even when the source turns out damaged.
TEST(CommandLine, DumpNeverReplacesWhatItDidNotCreate) {
  TempDir dir;
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::string> outputs = {pipe};
  // A copy of /dev/null's node, made only where the test may make device nodes.
  const std::string device = dir / "null";
  if (geteuid() == 0 && mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    outputs.push_back(device);

  for (const std::string& output : outputs) {
    for (const std::string source : {"damaged/nullderef_map_find_next_jet3.mdb", "v1-sample.mdb"}) {
      SCOPED_TRACE(output + " " + source);
      struct stat before;
      ASSERT_EQ(lstat(output.c_str(), &before), 0);
      // The pipe is read as it is written; the test holds a writer until the program ends.
      const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
      const int writer = open(pipe.c_str(), O_WRONLY);
      ASSERT_GE(reader, 0);
      ASSERT_GE(writer, 0);
      fcntl(reader, F_SETFL, 0);
      std::string received;
      std::thread reading([&] {
        char buffer[65536];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
      });
      Result r = RunProgram(dir, {"--dump", TestData(source), output});
      close(writer);
      reading.join();
      close(reader);

      const bool damaged = source.rfind("damaged/", 0) == 0;
      EXPECT_EQ(r.exitCode, damaged ? 3 : 0) << r.err;
      struct stat after;
      ASSERT_EQ(lstat(output.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_rdev, before.st_rdev);
      if (output == pipe && !damaged) {
        EXPECT_EQ(nlohmann::json::parse(received)["tables"].size(), 12u);
      }
    }
  }
  // Nothing else was made beside them.
  std::set<std::string> names = {"out.txt", "err.txt"};
  for (const std::string& output : outputs) names.insert(fs::path(output).filename().string());
  std::set<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
    found.insert(entry.path().filename().string());
  EXPECT_EQ(found, names);
}

// A dump to a standard output that cannot be written is told, not lost silently.
TEST(CommandLine, DumpToAClosedStandardOutputFails) {
  TempDir dir;
  Result r = RunProgram(dir, {"--dump", TestData("v1-sample.mdb")}, ">&-");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("cannot write to the standard output"), std::string::npos) << r.err;
}

// Without arguments and without a desktop, words in both languages instead of Qt's abort.
TEST(CommandLine, NoDesktopIsToldInWords) {
  TempDir dir;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv") +
                              " </dev/null >" + Quote(dir / "out.txt") + " 2>" +
                              Quote(dir / "err.txt");
  EXPECT_EQ(ExitCodeOf(command), 2);
  const std::string err = ReadFile(dir / "err.txt");
  EXPECT_NE(err.find("the conversion dialog needs a desktop"), std::string::npos) << err;
  EXPECT_NE(err.find("חלון ההמרה זקוק לשולחן עבודה"), std::string::npos) << err;
}

// A closed standard output and a file-size limit end in words, not in a signal; the closed
// output still lets the run finish and write its report.
TEST(CommandLine, ClosedOutputAndFileSizeLimitEndInWords) {
  TempDir dir;
  fs::create_directory(dir / "out");
  const std::string run = Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv") +
                          " --lang en --report " + Quote(dir / "report.json") + " " +
                          Quote(TestData("v1-sample.mdb")) + " " + Quote(dir / "out");
  // The summary's reader is gone before the run ends; the run still ends and reports.
  EXPECT_EQ(ExitCodeOf("bash -c " + Quote(run + " 2>" + Quote(dir / "err.txt") +
                                          " | true; exit ${PIPESTATUS[0]}")),
            0);
  EXPECT_EQ(LoadJson(dir / "report.json")["outcome"], "success");

  // A file-size limit (32 KB) is a full disk, told as one.
  fs::remove(dir / "out/Kolvex2.dat");
  EXPECT_EQ(ExitCodeOf("bash -c " +
                       Quote("ulimit -f 32; " + run + " >" + Quote(dir / "out.txt") + " 2>&1")),
            3);
  const std::string out = ReadFile(dir / "out.txt");
  EXPECT_NE(out.find("the disk is full"), std::string::npos) << out;
  EXPECT_NE(out.find("Nothing was converted."), std::string::npos) << out;
}

TEST(CommandLine, HelpAndVersion) {
  TempDir dir;
  Result r = RunProgram(dir, {"--lang", "en", "--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Exit codes"), std::string::npos);
  r = RunProgram(dir, {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("קודי יציאה"), std::string::npos);
  r = RunProgram(dir, {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("kolvexconv ", 0), 0u);
}

// The text of a PDF as pdftotext (Debian's poppler-utils) reads it, layout kept or not, without
// the direction marks it puts around right-to-left and embedded runs, its ligatures spelled
// out.
std::string PdfText(const std::string& pdf, bool layout) {
  const std::string out = pdf + ".txt";
  EXPECT_EQ(ExitCodeOf("pdftotext -enc UTF-8 " + std::string(layout ? "-layout " : "") +
                       Quote(pdf) + " " + Quote(out) + " 2>/dev/null"),
            0)
      << "pdftotext (poppler-utils) could not read " << pdf;
  std::string text = ReadFile(out);
  const std::pair<std::string, std::string> replacements[] = {
      {"\u202a", ""},   {"\u202b", ""},   {"\u202c", ""},   {"\u202d", ""},    {"\u202e", ""},
      {"\ufb00", "ff"}, {"\ufb01", "fi"}, {"\ufb02", "fl"}, {"\ufb03", "ffi"}, {"\ufb04", "ffl"}};
  for (const auto& [from, to] : replacements)
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

// The text with each run of white space, line ends included, as one space.
std::string Words(const std::string& text) {
  std::string words;
  for (char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!space)
      words += c;
    else if (!words.empty() && words.back() != ' ')
      words += ' ';
  }
  return words;
}

// --report FILE.pdf (the extension in any case) writes a printable report in the interface
// language, read back here as text: the files, the outcome, the warnings, each ledger's figures
// (on one line of the table) and the refused records in a person's words.
TEST(CommandLine, WritesAPrintableReport) {
  TempDir dir;
  const std::string source = TestData("v1-sample.mdb");
  struct Case {
    std::string lang, reportName;
    std::vector<std::string> phrases;
  } cases[] = {
      {"en",
       "report.pdf",
       {"Conversion report", "Backup of the earlier file none",
        "Outcome Database convereted successfully!",
        "receipts 71,825.42 (and 54.50 refused, listed in the details)", "Warnings none",
        "Records and amounts: read = written + refused + left out", "receipts TBkabalot",
        "3 left out: fees whose number is not above 0 are not converted",
        "Records the new database refused: 7", "no. 1006, member 137, 2012-05-31, 54.50, to",
        "another receipt already has the number 1006"}},
      {"he",
       "report.PDF",
       {"דוח המרה", "גיבוי הקובץ הקודם אין", "התוצאה מסד הנתונים הומר בהצלחה!", "הסכומים מתאזנים",
        "אזהרות אין", "קבלות TBkabalot", "דמי חבר שמספרם אינו גדול", "תרומות והתחייבויות",
        "כבר קיימת רשומה מסוג קבלה עם המספר 1006"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reportName);
    const std::string folder = dir / ("out-" + c.lang);
    fs::create_directory(folder);
    const std::string pdf = dir / c.reportName;
    Result r = RunProgram(dir, {"--lang", c.lang, "--quiet", "--report", pdf, source, folder});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Qt's own notes (no runtime folder, say) stay off the terminal.
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(ReadFile(pdf).rfind("%PDF-", 0), 0u);
    const std::string text = Words(PdfText(pdf, false));
    for (const std::string& phrase : {source, folder + "/Kolvex2.dat"})
      EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
    for (const std::string& phrase : c.phrases)
      EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
    // The receipts' amounts: read, written, refused and left out, with two decimals and
    // thousands separated.
    const std::string layout = PdfText(pdf, true);
    const std::size_t amountRead = layout.find("71,879.92");
    ASSERT_NE(amountRead, std::string::npos) << layout;
    const std::size_t lineStart = layout.rfind('\n', amountRead) + 1;  // 0 on the first line
    const std::string line = layout.substr(lineStart, layout.find('\n', amountRead) - lineStart);
    for (const char* figure : {"71,825.42", "54.50", "0.00"})
      EXPECT_NE(line.find(figure), std::string::npos) << figure << " in " << line;
  }

  // A run that converted nothing reports it too: here the overwrite question unanswered.
  Result r =
      RunProgram(dir, {"--lang", "en", "--report", dir / "again.Pdf", source, dir / "out-en"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(Words(PdfText(dir / "again.Pdf", false)).find("Outcome No answer could be given here"),
            std::string::npos);
  // One that cannot be written is told, and the conversion ends with 5.
  r = RunProgram(dir, {"--lang", "en", "--yes", "--report", dir / "missing/report.pdf", source,
                       dir / "out-en"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_NE(r.err.find("The report could not be written to " + dir / "missing/report.pdf" + ": "),
            std::string::npos)
      << r.err;
}

}  // namespace

// A desktop that is named but cannot be reached (a display no server listens on, a platform
// plugin that does not exist) is told in words with exit 2, as none at all is, never by Qt's
// abort.
TEST(CommandLine, UnreachableDesktopIsToldInWords) {
  int display = 99;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
  const std::string displayName = "DISPLAY=:" + std::to_string(display);
  const std::string cases[][2] = {
      {"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + displayName, displayName},
      {"env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=nonesuch", "QT_QPA_PLATFORM=nonesuch"},
  };
  for (const auto& [environment, named] : cases) {
    TempDir dir;
    const std::string command =
        environment + " " + Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv") +
        " </dev/null >" + Quote(dir / "out.txt") + " 2>" + Quote(dir / "err.txt");
    EXPECT_EQ(ExitCodeOf(command), 2) << environment;
    const std::string err = ReadFile(dir / "err.txt");
    EXPECT_NE(
        err.find(
            "the conversion dialog needs a desktop, and the one named here could not be reached (" +
            named + ")"),
        std::string::npos)
        << err;
    EXPECT_NE(
        err.find("חלון ההמרה זקוק לשולחן עבודה, ולא ניתן היה להגיע לזה שצוין כאן (" + named + ")"),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("kolvexconv --help"), std::string::npos) << err;
  }
}
