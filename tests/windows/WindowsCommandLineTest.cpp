// kolvexconv-cli.exe as a user runs it on Windows: a source and a target folder with Hebrew
// names convert; a second run into a held folder is refused; a damaged file ends in words
// within seconds; Ctrl-C stops a run in words. The program's own arguments come in as UTF-16.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "platform/Files.h"
#include "platform/TargetFolder.h"
#include "text/Wide.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path PathOf(const std::string& utf8) { return fs::path(Wide(utf8)); }

struct Ran {
  DWORD exitCode = 0;
  std::string err;  // standard error, UTF-8
};

// Runs the program with the arguments, its input empty, its outputs into files of scratch.
Ran RunProgram(const std::vector<std::string>& args, const std::string& scratch) {
  const std::wstring errName = Wide(scratch + "\\stderr.txt");
  std::wstring line = Quoted(KOLVEX_CLI_PROGRAM);
  for (const std::string& a : args) line += L" " + Quoted(a);
  PROCESS_INFORMATION process{};
  Ran ran;
  if (StartWithErrorsTo(line, errName, process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &ran.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ran.exitCode = 9999;
  }
  std::ifstream in(fs::path(errName), std::ios::binary);
  ran.err.assign(std::istreambuf_iterator<char>(in), {});
  return ran;
}

struct Folders {
  TemporaryFolder scratch;
  std::string source = scratch.Path() + "\\תוכנה ישנה";
  std::string target = scratch.Path() + "\\תוכנה חדשה";
  Folders() {
    fs::create_directory(PathOf(source));
    fs::create_directory(PathOf(target));
  }
};

TEST(WindowsCommandLineTest, HebrewFoldersConvert) {
  Folders folders;
  const std::string source = folders.source + "\\Kolvex.dat";
  fs::copy_file(PathOf(KOLVEX_TEST_DATA "/v1-sample.mdb"), PathOf(source));
  const std::string report = folders.target + "\\דוח.json";
  const Ran ran = RunProgram({"--lang", "en", "--yes", "--report", report, source, folders.target},
                             folders.scratch.Path());
  EXPECT_EQ(ran.exitCode, 0u) << ran.err;
  EXPECT_TRUE(fs::is_regular_file(PathOf(folders.target + "\\Kolvex2.dat")));
  EXPECT_TRUE(fs::is_regular_file(PathOf(report)));
}

// A second conversion into the folder keeps the first one's file as the backup: the held
// earlier file is moved aside even though Windows cannot rename a file SQLite has open.
TEST(WindowsCommandLineTest, AnEarlierFileBecomesTheBackup) {
  Folders folders;
  const std::string source = folders.source + "\\Kolvex.dat";
  fs::copy_file(PathOf(KOLVEX_TEST_DATA "/v1-sample.mdb"), PathOf(source));
  const std::vector<std::string> args = {"--lang", "en", "--yes", source, folders.target};
  ASSERT_EQ(RunProgram(args, folders.scratch.Path()).exitCode, 0u);
  const std::string first = folders.target + "\\Kolvex2.dat";
  std::ifstream in(PathOf(first), std::ios::binary);
  const std::string earlier((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const Ran ran = RunProgram(args, folders.scratch.Path());
  EXPECT_EQ(ran.exitCode, 0u) << ran.err;
  std::ifstream backup(PathOf(first + ".bak"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(backup)), {}), earlier);
  EXPECT_TRUE(fs::is_regular_file(PathOf(first)));
}

TEST(WindowsCommandLineTest, ASecondRunIntoAHeldFolderIsRefused) {
  Folders folders;
  const std::string source = folders.source + "\\Kolvex.dat";
  fs::copy_file(PathOf(KOLVEX_TEST_DATA "/v1-sample.mdb"), PathOf(source));
  const TargetFolder held(FromUtf8(folders.target));
  ASSERT_EQ(held.GetState(), TargetFolder::State::kHeld);
  const Ran ran =
      RunProgram({"--lang", "en", "--yes", source, folders.target}, folders.scratch.Path());
  EXPECT_EQ(ran.exitCode, 2u) << ran.err;
  EXPECT_NE(ran.err.find("Another conversion into this target folder is in progress"),
            std::string::npos)
      << ran.err;
  EXPECT_FALSE(fs::exists(PathOf(folders.target + "\\Kolvex2.dat")));
}

// The catalog's Id column turned to TEXT: the reader fails on it, and the run ends in words.
TEST(WindowsCommandLineTest, ADamagedFileEndsInWordsWithinSeconds) {
  Folders folders;
  std::ifstream original(PathOf(KOLVEX_TEST_DATA "/v1-empty.mdb"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(original)), {});
  ASSERT_GT(bytes.size(), 8429u);
  bytes[8429] = 10;
  const std::string source = folders.source + "\\Kolvex.dat";
  std::ofstream(PathOf(source), std::ios::binary) << bytes;
  const auto start = std::chrono::steady_clock::now();
  const Ran ran =
      RunProgram({"--lang", "en", "--yes", source, folders.target}, folders.scratch.Path());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_EQ(ran.exitCode, 3u) << ran.err;
  EXPECT_NE(ran.err.find("damaged"), std::string::npos) << ran.err;
  EXPECT_FALSE(fs::exists(PathOf(folders.target + "\\Kolvex2.dat")));
}

// Ctrl-C in the console ends the run in words, exit code 130, the target folder as it was. The
// run is of the benchmark's file, long enough to be stopped part way.
TEST(WindowsCommandLineTest, CtrlCStopsTheRunInWords) {
  Folders folders;
  const std::string result = folders.scratch.Path() + "\\exit-code.txt";
  const std::string err = folders.scratch.Path() + "\\stderr.txt";
  // start takes a path that begins with a slash for one of its options: the runner's full path.
  wchar_t runner[MAX_PATH];
  ASSERT_GT(GetFullPathNameW(Wide(KOLVEX_CTRL_C_RUNNER).c_str(), MAX_PATH, runner, nullptr), 0u);
  std::wstring line = L"cmd.exe /c start \"\" /wait \"" + std::wstring(runner) + L"\"";
  for (const std::string& a :
       {result, folders.target, err, std::string(KOLVEX_CLI_PROGRAM), std::string("--lang"),
        std::string("en"), std::string("--yes"), std::string(KOLVEX_BENCH_FILE), folders.target})
    line += L" " + Quoted(a);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, 120000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream codeFile(PathOf(result));
  DWORD code = 0;
  ASSERT_TRUE(codeFile >> code) << "the runner wrote no exit code";
  std::ifstream errFile(PathOf(err), std::ios::binary);
  const std::string said((std::istreambuf_iterator<char>(errFile)), {});
  EXPECT_EQ(code, 130u) << said;
  EXPECT_NE(said.find("The conversion was stopped before it ended."), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(PathOf(folders.target))) << "nothing of the run is left";
}

}  // namespace
