// The command line called in process with its streams swapped: options, the terminal's
// question and the exit codes, without starting the program.

#include <gtest/gtest.h>

#include <filesystem>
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

TEST(CommandLineInProcess, OptionsAndTheirExitCodes) {
  TempDir dir;
  const std::string sample = TestData("v1-sample.mdb");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out, err;  // texts expected in each stream
  } cases[] = {
      {{"--help"}, 0, "Exit codes", ""},
      {{"-h"}, 0, "Usage:", ""},
      {{"--version"}, 0, "kolvexconv ", ""},
      {{"--lang", "fr", sample, dir.Path().string()}, 2, "", "--lang takes he or en, not fr"},
      {{"--lang"}, 2, "", "--lang needs he or en"},
      {{"--yes", "--no", sample, dir.Path().string()}, 2, "", "exclude each other"},
      {{"--report"}, 2, "", "--report needs a file name"},
      {{"--bogus", sample, dir.Path().string()}, 2, "", "unknown option --bogus"},
      {{sample}, 2, "", "give SOURCE and TARGET_FOLDER"},
      {{"--dump"}, 2, "", "Usage:"},
      {{"--lang", "en", dir / "missing.mdb", dir.Path().string()}, 2, "Database is not found!", ""},
      {{"--lang", "en", "--quiet", TestData("v1-no-table-TBdoc.mdb"), dir.Path().string()}, 4, "", "TBdoc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Session session;
    EXPECT_EQ(session.Run(c.args), c.exitCode) << session.out.str() << session.err.str();
    EXPECT_NE(session.out.str().find(c.out), std::string::npos) << session.out.str();
    EXPECT_NE(session.err.str().find(c.err), std::string::npos) << session.err.str();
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
      {TestData("v1-sample.mdb"), "en", 3,
       {"An error occurred while trying to convert the database.\nA folder named 'Kolvex2.dat' "
        "stands where the new file should be.\nNothing was converted."}},
      {TestData("v1-sample.mdb"), "he", 3,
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
  EXPECT_NE((missing.out.str() + missing.err.str()).find("TBdoc' does not exist in the old database.\n"),
            std::string::npos);
  EXPECT_NE((missing.out.str() + missing.err.str()).find("\nNothing was converted.\n"), std::string::npos);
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

  Session no("n\n", true);
  EXPECT_EQ(no.Run(args), 2);
  EXPECT_NE(no.out.str().find("Do you want to overwrite it?.\n[y/N] "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "Kolvex2.dat.bak"));

  Session yes("y\n", true);
  EXPECT_EQ(yes.Run(args), 0) << yes.err.str();
  EXPECT_TRUE(fs::exists(dir / "Kolvex2.dat.bak"));
  EXPECT_NE(yes.out.str().find("Database convereted successfully!"), std::string::npos);
}

}  // namespace
