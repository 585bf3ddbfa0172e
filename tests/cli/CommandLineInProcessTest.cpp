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
#include "cli/Options.h"
#include "cli/TerminalText.h"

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
       "5    converted, but the report could not be written",
       ""},
      {{"--help"}, 0, "קודי יציאה", ""},
      {{"--version"}, 0, "kolvexconv ", ""},
      {{"--quiet", "--version", sample}, 0, "kolvexconv ", ""},
      {{"--lang", "fr", "--lang", "en", sample, target}, 2, "", "--lang takes he or en, not fr"},
      {{"--lang", "fr", sample, target},
       2,
       "",
       "--lang מקבל he או en, לא fr; לעזרה: kolvexconv --help\n"},
      {{"--lang", "en", "--lang"}, 2, "", "--lang needs he or en"},
      {{"--lang"}, 2, "", "--lang דורש he או en"},
      {{"--yes", "--no", sample, target, "--lang", "en"}, 2, "", "exclude each other"},
      {{"--lang", "en", "--report"}, 2, "", "--report needs a file name"},
      {{"--bogus", sample, target, "--lang", "en"},
       2,
       "",
       "kolvexconv: unknown option --bogus; see kolvexconv --help\n"},
      {{"--bogus", sample, target}, 2, "", "אפשרות לא מוכרת --bogus"},
      {{"--lang", "en", sample}, 2, "", "give SOURCE and TARGET_FOLDER"},
      {{"--dump"}, 2, "", "--dump מקבל SOURCE ולכל היותר OUT.json; לעזרה: kolvexconv --help"},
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
       {"אירעה שגיאה במהלך המרת מסד הנתונים.\u200f\nתיקיה בשם 'Kolvex2.dat'",
        "שום דבר לא הומר.\u200f\n"}},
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
  EXPECT_NE((missing.out.str() + missing.err.str())
                .find("The old database cannot be converted: the letters table (TBdoc) is "
                      "missing.\n"),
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
  EXPECT_NE(out.find("Records of each kind the new database would get:\n  Members: 149\n"),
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
  // The question as ever, then the backup name Yes would keep the earlier file under.
  const std::string question =
      "Do you want to overwrite it?.\nNothing is deleted: the earlier file will be kept in the "
      "same folder as 'Kolvex2.dat.bak'.\n[y/N] ";
  EXPECT_NE(no.err.str().find(question), std::string::npos) << no.err.str();
  EXPECT_EQ(no.out.str(), "");
  EXPECT_FALSE(fs::exists(dir / "Kolvex2.dat.bak"));

  // ... or on the terminal itself when standard error is not it.
  std::ostringstream terminal;
  Session redirected("n\n", true);
  redirected.console.terminal = &terminal;
  EXPECT_EQ(redirected.Run(args), 2);
  EXPECT_NE(terminal.str().find(question), std::string::npos);
  EXPECT_EQ(redirected.out.str() + redirected.err.str(), "");

  Session yes("y\n", true);
  EXPECT_EQ(yes.Run(args), 0) << yes.err.str();
  EXPECT_TRUE(fs::exists(dir / "Kolvex2.dat.bak"));
  EXPECT_NE(yes.out.str().find("Database convereted successfully!"), std::string::npos);
}

}  // namespace

namespace {

// Options take their value after = or as the next word, short options alone or together; a
// mistake is told in one line with the way to the help, and a word near an option names it.
TEST(CommandLineInProcess, OptionFormsAndMistakes) {
  TempDir dir;
  const std::string sample = TestData("v1-sample.mdb");
  const std::string target = dir.Path().string();
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the whole of standard error
  } cases[] = {
      {{"--lang=en", "--yes=1", sample, target},
       "kolvexconv: --yes takes no value; see kolvexconv --help\n"},
      {{"--lang=en", "--report=", sample, target},
       "kolvexconv: --report needs a file name; see kolvexconv --help\n"},
      {{"--lang=fr", sample, target},
       "kolvexconv: --lang מקבל he או en, לא fr; לעזרה: kolvexconv --help\n"},
      {{"--lang=en", "--reprot", "r.json", sample, target},
       "kolvexconv: unknown option --reprot (did you mean --report?); see kolvexconv --help\n"},
      {{"--lang=en", "--rep=r.json", sample, target},
       "kolvexconv: unknown option --rep=r.json (did you mean --report?); see kolvexconv --help\n"},
      {{"--quite", "--lang", "en", sample, target},
       "kolvexconv: unknown option --quite (did you mean --quiet?); see kolvexconv --help\n"},
      {{"--lang=en", "-yes", sample, target},
       "kolvexconv: unknown option -yes (did you mean --yes?); see kolvexconv --help\n"},
      {{"--lang=en", "-x", sample, target},
       "kolvexconv: unknown option -x; see kolvexconv --help\n"},
      {{"--lnag=en", sample, target},
       "kolvexconv: אפשרות לא מוכרת --lnag=en (האם הכוונה היא --lang?); לעזרה: kolvexconv "
       "--help\n"},
      {{"--lang=en", "--check", "--dump", sample},
       "kolvexconv: --dump comes first: kolvexconv --dump SOURCE [OUT.json]; see kolvexconv "
       "--help\n"},
      {{"--lang=en", "--bad\x1b[2J", sample, target},
       "kolvexconv: unknown option --bad\\x1B[2J; see kolvexconv --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    Session session;
    EXPECT_EQ(session.Run(c.args), 2);
    EXPECT_EQ(session.err.str(), c.err);
    EXPECT_EQ(session.out.str(), "");
  }

  // The same help either way, and -h among other short options.
  Session equals, apart, together;
  EXPECT_EQ(equals.Run({"--lang=en", "--help"}), 0);
  EXPECT_EQ(apart.Run({"--lang", "en", "--help"}), 0);
  EXPECT_EQ(together.Run({"--lang=en", "-qh"}), 0);
  EXPECT_EQ(equals.out.str().rfind("Usage: kolvexconv", 0), 0u);
  EXPECT_EQ(apart.out.str(), equals.out.str());
  EXPECT_EQ(together.out.str(), equals.out.str());

  // -y and -q, together, answer the question and keep the summary back; --report= names the
  // report.
  std::ofstream(dir / "Kolvex2.dat") << "earlier";
  Session run;
  EXPECT_EQ(run.Run({"--lang=en", "-yq", "--report=" + dir / "r.json", sample, target}), 0)
      << run.err.str();
  EXPECT_EQ(ReadFile(dir / "Kolvex2.dat.bak"), "earlier");
  EXPECT_EQ(run.out.str().find("Rows read"), std::string::npos) << run.out.str();
  EXPECT_EQ(LoadJson(dir / "r.json")["backup"], (dir.Path() / "Kolvex2.dat.bak").string());
}

// Without --lang, the locale's language: Hebrew for Hebrew, English for any other, Hebrew when
// none is set or the locale is C or POSIX.
TEST(CommandLineInProcess, TheLocalesLanguage) {
  struct Case {
    LocaleVariables locale;
    bool english;
  } cases[] = {
      {{"", "", "", ""}, false},
      {{"", "", "", "en_US.UTF-8"}, true},
      {{"", "", "", "fr_FR"}, true},
      {{"", "", "", "he_IL.UTF-8"}, false},
      {{"", "", "", "iw_IL"}, false},
      {{"", "", "", "he"}, false},
      {{"", "", "", "C"}, false},
      {{"", "", "", "C.UTF-8"}, false},
      {{"", "", "", "POSIX"}, false},
      {{"", "he_IL.UTF-8", "", "en_US.UTF-8"}, false},
      {{"", "C", "en_US.UTF-8", "en_US.UTF-8"}, false},
      {{"", "", "en_GB.UTF-8", "he_IL.UTF-8"}, true},
      {{"en", "", "", "he_IL.UTF-8"}, true},
      {{"he:en", "", "", "en_US.UTF-8"}, false},
      {{":en_US", "", "", "he_IL.UTF-8"}, true},
      {{"en", "", "", "C.UTF-8"}, false},  // LANGUAGE does not count in the C locale
      {{"en", "", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.language + "|" + c.locale.lcAll + "|" + c.locale.lcMessages + "|" +
                 c.locale.lang);
    EXPECT_EQ(LocaleIsEnglish(c.locale), c.english);
  }
}

// An answer that is neither yes nor no is asked again; after a few, or at the end of the
// input, it is no, and said. Enter alone is the default the prompt shows, no.
TEST(CommandLineInProcess, AnUnclearAnswerIsAskedAgain) {
  TempDir dir;
  const std::string again = "Please answer y (yes) or n (no).\n[y/N] ";
  const std::string noClearAnswer =
      "kolvexconv: No clear answer was given, so the existing file was left as it is; nothing "
      "was converted.\n";
  struct Case {
    std::string lang, input;
    int exitCode;
    int timesAsked;
    bool toldNoClearAnswer;
  } cases[] = {
      {"en", "y\n", 0, 1, false},
      {"en", " YES \n", 0, 1, false},
      {"en", "maybe\ny\n", 0, 2, false},
      {"en", "maybe\n\n", 2, 2, false},
      {"en", "n\n", 2, 1, false},
      {"en", "\n", 2, 1, false},
      {"en", "what\nhuh\n??\n", 2, 3, true},
      {"en", "", 2, 1, true},
      {"en", "maybe", 2, 2, true},
      {"he", "כן\n", 0, 1, false},
      {"he", "אולי\nלא\n", 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang + " " + c.input);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
      fs::remove_all(entry.path());
    std::ofstream(dir / "Kolvex2.dat") << "earlier";
    Session session(c.input, true);
    EXPECT_EQ(
        session.Run({"--lang", c.lang, "--quiet", TestData("v1-sample.mdb"), dir.Path().string()}),
        c.exitCode)
        << session.err.str();
    const std::string err = session.err.str();
    const std::string prompt = c.lang == "en" ? "[y/N] " : "[y/N] (כן/לא) ";
    int asked = 0;
    for (std::size_t at = err.find(prompt); at != std::string::npos; at = err.find(prompt, at + 1))
      ++asked;
    EXPECT_EQ(asked, c.timesAsked) << err;
    if (c.lang == "en" && c.timesAsked > 1) {
      EXPECT_NE(err.find(again), std::string::npos) << err;
    }
    EXPECT_EQ(err.find("No clear answer") != std::string::npos, c.toldNoClearAnswer) << err;
    if (c.toldNoClearAnswer) {
      EXPECT_EQ(err.substr(err.size() - noClearAnswer.size()), noClearAnswer);
    }
    EXPECT_EQ(fs::exists(dir / "Kolvex2.dat.bak"), c.exitCode == 0);
  }
}

}  // namespace

namespace {

// What reaches the terminal: controls, bidi embeddings and overrides escaped, isolates left
// out, bytes that are not UTF-8 shown by their value, Hebrew punctuation at a line's end held
// to its sentence.
TEST(CommandLineInProcess, TextForTheTerminal) {
  struct Case {
    std::string text;
    bool keepLineBreaks;
    std::string shown;
  } cases[] = {
      {"plain text, 1,000.00", false, "plain text, 1,000.00"},
      {"\x1b[2J\x1b]52;c;QQ==\x07", false, "\\x1B[2J\\x1B]52;c;QQ==\\x07"},
      {"a\tb\rc\x7f", false, "a\\x09b\\x0Dc\\x7F"},
      {"one\ntwo", false, "one\\x0Atwo"},
      {"one\ntwo", true, "one\ntwo"},
      {"\xc2\x9b"
       "2J \xc2\x85",
       false, "\\u009B2J \\u0085"},
      {"\u202a\u202b\u202c\u202d\u202e\u2028\u2029", false,
       "\\u202A\\u202B\\u202C\\u202D\\u202E\\u2028\\u2029"},
      {"\u2066path\u2069 \u2067\u2068name", false, "path name"},
      {"\u200f\u200e\u061c", false, "\u200f\u200e\u061c"},
      {"bad \xff\xc3( \xe2\x82 \xed\xa0\x80 \xc0\xaf", false,
       "bad \\xFF\\xC3( \\xE2\\x82 \\xED\\xA0\\x80 \\xC0\\xAF"},
      {"שלום.\nשלום\nhello.", true, "שלום.\u200f\nשלום\nhello."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ForTerminal(c.text, c.keepLineBreaks), c.shown);
  }
}

}  // namespace
