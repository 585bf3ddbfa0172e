// The command line called in process with its streams swapped: options, the language and
// stream of each message, the terminal's question and the exit codes, without starting the
// program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "cli/CommandLine.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Session {
  std::istringstream in;
  std::ostringstream out, err;
  Console console{in, out, err};
  explicit Session(const std::string& input = "", bool terminal = false) : in(input) {
    console.inIsTerminal = terminal;
  }
  int Run(const std::vector<std::string>& args) { return RunCommandLine(args, console); }
};

// Results go to standard output; errors, refusals and failures to standard error, whatever
// their icon. Usage and option errors follow --lang wherever it stands, Hebrew by default.
TEST(CommandLineInProcess, OptionsAndTheirExitCodes) {
  TempDir dir;
  std::ofstream(dir / "text.mdb") << "not an Access file";
  const std::string sample = TestData("v1-sample.mdb");
  const std::string target = dir.Path().string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out, err;  // texts expected in each stream, and not in the other
  } cases[] = {
      {{"--help", "--lang", "en"}, 0, "Exit codes", ""},
      {{"--lang", "en", "-h"}, 0, "Usage:", ""},
      {{"--lang", "en", "--help", "--bogus"},
       0,
       "5 converted, but the report could not be written",
       ""},
      {{"--help"}, 0, "קודי יציאה", ""},
      {{"--version"}, 0, "kolvexconv ", ""},
      {{"--quiet", "--version", sample}, 0, "kolvexconv ", ""},
      {{"--lang", "fr", "--lang", "en", sample, target}, 2, "", "--lang takes he or en, not fr"},
      {{"--lang", "fr", sample, target}, 2, "", "--lang מקבל he או en, לא fr\n\nשימוש: kolvexconv"},
      {{"--lang", "en", "--lang"}, 2, "", "--lang needs he or en"},
      {{"--lang"}, 2, "", "--lang דורש he או en"},
      {{"--yes", "--no", sample, target, "--lang", "en"}, 2, "", "exclude each other"},
      {{"--lang", "en", "--report"}, 2, "", "--report needs a file name"},
      {{"--bogus", sample, target, "--lang", "en"},
       2,
       "",
       "kolvexconv: unknown option --bogus\n\nUsage:"},
      {{"--bogus", sample, target}, 2, "", "אפשרות לא מוכרת --bogus"},
      {{"--lang", "en", sample}, 2, "", "give SOURCE and TARGET_FOLDER"},
      {{"--dump"}, 2, "", "kolvexconv [--lang he|en]"},
      {{"--lang", "en", "", target}, 2, "", "You must choose source database AND target folder!"},
      {{"--lang", "en", dir / "missing.mdb", target}, 2, "", "Database is not found!"},
      {{dir / "missing.mdb", target}, 2, "", "אין אפשרות למצוא את מסד הנתונים!"},
      {{"--lang", "en", sample, dir / "missing"}, 2, "", "Target folder does not exist!"},
      {{"--lang", "en", dir / "text.mdb", target},
       3,
       "",
       "An error occurred while trying to convert"},
      {{dir / "text.mdb", target}, 3, "", "אירעה שגיאה במהלך המרת מסד הנתונים."},
      {{"--lang", "en", "--quiet", TestData("v1-no-table-TBdoc.mdb"), target}, 4, "", "TBdoc"},
      {{"--lang", "en", sample, target}, 0, "Database convereted successfully!", ""},
      {{"--lang", "en", TestData("v1-members-missing-obligation-column.mdb"), target},
       1,
       "Errors to report: ",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.out + c.err);
    fs::remove(dir / "Kolvex2.dat");
    Session session;
    EXPECT_EQ(session.Run(c.args), c.exitCode) << session.out.str() << session.err.str();
    EXPECT_NE(session.out.str().find(c.out), std::string::npos) << session.out.str();
    EXPECT_NE(session.err.str().find(c.err), std::string::npos) << session.err.str();
    if (!c.out.empty()) {
      EXPECT_EQ(session.err.str().find(c.out), std::string::npos);
    }
    if (!c.err.empty()) {
      EXPECT_EQ(session.out.str().find(c.err), std::string::npos);
    }
  }
}

// A run that fails says why and that nothing was converted, whichever stream it is on.
TEST(CommandLineInProcess, AFailedRunTellsItsCause) {
  TempDir dir;
  fs::create_directory(dir.Path() / "Kolvex2.dat");
  struct Case {
    std::string source, language;
    int exitCode;
    std::vector<std::string> lines;
  } cases[] = {
      {TestData("v1-sample.mdb"),
       "en",
       3,
       {"An error occurred while trying to convert the database.\nA folder named 'Kolvex2.dat' "
        "stands where the new file should be.\nNothing was converted."}},
      {TestData("v1-sample.mdb"),
       "he",
       3,
       {"אירעה שגיאה במהלך המרת מסד הנתונים.\nתיקיה בשם 'Kolvex2.dat'", "שום דבר לא הומר."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Session session;
    EXPECT_EQ(session.Run({"--lang", c.language, c.source, dir.Path().string()}), c.exitCode);
    const std::string all = session.out.str() + session.err.str();
    for (const std::string& line : c.lines) EXPECT_NE(all.find(line), std::string::npos) << all;
  }
  // A missing table: the source's message, then that nothing was converted.
  Session missing;
  fs::create_directory(dir.Path() / "b");
  EXPECT_EQ(missing.Run({"--lang", "en", TestData("v1-no-table-TBdoc.mdb"), dir / "b"}), 4);
  EXPECT_NE(
      (missing.out.str() + missing.err.str()).find("TBdoc' does not exist in the old database.\n"),
      std::string::npos);
  EXPECT_NE((missing.out.str() + missing.err.str()).find("\nNothing was converted.\n"),
            std::string::npos);
}

// A check converts into a temporary folder of its own, tells what would happen, keeps nothing.
TEST(CommandLineInProcess, ACheckKeepsNoFile) {
  TempDir dir;
  Session session;
  int exitCode = 0;
  {
    TemporaryFolderAt temporary(dir.Path());
    exitCode = session.Run(
        {"--check", "--lang", "en", "--report", dir / "report.json", TestData("v1-sample.mdb")});
  }

  EXPECT_EQ(exitCode, 0) << session.err.str();
  const std::string out = session.out.str();
  EXPECT_NE(out.find("Rows each table of the new database would get:\n  members: 150\n"),
            std::string::npos)
      << out;
  EXPECT_NE(
      out.find("  letter מכתב תודה לתורם: another letter already has the same name or date\n"),
      std::string::npos)
      << out;
  const nlohmann::json report = LoadJson(dir / "report.json");
  EXPECT_EQ(report["outcome"], "success");
  EXPECT_EQ(report["refused"].size(), 7u);
  EXPECT_TRUE(report["target"].is_null());
  // Only the report is left in the folder that held the temporary one.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"report.json"});

  // A check takes the source alone.
  Session two;
  EXPECT_EQ(two.Run({"--check", "--lang", "en", TestData("v1-sample.mdb"), dir.Path().string()}),
            2);
  EXPECT_NE(two.err.str().find("--check takes SOURCE alone"), std::string::npos);
}

// A target path too long for SQLite is refused before an earlier file is moved aside.
TEST(CommandLineInProcess, ATargetPathTooLongIsRefusedFirst) {
  TempDir dir;
  fs::path folder = dir.Path();
  while (folder.string().size() < 600) folder /= std::string(100, 'd');
  fs::create_directories(folder);
  std::ofstream(folder / "Kolvex2.dat") << "earlier";
  Session session;
  EXPECT_EQ(session.Run({"--lang", "en", "--yes", TestData("v1-sample.mdb"), folder.string()}), 2);
  EXPECT_NE(session.err.str().find("The path of the new file is too long"), std::string::npos)
      << session.err.str();
  EXPECT_EQ(ReadFile((folder / "Kolvex2.dat").string()), "earlier");
  EXPECT_FALSE(fs::exists(folder / "Kolvex2.dat.bak"));
}

TEST(CommandLineInProcess, TheOverwriteQuestionIsAnsweredOnTheTerminal) {
  TempDir dir;
  const std::vector<std::string> args = {"--lang", "en", "--quiet", TestData("v1-sample.mdb"),
                                         dir.Path().string()};
  ASSERT_EQ(Session().Run(args), 0);

  // No terminal and no --yes: nothing is touched, and the way out is told.
  Session unanswered;
  EXPECT_EQ(unanswered.Run(args), 2);
  EXPECT_NE(unanswered.err.str().find("--yes"), std::string::npos);

  // Asked on standard error, so that a redirected standard output does not hide it ...
  Session no("n\n", true);
  EXPECT_EQ(no.Run(args), 2);
  EXPECT_NE(no.err.str().find("Do you want to overwrite it?.\n[y/N] "), std::string::npos);
  EXPECT_EQ(no.out.str(), "");
  EXPECT_FALSE(fs::exists(dir / "Kolvex2.dat.bak"));

  // ... or on the terminal itself when standard error is not it.
  std::ostringstream terminal;
  Session redirected("n\n", true);
  redirected.console.terminal = &terminal;
  EXPECT_EQ(redirected.Run(args), 2);
  EXPECT_NE(terminal.str().find("Do you want to overwrite it?.\n[y/N] "), std::string::npos);
  EXPECT_EQ(redirected.out.str() + redirected.err.str(), "");

  Session yes("y\n", true);
  EXPECT_EQ(yes.Run(args), 0) << yes.err.str();
  EXPECT_TRUE(fs::exists(dir / "Kolvex2.dat.bak"));
  EXPECT_NE(yes.out.str().find("Database convereted successfully!"), std::string::npos);
}

}  // namespace
