// The Start button's flow on real files: path checks, the backup chain, the run and its outcome.

#include <gtest/gtest.h>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "engine/StartFlow.h"
#include "platform/TargetFolder.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kSuccessHe = "מסד הנתונים הומר בהצלחה!";
const unsigned kHebrewInfo = MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The start flow with recorded messages, as the dialog and the command line run it.
struct Flow {
  RecordingMessages messages;
  bool english;
  RowProgress onSourceRow;
  LastRun last;
  explicit Flow(bool inEnglish = false) : english(inEnglish) {}
  void Start(const std::string& source, const std::string& folder) {
    last = StartFlow(messages, english, onSourceRow).Start(U(source), U(folder));
  }
};

TEST(StartFlow, PathsAreCheckedInOrder) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder");
  const std::string sample = TestData("v1-sample.mdb");
  // A path that is not there follows the message on a line of its own, set apart whole in
  // Hebrew, and then what to do.
  const std::string sourceStepEn =
      "Check the path: the old database is usually Kolvex.dat in the folder of Kolvex version 1.";
  const std::string sourceStepHe =
      "יש לבדוק את הנתיב: מסד הנתונים הישן הוא בדרך כלל Kolvex.dat בתיקיה של קולווקס גירסא 1.";
  const std::string folderStepEn = "Check the path, or create the folder first.";
  const std::string folderStepHe = "יש לבדוק את הנתיב, או ליצור את התיקיה קודם.";
  struct Case {
    std::string source, folder;
    bool english;
    std::string message;
    unsigned flags;
  } cases[] = {
      {"", dir / "folder", true, "You must choose source database AND target folder!",
       MB_ICONINFORMATION},
      {sample, " \t ", false, "אתה חייב לבחור מסד נתונים להמרה ותיקית יעד!", kHebrewInfo},
      // The empty box is reported before anything is looked up.
      {dir / "missing.mdb", "", true, "You must choose source database AND target folder!",
       MB_ICONINFORMATION},
      {dir / "missing.mdb", dir / "folder", false,
       "אין אפשרות למצוא את מסד הנתונים!\n\u2066" + (dir / "missing.mdb") + "\u2069\n" +
           sourceStepHe,
       kHebrewInfo},
      {dir / "folder", dir / "folder", true,
       "Database is not found!\n" + (dir / "folder") + "\n" + sourceStepEn, MB_ICONINFORMATION},
      {sample, dir / "nowhere", true,
       "Target folder does not exist!\n" + (dir / "nowhere") + "\n" + folderStepEn,
       MB_ICONINFORMATION},
      {sample, sample, false, "תיקית היעד אינה קיימת!\n\u2066" + sample + "\u2069\n" + folderStepHe,
       kHebrewInfo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " | " + c.folder);
    Flow flow(c.english);
    flow.Start(c.source, c.folder);
    ASSERT_EQ(flow.messages.messages.size(), 1u);
    EXPECT_EQ(flow.messages.messages[0].text, c.message);
    EXPECT_EQ(flow.messages.messages[0].flags, c.flags);
    EXPECT_EQ(flow.last.outcome, Outcome::kRefused);
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "folder" / "Kolvex2.dat"));
}

TEST(StartFlow, ConvertsTheSampleWithWhiteSpaceAndTrailingSeparators) {
  TempDir dir;
  const std::string sample = TestData("v1-sample.mdb");
  const std::string before = ReadFile(sample);
  const auto mtime = fs::last_write_time(sample);

  Flow flow;
  flow.Start("  " + sample + "\t", " " + dir.Path().string() + "/// \n");
  const LastRun& run = flow.last;
  EXPECT_EQ(U8(run.targetPath), (dir.Path() / "Kolvex2.dat").string());
  ASSERT_EQ(flow.messages.messages.size(), 1u);
  // The sample holds repeated numbers (a fee, a letter subject ...): the note tells them.
  ASSERT_GT(run.report.refused.size(), 0u);
  // Then every record and amount accounted for.
  EXPECT_EQ(flow.messages.messages[0].text.rfind(
                kSuccessHe + "\nשים לב: " + std::to_string(run.report.refused.size()) +
                    " רשומות לא נכתבו למסד הנתונים החדש (למשל, מספר שחוזר פעמיים). כל אחת מהן "
                    "מפורטת עם הסיבה ברשימת הרשומות שנדחו.\nכל רשומה נמצאה בחשבון: ",
                0),
            0u);
  // Then where the new file is, in full; refused records make it a warning.
  const std::string newFile = (dir.Path() / "Kolvex2.dat").lexically_normal().string();
  EXPECT_NE(flow.messages.messages[0].text.find("\nמסד הנתונים החדש:\n\u2066" + newFile + "\u2069"),
            std::string::npos)
      << flow.messages.messages[0].text;
  EXPECT_EQ(flow.messages.messages[0].flags, MB_RTLREADING | MB_RIGHT | MB_ICONWARNING);
  EXPECT_EQ(run.outcome, Outcome::kSuccess);

  const std::string target = dir / "Kolvex2.dat";
  EXPECT_EQ(QueryRows(target, "select value from settings where name='dbver'"),
            (Rows{{Cell("16")}}));
  EXPECT_EQ(
      QueryRows(target, "select value from settings where name='Kolvex2Settings'"),
      (Rows{{Cell("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Kolvex2Settings>"
                  "<FeesRemind Type=\"Boolean\">True</FeesRemind></Kolvex2Settings>")}}));
  EXPECT_EQ(QueryRows(target, "select id, name, init_amount from bank_accounts"),
            (Rows{{Cell("1"), Cell("בנק"), Cell("0.0")}}));
  EXPECT_EQ(QueryRows(target, "select id, name from expense_types where id <= 2 order by id"),
            (Rows{{Cell("1"), Cell("הוצאה")}, {Cell("2"), Cell("השקעה")}}));
  for (const char* empty : {"fee_charges", "ltm_locations", "providers", "comments_history"})
    EXPECT_TRUE(QueryRows(target, std::string("select * from ") + empty).empty()) << empty;
  EXPECT_FALSE(QueryRows(target, "select * from member_fees").empty());

  // Receipts carry their member's names; a receipt whose member is unknown gets none.
  EXPECT_EQ(QueryRows(target,
                      "select count(*) from receipts r join members m on m.id=r.member_id "
                      "where r.lname is not m.lname or r.fname is not m.fname or "
                      "r.mname is not m.mname or r.prefix is not m.prefix or "
                      "r.suffix is not m.suffix"),
            (Rows{{Cell("0")}}));
  EXPECT_EQ(QueryRows(target,
                      "select count(*) from receipts where member_id not in "
                      "(select id from members) and coalesce(lname, fname, mname, prefix, "
                      "suffix) is null"),
            (Rows{{Cell("1")}}));

  // Every source table was read, and the source file is untouched.
  EXPECT_EQ(run.report.rowsRead.size(), 12u);
  EXPECT_EQ(ReadFile(sample), before);
  EXPECT_EQ(fs::last_write_time(sample), mtime);
}

TEST(StartFlow, ExistingTargetEndsUnderTheFirstFreeBackupName) {
  TempDir dir;
  const std::string sample = TestData("v1-sample.mdb");
  const std::string target = dir / "Kolvex2.dat";
  WriteText(target, "old target");
  WriteText(target + ".bak", "older");

  // No: nothing changes and nothing more is said.
  Flow no(true);
  no.messages.answers = {IDNO};
  no.Start(sample, dir.Path().string());
  ASSERT_EQ(no.messages.messages.size(), 1u);
  // The question as ever, then the name Yes keeps the earlier file under (".bak" is taken).
  EXPECT_EQ(no.messages.messages[0].text,
            "There is already a file named 'Kolvex2.dat' in the target fodler!\nDo you want to "
            "overwrite it?.\nNothing is deleted: the earlier file will be kept in the same folder "
            "as 'Kolvex2.dat.bak~'.");
  EXPECT_EQ(no.messages.messages[0].flags, MB_ICONINFORMATION | MB_YESNO);
  EXPECT_EQ(ReadFile(target), "old target");
  EXPECT_FALSE(fs::exists(target + ".bak~"));

  // Yes, twice: ".bak" is taken, so ".bak~", then ".bak~~".
  for (const std::string& expected : {target + ".bak~", target + ".bak~~"}) {
    Flow yes;
    yes.messages.answers = {IDYES};
    yes.Start(sample, dir.Path().string());
    EXPECT_EQ(yes.messages.messages[0].flags, kHebrewInfo | MB_YESNO);
    EXPECT_EQ(U8(*yes.last.backupPath), expected);
    EXPECT_EQ(yes.last.outcome, Outcome::kSuccess);
    // The path reads as typed inside the Hebrew sentence: set apart, left to right.
    const std::string& outcome = yes.messages.messages.back().text;
    const std::string kept = "\nהקובץ הקודם נשמר בשם:\n\u2066" + expected + "\u2069";
    EXPECT_TRUE(outcome.ends_with(kept)) << outcome;
  }
  EXPECT_EQ(ReadFile(target + ".bak"), "older");
  EXPECT_EQ(ReadFile(target + ".bak~"), "old target");
  EXPECT_FALSE(QueryRows(target + ".bak~~", "select * from members").empty());
}

// A second run into the folder while the first writes there stops before its question and
// touches nothing; the first ends as if alone.
// The progress of a run is of the whole run: the sum of the catalog's counts of every table it
// reads is known from the first row, and each table adds its rows up to its count.
#ifndef _WIN32  // a folder on Windows holds no pipe
// What stands at Kolvex2.dat is looked at again once the question is answered: an earlier file
// that became a pipe meanwhile is never opened or moved, and the run fails, telling so, with
// the folder as it was.
TEST(StartFlow, AnEarlierFileChangedDuringTheQuestionIsCaught) {
  TempDir dir;
  const std::string target = dir / "Kolvex2.dat";
  WriteText(target, "old target");
  RecordingMessages messages;
  messages.answers = {IDYES};
  // First asked once the question is answered.
  bool changed = false;
  const auto change = [&] {
    if (!changed) {
      fs::remove(target);
      EXPECT_EQ(mkfifo(target.c_str(), 0600), 0);
      changed = true;
    }
    return false;
  };
  const LastRun run = StartFlow(messages, true, {}, change)
                          .Start(U(TestData("v1-sample.mdb")), U(dir.Path().string()));
  EXPECT_EQ(run.outcome, Outcome::kFailed);
  ASSERT_EQ(messages.messages.size(), 2u);
  const std::string& told = messages.messages[1].text;
  EXPECT_TRUE(
      told.starts_with("An error occurred while trying to convert the database.\nThe "
                       "existing file 'Kolvex2.dat' could not be moved aside"))
      << told;
  EXPECT_NE(told.find("\nNothing was converted."), std::string::npos) << told;
  EXPECT_EQ(messages.messages[1].flags, MB_ICONERROR);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Kolvex2.dat"});
}
#endif

// A step after the new file took its name that failed is told as a warning of a conversion
// with errors, never as a plain success: here the run's own record, which could not be removed.
TEST(StartFlow, ARecordLeftAfterTheSwapWarnsOfAConversion) {
  TempDir dir;
  const fs::path record = dir.Path() / "Kolvex2.dat.kolvexconv-run";
  Flow flow(true);
  bool replaced = false;
  flow.onSourceRow = [&](const SourceProgress&) {
    if (replaced) return;
    replaced = true;
    fs::remove(record);
    fs::create_directories(record / "kept");
  };
  flow.Start(TestData("v1-sample.mdb"), dir.Path().string());
  EXPECT_EQ(flow.last.outcome, Outcome::kErrors);
  ASSERT_EQ(flow.messages.messages.size(), 1u);
  const std::string& told = flow.messages.messages[0].text;
  EXPECT_TRUE(
      told.starts_with("Database convereted successfully!\nWarning: the conversion's "
                       "record 'Kolvex2.dat.kolvexconv-run' could not be removed ("))
      << told;
  EXPECT_EQ(flow.messages.messages[0].flags, MB_ICONWARNING);
  EXPECT_EQ(QueryRows(dir / "Kolvex2.dat", "select count(*) from members"), (Rows{{Cell("150")}}));
}

TEST(StartFlow, ProgressCoversTheWholeRun) {
  for (const char* file : {"v1-sample.mdb", "v1-random-text-seed1.mdb"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    Flow flow;
    std::vector<long long> runTotals;
    long long last = 0;
    bool steady = true;
    flow.onSourceRow = [&](const SourceProgress& at) {
      runTotals.push_back(at.runCatalogRows);
      steady = steady && (at.runRowsRead == last || at.runRowsRead == last + 1);
      last = at.runRowsRead;
    };
    flow.Start(TestData(file), dir.Path().string());
    ASSERT_TRUE(flow.last.outcome == Outcome::kSuccess || flow.last.outcome == Outcome::kErrors);
    long long catalog = 0, readUpToCount = 0;
    for (const CDatabase::TableCount& count : flow.last.report.rowsRead) {
      ASSERT_TRUE(count.catalogRows) << U8(count.table);
      catalog += *count.catalogRows;
      readUpToCount += std::min(count.rowsRead, *count.catalogRows);
    }
    EXPECT_EQ(flow.last.report.rowsRead.size(), 12u);
    ASSERT_FALSE(runTotals.empty());
    EXPECT_EQ(std::count(runTotals.begin(), runTotals.end(), catalog), std::ssize(runTotals));
    EXPECT_TRUE(steady);
    EXPECT_EQ(last, readUpToCount);
  }
}

TEST(StartFlow, SecondRunIntoABusyFolderStopsAtOnce) {
  TempDir dir;
  const std::string target = dir / "Kolvex2.dat";
  WriteText(target, "earlier");
  Flow first;
  first.messages.answers = {IDYES};
  Flow second(true);
  second.messages.answers = {IDYES};
  first.onSourceRow = [&](const SourceProgress&) {
    if (second.messages.messages.empty())
      second.Start(TestData("v1-sample.mdb"), dir.Path().string());
  };
  first.Start(TestData("v1-sample.mdb"), dir.Path().string());

  ASSERT_EQ(second.messages.messages.size(), 1u);
  EXPECT_EQ(
      second.messages.messages[0].text,
      "Another conversion into this target folder is in progress. Wait for it to end, then try again.");
  EXPECT_EQ(second.messages.messages[0].flags, MB_ICONERROR);
  EXPECT_EQ(second.last.outcome, Outcome::kRefused);
  EXPECT_FALSE(second.last.backupPath);

  EXPECT_EQ(first.last.outcome, Outcome::kSuccess);
  EXPECT_EQ(ReadFile(target + ".bak"), "earlier");
  EXPECT_FALSE(fs::exists(target + ".bak~"));
  EXPECT_EQ(QueryRows(target, "select count(*) from members"), (Rows{{Cell("150")}}));

  // The lock ends with the run.
  Flow third(true);
  third.messages.answers = {IDYES};
  third.Start(TestData("v1-sample.mdb"), dir.Path().string());
  EXPECT_EQ(third.last.outcome, Outcome::kSuccess);
}

TEST(StartFlow, FolderNamedLikeTheTargetFailsTheRun) {
  TempDir dir;
  fs::create_directory(dir.Path() / "Kolvex2.dat");
  Flow flow;
  flow.Start(TestData("v1-sample.mdb"), dir.Path().string());
  ASSERT_EQ(flow.messages.messages.size(), 1u);  // no question
  // The text as ever, then the cause and that nothing was converted.
  EXPECT_EQ(flow.messages.messages[0].text,
            "אירעה שגיאה במהלך המרת מסד הנתונים.\nתיקיה בשם 'Kolvex2.dat' נמצאת במקום שבו אמור "
            "להיות הקובץ החדש.\nשום דבר לא הומר.\nלא נוצר שום קובץ.");
  EXPECT_EQ(flow.messages.messages[0].flags, MB_RTLREADING | MB_RIGHT | MB_ICONERROR);
  EXPECT_EQ(flow.last.outcome, Outcome::kFailed);
}

// An old database that cannot be converted is told in one message, before the overwrite
// question would be asked: the run failed, why, and what to do; nothing is made or moved.
TEST(StartFlow, ASourceThatCannotBeConvertedIsToldWithoutAsking) {
  TempDir dir;
  WriteText(dir / "not-access.mdb", "this is not an Access database");
  // A version-2 database picked as the old one: a SQLite file.
  SQLite::Database version2;
  ASSERT_EQ(version2.Create(U(dir / "Kolvex2-copy.dat")), 0);
  version2.Execute(u"CREATE TABLE members (id INTEGER)");
  version2.Close();
  const std::string notAccessEn =
      "An error occurred while trying to convert the database.\nThe old database file cannot be "
      "opened: it is not an Access database, or it is of a version that cannot be read.\nCheck "
      "that you chose the database of Kolvex version 1.121 or later.\n";
  const std::string version2He =
      "אירעה שגיאה במהלך המרת מסד הנתונים.\nלא ניתן להמיר את הקובץ שנבחר: זהו כבר מסד נתונים "
      "בגרסה 2 (קובץ של קולווקס 2), ואין צורך להמיר אותו. יש לבחור את מסד הנתונים הישן של "
      "קולווקס גירסא 1 (בדרך כלל Kolvex.dat).\n";
  struct Case {
    std::string source;
    bool english;
    std::string text;
    unsigned flags;
    Outcome outcome;
  } cases[] = {
      {dir / "not-access.mdb", true, notAccessEn, MB_ICONERROR, Outcome::kFailed},
      {dir / "Kolvex2-copy.dat", false, version2He, MB_RTLREADING | MB_RIGHT | MB_ICONERROR,
       Outcome::kFailed},
      {dir / "Kolvex2-copy.dat", true,
       "An error occurred while trying to convert the database.\nThe chosen file cannot be "
       "converted: this is already a version-2 database (a file of Kolvex 2), which needs no "
       "conversion. Choose the old database of Kolvex version 1 (usually Kolvex.dat).\n",
       MB_ICONERROR, Outcome::kFailed},
      {TestData("real-access/jackcess-V2003-test2V2003.mdb"), false,
       "קובץ זה אינו מסד נתונים של קולווקס בגרסה 1: אין בו אף אחת מהטבלאות שההמרה קוראת.\nיש "
       "לוודא שנבחר מסד הנתונים של קולווקס גירסא 1.121 ומעלה.\n",
       MB_RTLREADING | MB_RIGHT | MB_ICONSTOP, Outcome::kAborted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (const bool earlier : {false, true}) {
      TempDir out;
      if (earlier) WriteText(out / "Kolvex2.dat", "earlier");
      Flow flow(c.english);
      flow.messages.answers = {IDYES};
      flow.Start(c.source, out.Path().string());
      ASSERT_EQ(flow.messages.messages.size(), 1u);  // no question
      const std::string ending =
          c.english
              ? (earlier ? "Nothing was converted.\nThe earlier Kolvex2.dat was left as it was."
                         : "Nothing was converted.\nNo file was made.")
              : (earlier ? "שום דבר לא הומר.\nהקובץ Kolvex2.dat הקודם נשאר כפי שהיה."
                         : "שום דבר לא הומר.\nלא נוצר שום קובץ.");
      EXPECT_EQ(flow.messages.messages[0].text, c.text + ending);
      EXPECT_EQ(flow.messages.messages[0].flags, c.flags);
      EXPECT_EQ(flow.last.outcome, c.outcome);
      EXPECT_EQ(fs::is_empty(out.Path()), !earlier);
      if (earlier) {
        EXPECT_EQ(ReadFile(out / "Kolvex2.dat"), "earlier");
      }
    }
  }
}

// What the source layer reports, in the interface language alone: a table in the user's words
// with its own name after, and what to do.
TEST(StartFlow, SourceErrorsInWords) {
  struct Case {
    CDBException error;
    bool english;
    std::string text;
  } cases[] = {
      {CDBException::MissingTable(u"TBmitpall"), true,
       "The old database cannot be converted: the members table (TBmitpall) is missing.\nCheck "
       "that you chose the database of Kolvex version 1.121 or later."},
      {CDBException::MissingTable(u"tbdoc"), false,
       "לא ניתן להמיר את מסד הנתונים הישן: חסרה בו טבלת מכתבים (\u2066tbdoc\u2069).\nיש לוודא "
       "שנבחר מסד הנתונים של קולווקס גירסא 1.121 ומעלה."},
      {CDBException::MissingColumn(u"zone", u"TBmap"), false,
       "לא ניתן להמיר את מסד הנתונים הישן: חסרה העמודה \u2066zone\u2069 בטבלת מושבים "
       "(\u2066TBmap\u2069).\nיש לוודא שנבחר מסד הנתונים של קולווקס גירסא 1.121 ומעלה."},
      {CDBException::MissingColumn(u"ID", u"TBother"), true,
       "The old database cannot be converted: the column ID of the table TBother is missing.\n"
       "Check that you chose the database of Kolvex version 1.121 or later."},
      {CDBException::NoReadPermission(), false,
       "לא ניתן לפתוח את קובץ מסד הנתונים הישן: אין לך הרשאה לקרוא אותו. יש לבקש אותה ממנהל "
       "המחשב, או להעתיק את הקובץ לתיקיה שלך."},
      {CDBException::Damaged(), true,
       "The old database file is damaged and cannot be read. Open it in Kolvex version 1 to "
       "check it, or convert a backup copy of it."},
      {CDBException::ReaderStopped(19), false,
       "התהליך שקורא את מסד הנתונים הישן הושהה מבחוץ (אות 19) ולא המשיך, ולכן הקריאה הופסקה. יש "
       "לנסות שוב."},
      {CDBException::ReaderEnded(9), true,
       "The process that reads the old database was ended from outside (signal 9) before it "
       "finished. Try again."},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(DescribeSourceError(c.error, c.english)), c.text);
}

// A missing table stops the run: its new file is thrown away, the earlier one stays.
TEST(StartFlow, MissingTableStopsTheRunAndKeepsTheEarlierFile) {
  TempDir dir;
  const std::string target = dir / "Kolvex2.dat";
  WriteText(target, "earlier");
  Flow flow(true);
  flow.messages.answers = {IDYES};
  flow.Start(TestData("v1-no-table-TBdoc.mdb"), dir.Path().string());
  ASSERT_EQ(flow.messages.messages.size(), 2u);  // the question, then the stop
  EXPECT_EQ(flow.messages.messages[1].flags, MB_ICONSTOP);
  EXPECT_NE(flow.messages.messages[1].text.find("TBdoc"), std::string::npos);
  EXPECT_NE(flow.messages.messages[1].text.find(
                "\nNothing was converted.\nThe earlier Kolvex2.dat was left as it was."),
            std::string::npos);
  EXPECT_EQ(flow.last.outcome, Outcome::kAborted);
  EXPECT_FALSE(flow.last.backupPath);
  EXPECT_EQ(ReadFile(target), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(StartFlow, CountersStartAfreshEveryRun) {
  TempDir dir;
  fs::create_directory(dir.Path() / "a");
  fs::create_directory(dir.Path() / "b");
  Flow flow(true);
  flow.Start(TestData("v1-members-missing-obligation-column.mdb"), dir / "a");
  EXPECT_EQ(flow.last.outcome, Outcome::kErrors);
  ASSERT_GT(flow.last.report.counters.MemberRowErrors, 0);
  EXPECT_EQ(
      flow.messages.messages.back().text.rfind(
          "Errors to report: 0, " + std::to_string(flow.last.report.counters.MemberRowErrors) +
              ", 0\nPlease report these errors to " KOLVEX_SUPPORT_EMAIL,
          0),
      0u);
  flow.Start(TestData("v1-sample.mdb"), dir / "b");
  EXPECT_EQ(flow.last.outcome, Outcome::kSuccess);
  EXPECT_EQ(flow.last.report.counters.MemberRowErrors, 0);
  EXPECT_EQ(flow.messages.messages.back().text.rfind("Database convereted successfully!", 0), 0u);
}

// A commit that fails keeps no row: the errors text with the commit's code, then that nothing
// was converted; the run failed, and its file is thrown away.
TEST(StartFlow, AFailedCommitFailsTheRun) {
  TempDir dir;
  Flow flow(true);
  // Another connection reads the new file while the run writes it: the commit meets its lock.
  sqlite3* reader = nullptr;
  flow.onSourceRow = [&](const SourceProgress&) {
    if (reader) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) {
      if (entry.path().filename() == "Kolvex2.dat.kolvexconv-run") continue;  // the run's record
      ASSERT_EQ(sqlite3_open(entry.path().string().c_str(), &reader), SQLITE_OK);
      ASSERT_EQ(
          sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM settings;", nullptr, nullptr, nullptr),
          SQLITE_OK);
    }
  };
  flow.Start(TestData("v1-sample.mdb"), dir.Path().string());
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(flow.last.outcome, Outcome::kFailed);
  EXPECT_EQ(flow.last.report.counters.FinalDbErrorCode, SQLITE_BUSY);
  const std::string& text = flow.messages.messages.back().text;
  EXPECT_EQ(text.rfind("Errors to report: 5, 0, 0\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nNothing was converted.\nNo file was made."), std::string::npos) << text;
  if (OpenFilesCanBeRenamed()) {
    EXPECT_TRUE(fs::is_empty(dir.Path()));
  } else {
    // Windows removes no file that another program holds open: the run's file stays under its
    // temporary name, with the run's record, for the next run to remove.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
      EXPECT_TRUE(entry.path().filename().string().starts_with("Kolvex2.dat.kolvexconv-"))
          << entry.path();
  }
}

// Each refused record is told by where it came from, where it was going and why: in words
// for the causes the program knows, in SQLite's own words otherwise.
TEST(StartFlow, RefusalsAreToldInTheInterfaceLanguage) {
  const CDatabase::RowPosition row{U("TBdoc"), 5, U("12")};
  const CString letter = U("INSERT INTO letters (subject, body, plain) VALUES('%s', '%s', 1)");
  struct Case {
    Refusal refusal;
    bool english;
    std::string line;
  } cases[] = {
      {{row, U("letters"), 2067, "UNIQUE constraint failed: letters.subject"},
       true,
       "TBdoc row 5 (\u2068ID 12\u2069), not written to letters: repeats a number or name already written (letters.subject)"},
      {{row, U("letters"), 1555, "UNIQUE constraint failed: letters.subject"},
       false,
       "\u2066TBdoc\u2069 שורה 5 (\u2068ID 12\u2069), לא נכתבה לטבלה \u2066letters\u2069: מספר או שם שכבר "
       "נכתבו חוזרים (\u2066letters.subject\u2069)"},
      {{CDatabase::RowPosition{U("TBmitpall"), 3, std::nullopt}, U("members"), 1299,
        "NOT NULL constraint failed: members.fname"},
       true,
       "TBmitpall row 3, not written to members: a required value is missing (members.fname)"},
      {{row, U("debts"), 3091, "cannot store TEXT value in INTEGER column debts.id"},
       true,
       "TBdoc row 5 (\u2068ID 12\u2069), not written to debts: a value of the wrong kind"},
      {{row, U("credits"), 1, "no such column: nan"},
       true,
       "TBdoc row 5 (\u2068ID 12\u2069), not written to credits: no such column: nan"},
      // A letter titled with the kind's own word, in either letter case, says it once.
      {{row,
        U("letters"),
        2067,
        "UNIQUE constraint failed: letters.subject",
        {U("מכתב תודה")},
        letter},
       false,
       "\u2068מכתב תודה\u2069: כבר קיימת רשומה מסוג מכתב עם אותו שם או תאריך"},
      {{row,
        U("letters"),
        2067,
        "UNIQUE constraint failed: letters.subject",
        {U("Letter of thanks")},
        letter},
       true,
       "\u2068Letter of thanks\u2069: another letter already has the same name or date"},
      {{row,
        U("letters"),
        2067,
        "UNIQUE constraint failed: letters.subject",
        {U("Thanks")},
        letter},
       true,
       "letter \u2068Thanks\u2069: another letter already has the same name or date"},
      {{std::nullopt, U("receipts"), 1, "database or disk is full"},
       false,
       "(לא מרשומת מקור אחת), לא נכתבה לטבלה \u2066receipts\u2069: \u2066database or disk is full\u2069"},
  };
  for (const Case& c : cases) {
    // As the writer records it: with its kind.
    Refusal refusal = c.refusal;
    Classify(refusal);
    EXPECT_EQ(U8(DescribeRefusal(refusal, c.english)), c.line);
  }
}

}  // namespace

// A table missing in the middle of a run stops it, told in the interface language alone.
TEST(StartFlow, AMissingTableIsToldInTheInterfaceLanguage) {
  TempDir dir;
  Flow flow(true);
  flow.Start(TestData("v1-no-table-TBdoc.mdb"), dir.Path().string());
  ASSERT_EQ(flow.messages.messages.size(), 1u);
  EXPECT_EQ(flow.messages.messages[0].text,
            "The old database cannot be converted: the letters table (TBdoc) is missing.\nCheck "
            "that you chose the database of Kolvex version 1.121 or later.\nNothing was "
            "converted.\nNo file was made.");
  EXPECT_EQ(flow.messages.messages[0].flags, MB_ICONSTOP);
  EXPECT_EQ(flow.last.outcome, Outcome::kAborted);
}
