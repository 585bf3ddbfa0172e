// The command line, run as a user runs it: the real program on real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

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

// Runs kolvexconv with the arguments, without a terminal and without a locale but for the
// variables given (NAME=value ...); its standard output goes to a file, or as
// stdoutRedirection says.
Result RunProgram(const TempDir& dir, const std::vector<std::string>& args,
                  const std::string& stdoutRedirection = "", const std::string& locale = "") {
  std::string command = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + locale + " " +
                        Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv");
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
  EXPECT_NE(r.out.find("\n  Members: 151\n"), std::string::npos);  // the summary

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
                                   {"reason", "UNIQUE constraint failed: members.id"},
                                   {"reason_kind", "repeated"}}));
  // The summary names each record in a person's words.
  EXPECT_NE(
      r.out.find("  receipt no. 1006, member 137, 31/05/2012, NIS 54.50, to קבלה כפולה: another "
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
                                                  {"balanced", true},
                                                  {"rows_refused_with_other", 0},
                                                  {"amounts_checked", true}}));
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
  EXPECT_EQ(r.out.find("Members"), std::string::npos);
  // The message names the new file and the backup, in full (in Hebrew here).
  EXPECT_NE(r.out.find("מסד הנתונים החדש:\u200f\n" + (dir.Path() / "out" / "Kolvex2.dat").string() +
                       "\nהקובץ הקודם נשמר בשם:\u200f\n" +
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
  EXPECT_NE(r.out.find("Donations and pledges: 0"), std::string::npos) << r.out;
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
             "Weekly schedule (table TBeroeihashboa): the old database's catalog lists 70 rows, "
             "but 65 were found in it (the count may be out of date, or rows were lost)."},
        Case{stale, "he",
             "לוח הזמנים השבועי (טבלה TBeroeihashboa): לפי הקטלוג של המסד הישן יש בה 70 "
             "רשומות, אך נמצאו בה 65"}}) {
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
      EXPECT_EQ(r.err.rfind(std::string("kolvexconv: ") +
                                (c.lang == "en" ? "Warning: " : "אזהרה: ") + c.warning,
                            0),
                0u)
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
      EXPECT_NE(r.err.find("kolvexconv --help"), std::string::npos) << r.err;  // the way to help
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
  for (const std::string& named : {dir / "elsewhere/other.dat", dir / "elsewhere/missing.dat"}) {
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

// An output that cannot be written exits alike whichever option asked for it: a dump, which
// converts nothing, as a report after a start that converted nothing.
TEST(CommandLine, AnUnwritableDumpExitsAsAReportAfterNothingConverted) {
  TempDir dir;
  const Result dump =
      RunProgram(dir, {"--dump", TestData("v1-sample.mdb"), dir / "missing/dump.json"});
  const Result report = RunProgram(dir, {"--lang", "en", "--report", dir / "missing/report.json",
                                         dir / "missing.mdb", dir.Path().string()});
  EXPECT_EQ(dump.exitCode, 2) << dump.err;
  EXPECT_EQ(report.exitCode, dump.exitCode) << report.err;
  EXPECT_NE(dump.err.find("cannot write " + dir / "missing/dump.json"), std::string::npos)
      << dump.err;
  EXPECT_FALSE(fs::exists(dir / "missing"));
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
// page: one page only, counted from 1 (0: all).
std::string PdfText(const std::string& pdf, bool layout, int page = 0) {
  const std::string out = pdf + ".txt";
  const std::string pages =
      page > 0 ? "-f " + std::to_string(page) + " -l " + std::to_string(page) + " " : "";
  EXPECT_EQ(ExitCodeOf("pdftotext -enc UTF-8 " + std::string(layout ? "-layout " : "") + pages +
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
        "receipts 71,825.42 (and 54.50 refused, listed among the refused records)", "Warnings none",
        "Records and amounts: read = written + refused + left out", "receipts", "TBkabalot",
        "3 left out: fees whose number is not above 0 are not converted",
        "Records the new database refused: 7", "no. 1006, member 137, 31/05/2012, NIS 54.50, to",
        "another receipt already has the number 1006"}},
      {"he",
       "report.PDF",
       {"דוח המרה", "גיבוי הקובץ הקודם אין", "התוצאה מסד הנתונים הומר בהצלחה!", "הסכומים מתאזנים",
        "אזהרות אין", "קבלות", "TBkabalot", "דמי חבר שמספרם אינו גדול", "תרומות והתחייבויות",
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

// The pages of a PDF, as pdfinfo counts them.
int PdfPages(const TempDir& dir, const std::string& pdf) {
  const std::string out = dir / "pdfinfo.txt";
  EXPECT_EQ(ExitCodeOf("pdfinfo " + Quote(pdf) + " >" + Quote(out) + " 2>/dev/null"), 0);
  const std::string info = ReadFile(out);
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// A figure with its thousands separated; agorot: with two decimals and the currency too.
std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (value < 0 ? "-" : "") + out;
}
std::string Money(long long agorot, bool english) {
  const std::string cents = std::to_string(100 + std::llabs(agorot) % 100).substr(1);
  const std::string figure =
      (agorot < 0 ? "-" : "") + Grouped(std::llabs(agorot) / 100) + "." + cents;
  return english ? "NIS " + figure : figure + " \u20aa";
}
long long Agorot(const nlohmann::json& amount) { return std::llround(amount.get<double>() * 100); }

// Text without the isolates our texts put around names and paths.
std::string WithoutIsolates(std::string text) {
  for (const char* mark : {"\u2066", "\u2067", "\u2068", "\u2069"})
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
      text.erase(at, std::strlen(mark));
  return text;
}

// The text with no white space and no brackets: pdftotext moves the spaces around figures
// inside right-to-left lines, and turns their brackets round.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) == 0 && c != '(' && c != ')') out += c;
  return out;
}

// The printed report read page by page, in both languages, on the sample, on text of every
// kind and on a file with abandoned rows: each page has the running heading and "page X of Y";
// no refused record is split between pages; the totals are the ledgers' sums; the reasons
// are in the report's language, never the database's own words.
TEST(CommandLine, PrintableReportPageByPage) {
  TempDir dir;
  for (const std::string fixture :
       {"v1-sample", "v1-random-text-seed1", "v1-members-missing-obligation-column"}) {
    for (const std::string lang : {"en", "he"}) {
      SCOPED_TRACE(fixture + " " + lang);
      const bool english = lang == "en";
      const std::string name = fixture + "-" + lang;
      fs::create_directory(dir / ("json-" + name));
      fs::create_directory(dir / ("pdf-" + name));
      const std::string json = dir / (name + ".json"), pdf = dir / (name + ".pdf");
      Result r = RunProgram(dir, {"--lang", lang, "--quiet", "--report", json,
                                  TestData(fixture + ".mdb"), dir / ("json-" + name)});
      ASSERT_LE(r.exitCode, 1) << r.err;
      r = RunProgram(dir, {"--lang", lang, "--quiet", "--report", pdf, TestData(fixture + ".mdb"),
                           dir / ("pdf-" + name)});
      ASSERT_LE(r.exitCode, 1) << r.err;
      const nlohmann::json report = LoadJson(json);

      // Each page's text, read in the order of its text and line by line; Hebrew is compared
      // without its spaces.
      const int pages = PdfPages(dir, pdf);
      ASSERT_GE(pages, 2);
      std::vector<std::string> text(static_cast<std::size_t>(pages) + 1),
          lines(static_cast<std::size_t>(pages) + 1);
      for (std::size_t p = 1; p < text.size(); ++p) {
        text[p] = Words(PdfText(pdf, false, static_cast<int>(p)));
        lines[p] = Words(PdfText(pdf, true, static_cast<int>(p)));
        if (!english) text[p] = Squeezed(text[p]);
      }
      const auto on = [&](std::size_t p, const std::string& phrase) {
        return text[p].find(english ? phrase : Squeezed(phrase));
      };
      const auto pageWith = [&](const std::string& phrase, std::size_t from = 1) {
        for (std::size_t p = from; p < text.size(); ++p)
          if (on(p, phrase) != std::string::npos) return p;
        return std::size_t{0};
      };
      for (std::size_t p = 1; p < text.size(); ++p) {
        const std::string of = english
                                   ? "page " + std::to_string(p) + " of " + std::to_string(pages)
                                   : "עמוד " + std::to_string(p) + " מתוך " + std::to_string(pages);
        for (const std::string& heading :
             {std::string(english ? "Conversion report" : "דוח המרה"), fixture + ".mdb", of}) {
          EXPECT_NE(on(p, heading), std::string::npos) << heading << " on page " << p << "\n"
                                                       << text[p];
        }
      }

      // The totals row: every ledger added up, its amounts those of the money tables.
      long long read = 0, written = 0, refused = 0, leftOut = 0, amountRead = 0, amountWritten = 0,
                amountRefused = 0;
      bool countable = true;
      for (const nlohmann::json& ledger : report["ledgers"]) {
        read += ledger["rows_read"].get<long long>();
        written += ledger["rows_written"].get<long long>();
        refused += ledger["rows_refused"].get<long long>();
        leftOut += ledger["rows_left_out"].get<long long>();
        if (!ledger.contains("amount_read")) continue;
        if (ledger["amount_read"].is_null()) {
          countable = false;
          continue;
        }
        amountRead += Agorot(ledger["amount_read"]);
        amountWritten += Agorot(ledger["amount_written"]);
        amountRefused += Agorot(ledger["amount_refused"]);
      }
      const std::size_t totals = pageWith(english ? "All together" : "הכל יחד");
      ASSERT_NE(totals, 0u);
      // Right to left, a line lists its cells from the right.
      std::vector<std::string> cells = {english ? "All together" : "הכל יחד",
                                        english ? "records" : "רשומות",
                                        Grouped(read),
                                        Grouped(written),
                                        Grouped(refused),
                                        Grouped(leftOut)};
      if (!english) std::reverse(cells.begin(), cells.end());
      std::string row;
      for (const std::string& cell : cells) row += (row.empty() ? "" : " ") + cell;
      EXPECT_NE(
          (english ? lines[totals] : Squeezed(lines[totals])).find(english ? row : Squeezed(row)),
          std::string::npos)
          << row << "\n"
          << lines[totals];
      if (countable) {
        for (long long amount : {amountRead, amountWritten, amountRefused}) {
          EXPECT_NE(on(totals, Money(amount, english)), std::string::npos)
              << Money(amount, english) << "\n"
              << text[totals];
        }
      }
      if (countable && amountRefused != 0) {
        const std::size_t at =
            pageWith(english ? "refused amounts, all together" : "סכומים שנדחו, הכל יחד");
        ASSERT_NE(at, 0u);
        EXPECT_NE(on(at, Money(amountRefused, english)), std::string::npos) << text[at];
        // Each money table's refused amount is that of its records in the list, all printed.
        for (const nlohmann::json& ledger : report["ledgers"]) {
          if (!ledger.contains("amount_refused") || ledger["rows_refused"] == 0) continue;
          long long listed = 0;
          for (const nlohmann::json& refusal : report["refused"])
            if (refusal["source_table"] == ledger["source_table"] && !refusal["record"].is_null() &&
                !refusal["record"]["amount"].is_null())
              listed += Agorot(refusal["record"]["amount"]);
          EXPECT_EQ(listed, Agorot(ledger["amount_refused"])) << ledger;
          EXPECT_NE(on(at, Money(listed, english)), std::string::npos) << ledger;
        }
      }

      // The reasons are words of the report's language, never the database's own.
      std::string all;
      std::set<std::string> kinds;
      for (const std::string& page : text) all += page;
      for (const nlohmann::json& refusal : report["refused"]) {
        SCOPED_TRACE(refusal.dump());
        EXPECT_EQ(all.find(refusal["reason"].get<std::string>()), std::string::npos);
        if (refusal["record"].is_null()) continue;
        kinds.insert(refusal["record"]["kind"].get<std::string>());
        const std::string why = WithoutIsolates(refusal["record"]["reason"].get<std::string>());
        EXPECT_NE(pageWith(why), 0u) << why;
      }
      // Each refused record whole on one page: a page's rows of them each begin with its kind
      // at the start of a line (the rest of a row is set further in), the first row after the
      // table's heading too, and every record has its row.
      if (english) {
        std::size_t rows = 0;
        for (std::size_t p = 1; p < text.size(); ++p) {
          std::istringstream layout(PdfText(pdf, true, static_cast<int>(p)));
          bool inTable = false, first = false;
          for (std::string line; std::getline(layout, line);) {
            if (line.find("What identifies it") != std::string::npos) {
              inTable = first = true;
              continue;
            }
            if (!inTable || line.find_first_not_of(' ') == std::string::npos) continue;
            if (line.find("refused ") != std::string::npos || line.rfind("KolvexConv", 0) == 0)
              break;
            bool rowStart = line.rfind("record ", 0) == 0;
            for (const std::string& kind : kinds)
              rowStart = rowStart || line.rfind(kind + " ", 0) == 0;
            if (first) {
              EXPECT_TRUE(rowStart) << "page " << p << " goes on with: " << line;
            }
            first = false;
            rows += rowStart;
          }
        }
        EXPECT_EQ(rows, report["refused"].size());
      }
      if (!english) {
        for (const char* databaseWords : {"constraint", "nosuchcolumn", "SQLite", "UNIQUE"})
          EXPECT_EQ(all.find(databaseWords), std::string::npos) << databaseWords;
      }
    }
  }
}

// Without --lang the program speaks the locale's language, its help and its mistakes alike;
// --lang wins over it.
TEST(CommandLine, SpeaksTheLocalesLanguage) {
  TempDir dir;
  const std::string english = "Exit codes:", hebrew = "קודי יציאה:";
  struct Case {
    std::string locale;
    std::vector<std::string> args;
    std::string expected;  // in standard output or error
  } cases[] = {
      {"", {"--help"}, hebrew},
      {"LANG=en_US.UTF-8", {"--help"}, english},
      {"LANG=fr_FR.UTF-8", {"-h"}, english},
      {"LANG=he_IL.UTF-8", {"--help"}, hebrew},
      {"LANG=C.UTF-8", {"--help"}, hebrew},
      {"LANG=POSIX", {"--help"}, hebrew},
      {"LC_ALL=he_IL.UTF-8 LANG=en_US.UTF-8", {"--help"}, hebrew},
      {"LC_MESSAGES=en_GB.UTF-8 LANG=he_IL.UTF-8", {"--help"}, english},
      {"LANGUAGE=en LANG=he_IL.UTF-8", {"--help"}, english},
      {"LANGUAGE=he:en LANG=en_US.UTF-8", {"--help"}, hebrew},
      {"LANG=en_US.UTF-8", {"--lang=he", "--help"}, hebrew},
      {"LANG=en_US.UTF-8",
       {"--reprot", "r.json", "a", "b"},
       "kolvexconv: unknown option --reprot (did you mean --report?); see kolvexconv --help\n"},
      {"LANG=en_US.UTF-8", {dir / "missing.mdb", dir.Path().string()}, "Database is not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + " " + c.args[0]);
    const Result r = RunProgram(dir, c.args, "", c.locale);
    EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
  }
}

// A conversion says where its files are: the new file's path and, when one was made, the
// backup's, in full on lines of their own, quiet or not. A run that does not convert names none.
TEST(CommandLine, AConversionSaysWhereItsFilesAre) {
  TempDir dir;
  const std::string folder = dir / "out";
  fs::create_directory(folder);
  const std::string sample = TestData("v1-sample.mdb");
  const std::string newFile = folder + "/Kolvex2.dat\n";
  const std::string backup = folder + "/Kolvex2.dat.bak\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string said;  // in standard output
  } cases[] = {
      {{"--lang=en", sample, folder}, 0, "\nThe new database:\n" + newFile},
      {{"--lang=en", "--quiet", sample, folder}, 2, ""},
      {{"--yes", "--quiet", sample, folder},
       0,
       "\nמסד הנתונים החדש:\u200f\n" + newFile + "הקובץ הקודם נשמר בשם:\u200f\n" + backup},
      {{"--lang=en", "--check", sample},
       0,
       "  letter מכתב תודה לתורם: another letter already has the same name or date\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const Result r = RunProgram(dir, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    if (c.exitCode != 0 || c.args[1] == "--check") {
      EXPECT_EQ((r.out + r.err).find("The new database:"), std::string::npos);
    }
  }
}

// On a real terminal (a pty that script(1) makes), an answer that is neither yes nor no is
// asked again; a clear one then counts, and after three unclear ones the answer is no, said.
TEST(CommandLine, TheQuestionOnATerminalAsksAgain) {
  if (ExitCodeOf("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) here";
  TempDir dir;
  const std::string folder = dir / "out";
  struct Case {
    std::string lang, input;
    int exitCode;
    std::string said;
  } cases[] = {
      {"en", "maybe\nwhat\nno idea\n", 2, "kolvexconv: No clear answer was given"},
      {"en", "maybe\ny\n", 0, "Please answer y (yes) or n (no)."},
      {"he", "אולי\nכן\n", 0, "נא לענות y (כן) או n (לא)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    fs::remove_all(folder);
    fs::create_directory(folder);
    std::ofstream(folder + "/Kolvex2.dat") << "earlier";
    std::ofstream(dir / "input.txt") << c.input;
    const std::string program = Quote(std::string(KOLVEX_BINARY_DIR) + "/kolvexconv") +
                                " --quiet --lang=" + c.lang + " " +
                                Quote(TestData("v1-sample.mdb")) + " " + Quote(folder);
    const int exitCode =
        ExitCodeOf("script -qec " + Quote(program) + " " + Quote(dir / "typescript.txt") + " <" +
                   Quote(dir / "input.txt") + " >" + Quote(dir / "out.txt"));
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_EQ(exitCode, c.exitCode) << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(ReadFile(folder + (c.exitCode == 0 ? "/Kolvex2.dat.bak" : "/Kolvex2.dat")),
              "earlier");
  }
}

// Where a terminal would act on a byte that is not printed text (a control character, a
// bidi embedding or override) or on an isolate, the offset of the first; npos when none.
std::size_t FirstActiveOnATerminal(const std::string& text) {
  const std::string_view active[] = {"\u202a", "\u202b", "\u202c", "\u202d", "\u202e", "\u2066",
                                     "\u2067", "\u2068", "\u2069", "\u2028", "\u2029", "\x7f"};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') ||
        (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[i + 1]) <= 0x9F))
      return i;
    for (const std::string_view a : active)
      if (std::string_view(text).substr(i).starts_with(a)) return i;
  }
  return std::string::npos;
}

// Text from the old file and from paths reaches the terminal escaped: escape sequences that
// would clear the screen or set the clipboard (OSC 52), and a bidi override, in a refused
// record's name and in the folder's name, are shown as \x1B, \x07 and \u202E. The report keeps
// them as they are.
TEST(CommandLine, TextFromTheFileIsEscapedOnTheTerminal) {
  TempDir dir;
  const std::string attack = "\x1b[2J\x1b]52;c;QQ==\x07\u202e";
  const std::string shown = "\\x1B[2J\\x1B]52;c;QQ==\\x07\\u202E";
  // The sample with a refused fee's name (17 letters, stored as UTF-16) rewritten in place.
  std::string bytes = ReadFile(TestData("v1-sample.mdb"));
  const std::u16string name = u"כפילות של תעריף 2", crafted = u"\x1b[2J\x1b]52;c;QQ==\x07\u202e";
  ASSERT_EQ(name.size(), crafted.size());
  const std::string from(reinterpret_cast<const char*>(name.data()), name.size() * 2);
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, from.size(), reinterpret_cast<const char*>(crafted.data()), from.size());
  const std::string source = dir / "crafted.mdb";
  std::ofstream(source, std::ios::binary) << bytes;
  const std::string folder = dir / ("out" + attack);
  fs::create_directory(folder);

  Result r = RunProgram(dir, {"--lang=en", "--report", dir / "report.json", source, folder});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FirstActiveOnATerminal(r.out + r.err), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("  fee no. 2, " + shown + ", NIS 999.00: another fee"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nThe new database:\n" + dir / ("out" + shown) + "/Kolvex2.dat\n"),
            std::string::npos)
      << r.out;
  const nlohmann::json report = LoadJson(dir / "report.json");
  EXPECT_EQ(report["target"], folder + "/Kolvex2.dat");
  bool kept = false;
  for (const nlohmann::json& refused : report["refused"])
    kept = kept || refused["record"]["label"] == "no. 2, \u2068" + attack + "\u2069, NIS 999.00";
  EXPECT_TRUE(kept) << report["refused"];

  // A path in a message, and a file whose every text is random, the same.
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"--lang=en", dir / ("missing" + attack + ".mdb"), folder},
       "kolvexconv: Database is not found!\n" + dir / ("missing" + shown + ".mdb") + "\n"},
      {{"--lang=en", "--yes", TestData("v1-random-text-seed1.mdb"), folder}, "\\x0D\\x0A"},
      {{"--yes", TestData("v1-random-text-seed1.mdb"), folder}, "\\x0D\\x0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    r = RunProgram(dir, c.args);
    EXPECT_EQ(FirstActiveOnATerminal(r.out + r.err), std::string::npos) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.shown), std::string::npos) << r.out << r.err;
  }
}

// The lines of text from the one that begins with start (a prefix) to the next one that
// begins with end, or to its end.
std::vector<std::string> Section(const std::string& text, const std::string& start,
                                 const std::string& end) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside && line.starts_with(end)) break;
    if (inside) lines.push_back(line);
    if (line.starts_with(start)) inside = true;
  }
  return lines;
}

// Each word of text that is an option: one or two hyphens and lowercase letters.
std::set<std::string> OptionWords(const std::string& text) {
  std::set<std::string> words;
  static const std::regex option("(^|[^-a-z])(--?[a-z]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    words.insert((*it)[2]);
  return words;
}

std::set<std::string> Numbers(const std::string& text) {
  std::set<std::string> numbers;
  static const std::regex number("[0-9]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it)
    numbers.insert(it->str());
  return numbers;
}

// The man page's text with roff's hyphens as they print.
std::string Unescaped(std::string roff) {
  for (std::size_t at = roff.find("\\-"); at != std::string::npos; at = roff.find("\\-", at))
    roff.erase(at, 1);
  return roff;
}

// The usage in both languages, the man page and doc/command-line.md list the same options and
// the same exit codes, every option listed is one the program takes, and every field of a
// report is described.
TEST(CommandLine, TheHelpTheManPageAndTheDocumentationAgree) {
  TempDir dir;
  const std::string man = Unescaped(ReadFile(KOLVEX_SOURCE_DIR "/doc/kolvexconv.1"));
  const std::string doc = ReadFile(KOLVEX_SOURCE_DIR "/doc/command-line.md");
  std::set<std::string> manOptions, manCodes, docOptions, docCodes;
  // Each entry of the man page's lists is the line after .TP.
  for (const auto& [section, words, codes] :
       {std::tuple{".SH OPTIONS", &manOptions, false}, {".SH EXIT STATUS", &manCodes, true}}) {
    const std::vector<std::string> lines = Section(man, section, ".SH");
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i - 1] != ".TP") continue;
      const std::set<std::string> found = codes ? Numbers(lines[i]) : OptionWords(lines[i]);
      words->insert(found.begin(), found.end());
    }
  }
  // Each entry of the document's lists begins with "- `".
  for (const auto& [section, words, codes] :
       {std::tuple{"## Options", &docOptions, false}, {"## Exit codes", &docCodes, true}}) {
    for (const std::string& line : Section(doc, section, "## ")) {
      if (!line.starts_with("- `")) continue;
      const std::string head = line.substr(0, line.find(':'));
      const std::set<std::string> found = codes ? Numbers(head) : OptionWords(head);
      words->insert(found.begin(), found.end());
    }
  }
  const std::set<std::string> codes = {"0", "1", "2", "3", "4", "5", "129", "130", "143"};
  EXPECT_EQ(manCodes, codes);
  EXPECT_EQ(docCodes, codes);
  EXPECT_EQ(docOptions, manOptions);
  EXPECT_GE(manOptions.size(), 9u);

  for (const auto& [lang, options, exitCodes] :
       {std::tuple{"en", "Options", "Exit codes:"}, {"he", "אפשרויות", "קודי יציאה:"}}) {
    SCOPED_TRACE(lang);
    const Result r = RunProgram(dir, {"--lang", lang, "--help"});
    std::set<std::string> usageOptions, usageCodes;
    for (const std::string& line : Section(r.out, options, "\n")) {
      if (line.empty()) break;
      // An option's entry begins with it; its words end at the description.
      if (line.starts_with("  -"))
        for (const std::string& word : OptionWords(line.substr(0, line.find("   ", 2))))
          usageOptions.insert(word);
    }
    for (const std::string& line : Section(r.out, exitCodes, "\n")) {
      std::smatch code;
      if (std::regex_search(line, code, std::regex("^  ([0-9]+) "))) usageCodes.insert(code[1]);
    }
    EXPECT_EQ(usageOptions, manOptions);
    EXPECT_EQ(usageCodes, codes);
  }
  // Every option listed is taken: none is told as unknown.
  for (const std::string& option : manOptions) {
    const Result r = RunProgram(dir, {"--lang=en", option});
    EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << option << ": " << r.err;
  }

  // Every field of a report, nested ones too, is named in the document.
  const Result r = RunProgram(dir, {"--lang=en", "--report", dir / "report.json",
                                    TestData("v1-sample.mdb"), dir.Path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::set<std::string> fields;
  const std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& value) {
    if (value.is_array())
      for (const nlohmann::json& item : value) collect(item);
    if (!value.is_object()) return;
    for (const auto& [key, item] : value.items()) {
      fields.insert(key);
      collect(item);
    }
  };
  collect(LoadJson(dir / "report.json"));
  ASSERT_NE(doc.find("## Report"), std::string::npos);
  const std::string report = doc.substr(doc.find("## Report"));
  for (const std::string& field : fields)
    EXPECT_NE(report.find("`" + field + "`"), std::string::npos) << field;
}

// The Hebrew help keeps each sentence whole in a terminal that lays out right-to-left text
// and in one that does not: a line that holds Hebrew holds no Latin letter, so the options,
// paths and commands stand on lines of their own, and its last punctuation is held to the
// sentence by a right-to-left mark, so that a line laid out left to right does not set it on
// the right.
TEST(CommandLine, TheHebrewHelpKeepsItsOrder) {
  TempDir dir;
  const Result r = RunProgram(dir, {"--help"});
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream in(r.out);
  int hebrewLines = 0;
  for (std::string line; std::getline(in, line);) {
    // Hebrew letters are D7 xx in UTF-8.
    if (line.find('\xD7') == std::string::npos) continue;
    ++hebrewLines;
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](unsigned char c) {
      return std::isalpha(c) != 0;
    })) << line;
    EXPECT_EQ(std::string(".:!?,;)").find(line.back()), std::string::npos) << line;
  }
  EXPECT_GT(hebrewLines, 20);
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
