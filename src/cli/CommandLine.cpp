#include "cli/CommandLine.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <exception>
#include <filesystem>
#include <new>
#include <istream>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/Dump.h"
#include "engine/Messages.h"
#include "engine/StartFlow.h"
#include "cli/Signals.h"
#include "engine/TargetFiles.h"
#include "platform/Files.h"
#include "ui/ReportPdf.h"

namespace {

struct Options {
  bool english = false;
  bool help = false;
  bool version = false;
  std::optional<bool> overwrite;  // --yes / --no
  std::optional<std::string> reportPath;
  bool quiet = false;
  bool check = false;  // a dry run into a temporary folder
  std::string source;
  std::string targetFolder;
};

// What each outcome means on the command line: its exit code and its word in the report.
struct OutcomeCode {
  Outcome outcome;
  ExitCode exitCode;
  const char* word;
};
constexpr OutcomeCode kOutcomeCodes[] = {
    {Outcome::kSuccess, kExitConverted, "success"},
    {Outcome::kErrors, kExitConvertedWithErrors, "errors"},
    {Outcome::kRefused, kExitRefused, "refused"},
    {Outcome::kFailed, kExitFailed, "failed"},
    {Outcome::kAborted, kExitAborted, "aborted"},
    {Outcome::kInterrupted, kExitInterrupted, "interrupted"},  // 143 for SIGTERM
};
const OutcomeCode& CodeOf(Outcome outcome) {
  for (const OutcomeCode& code : kOutcomeCodes)
    if (code.outcome == outcome) return code;
  return kOutcomeCodes[3];  // not reached: every outcome is listed
}

// The start flow shows these with the information icon, yet they tell that nothing was done
// or that the run failed.
constexpr const Message* kProblemsWithoutErrorIcon[] = {
    &kMsgEmptyPaths, &kMsgSourceNotFound, &kMsgTargetFolderMissing, &kMsgRunFailed};

// Errors, refusals and failures go to standard error; the rest (the outcome of a run) to
// standard output. A message may carry lines after its own text (a cause, the backup).
bool IsProblem(const CString& text, unsigned flags) {
  if (flags & MB_ICONERROR) return true;
  for (const Message* message : kProblemsWithoutErrorIcon)
    if (text.starts_with(message->english) || text.starts_with(message->hebrew)) return true;
  return false;
}

// Message boxes on a terminal, with the progress line cleared before each; the overwrite
// question answered by --yes / --no, else asked on the terminal the answer is read from.
class TerminalMessages : public MessageService {
 public:
  // prefix: put before every message but the question (a check says that it was one).
  TerminalMessages(Console& console, bool english, std::optional<bool> overwrite,
                   std::string prefix = {})
      : m_console(console), m_english(english), m_overwrite(overwrite), m_prefix(std::move(prefix)) {}

  int Show(const CString& text, unsigned flags) override {
    ClearProgress();
    const std::string utf8 = ToUtf8(text);
    if (!(flags & MB_YESNO)) {
      m_lastMessage = m_prefix + utf8;
      (IsProblem(text, flags) ? m_console.err : m_console.out) << WithoutIsolates(m_lastMessage) << std::endl;
      return IDOK;
    }
    const bool asking = !m_overwrite && m_console.inIsTerminal;
    std::ostream& question = asking && m_console.terminal ? *m_console.terminal : m_console.err;
    question << utf8 << std::endl;
    if (m_overwrite) return *m_overwrite ? IDYES : IDNO;
    if (!asking) {
      m_lastMessage = m_english
          ? "No answer could be given here, so the existing file was left as it is. Run again "
            "with --yes to move it to a backup name and convert."
          : "לא ניתן היה לענות כאן, ולכן הקובץ הקיים נשאר כפי שהוא. יש להריץ שוב עם --yes כדי "
            "להעביר אותו לשם גיבוי ולהמיר.";
      m_console.err << m_lastMessage << std::endl;
      return IDNO;
    }
    question << (m_english ? "[y/N] " : "[y/N] (כן/לא) ") << std::flush;
    std::string answer;
    {
      // Nothing is made yet: a stop signal breaks off the question, and the run is not started.
      const StopSignalsInterruptReads interruptible;
      std::getline(m_console.in, answer);
    }
    if (StopSignal() != 0) {
      question << std::endl;
      return IDNO;
    }
    const bool yes = answer == "y" || answer == "Y" || answer == "yes" || answer == "כן";
    return yes ? IDYES : IDNO;
  }

  void ShowProgress(const CString& table, long long rows, std::optional<long long> catalogRows) {
    m_console.err << "\r" << ToUtf8(table) << ": " << rows;
    if (catalogRows) m_console.err << " / " << *catalogRows;
    m_console.err << "   " << std::flush;
    m_progressShown = true;
  }
  void ClearProgress() {
    if (m_progressShown) m_console.err << "\r\033[K" << std::flush;
    m_progressShown = false;
  }

  const std::string& LastMessage() const { return m_lastMessage; }

 private:
  Console& m_console;
  bool m_english;
  std::optional<bool> m_overwrite;
  std::string m_prefix;
  std::string m_lastMessage;
  bool m_progressShown = false;
};

// An option error, in both languages.
struct OptionError {
  std::string english, hebrew;
};

// Parses the options to the end, so that --lang, --help and --version count wherever they
// stand; the first error when they are not of the command's form.
std::optional<OptionError> ParseOptions(const std::vector<std::string>& args, Options& options) {
  std::optional<OptionError> error;
  const auto fail = [&error](std::string english, std::string hebrew) {
    if (!error) error = OptionError{std::move(english), std::move(hebrew)};
  };
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--lang") {
      if (i + 1 >= args.size()) {
        fail("--lang needs he or en", "--lang דורש he או en");
        continue;
      }
      const std::string& lang = args[++i];
      if (lang != "he" && lang != "en") {
        fail("--lang takes he or en, not " + lang, "--lang מקבל he או en, לא " + lang);
        continue;
      }
      options.english = lang == "en";
    } else if (a == "--yes" || a == "--no") {
      const bool yes = a == "--yes";
      if (options.overwrite && *options.overwrite != yes)
        fail("--yes and --no exclude each other", "אין לתת גם --yes וגם --no");
      options.overwrite = yes;
    } else if (a == "--report") {
      if (i + 1 >= args.size()) {
        fail("--report needs a file name", "--report דורש שם קובץ");
        continue;
      }
      options.reportPath = args[++i];
    } else if (a == "--quiet") {
      options.quiet = true;
    } else if (a == "--check") {
      options.check = true;
    } else if (a == "--") {
      paths.insert(paths.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      fail("unknown option " + a, "אפשרות לא מוכרת " + a);
    } else {
      paths.push_back(a);
    }
  }
  if (options.check && paths.size() == 1) {
    options.source = paths[0];
  } else if (options.check) {
    fail("--check takes SOURCE alone", "--check מקבל SOURCE בלבד");
  } else if (paths.size() == 2) {
    options.source = paths[0];
    options.targetFolder = paths[1];
  } else {
    fail("give SOURCE and TARGET_FOLDER", "יש לתת SOURCE ו-TARGET_FOLDER");
  }
  return error;
}

// The reason when the report could not be written.
std::optional<std::string> WriteReport(const std::string& path, const LastRun& run, bool english,
                                       const char* outcome, const std::string& message) {
  const RunReport& result = run.report;
  nlohmann::ordered_json report;
  report["outcome"] = outcome;
  report["counters"] = {{"final_db_error_code", result.counters.FinalDbErrorCode},
                        {"member_row_errors", result.counters.MemberRowErrors},
                        {"letter_body_errors", result.counters.LetterBodyErrors}};
  report["refused_statements"] = result.refusedStatements;
  report["tables"] = nlohmann::ordered_json::array();
  for (const CDatabase::TableCount& t : result.rowsRead) {
    report["tables"].push_back(
        {{"source", ToUtf8(t.table)},
         {"rows_read", t.rowsRead},
         {"catalog_rows", t.catalogRows ? nlohmann::ordered_json(*t.catalogRows) : nlohmann::ordered_json()}});
  }
  report["warnings"] = nlohmann::ordered_json::array();
  for (const CString& warning : RowCountWarnings(result.rowsRead, english))
    report["warnings"].push_back(ToUtf8(warning));
  auto textOrNull = [](const std::optional<CString>& text) {
    return text ? nlohmann::ordered_json(ToUtf8(*text)) : nlohmann::ordered_json();
  };
  report["refused"] = nlohmann::ordered_json::array();
  const auto amountOrNull = [](std::optional<long long> agorot) {
    return agorot ? nlohmann::ordered_json(static_cast<double>(*agorot) / 100) : nlohmann::ordered_json();
  };
  for (const Refusal& r : result.refused) {
    nlohmann::ordered_json entry = {
        {"source_table", textOrNull(r.source ? std::optional(r.source->table) : std::nullopt)},
        {"source_row", r.source ? nlohmann::ordered_json(r.source->row) : nlohmann::ordered_json()},
        {"source_key", textOrNull(r.source ? r.source->key : std::nullopt)},
        {"target_table", ToUtf8(r.targetTable)},
        {"code", r.code},
        {"reason", r.reason},
        {"record", nullptr}};
    if (const std::optional<RecordInfo> record = DescribeRecord(r, english)) {
      entry["record"] = {{"kind", ToUtf8(record->kind)},
                         {"label", ToUtf8(record->label)},
                         {"amount", amountOrNull(record->amount)},
                         {"date", record->date ? nlohmann::ordered_json(*record->date) : nlohmann::ordered_json()},
                         {"reason", ToUtf8(record->why)}};
    }
    report["refused"].push_back(std::move(entry));
  }
  report["ledgers"] = nlohmann::ordered_json::array();
  for (const Ledger& ledger : result.ledgers) {
    nlohmann::ordered_json entry = {{"source_table", ToUtf8(ledger.sourceTable)},
                                    {"kind", ToUtf8(ledger.kind)},
                                    {"rows_read", ledger.rowsRead},
                                    {"rows_written", ledger.rowsWritten},
                                    {"rows_refused", ledger.rowsRefused},
                                    {"rows_left_out", ledger.rowsLeftOut},
                                    {"left_out_rules", nlohmann::ordered_json::array()},
                                    {"rows_not_from_source", ledger.rowsNotFromSource}};
    for (const auto& [rule, rows] : ledger.leftOutRules)
      entry["left_out_rules"].push_back({{"rule", ToUtf8(RuleWords(rule, english))}, {"rows", rows}});
    if (ledger.money) {
      const bool known = ledger.amountsCountable;
      entry["amount_read"] = amountOrNull(known ? std::optional(ledger.amountRead) : std::nullopt);
      entry["amount_written"] = amountOrNull(known ? std::optional(ledger.amountWritten) : std::nullopt);
      entry["amount_refused"] = amountOrNull(known ? std::optional(ledger.amountRefused) : std::nullopt);
      entry["amount_left_out"] = amountOrNull(known ? ledger.amountLeftOut : std::nullopt);
    }
    entry["balanced"] = ledger.Balanced();
    report["ledgers"].push_back(std::move(entry));
  }
  report["written"] = nlohmann::ordered_json::array();
  for (const RunReport::TableRows& t : result.written)
    report["written"].push_back({{"table", t.table}, {"rows", t.rows}});
  report["integrity"] = result.integrity.empty() ? nlohmann::ordered_json()
                                                 : nlohmann::ordered_json(result.integrity);
  report["source"] = ToUtf8(run.sourcePath);
  report["target"] = run.targetPath.empty() ? nlohmann::ordered_json()
                                            : nlohmann::ordered_json(ToUtf8(run.targetPath));
  report["backup"] = run.backupPath ? nlohmann::ordered_json(ToUtf8(*run.backupPath))
                                    : nlohmann::ordered_json();
  report["message"] = message;
  return WriteFileSafely(path, [&report](std::ostream& out) {
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  });
}

// A report named *.pdf (in any case) is the printable one; any other is JSON.
bool IsPdfName(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pdf";
}

void PrintSummary(const LastRun& run, bool english, bool check, std::ostream& out) {
  const RunReport& report = run.report;
  // A check tells what the new file would hold, since it is not kept.
  if (check && !report.written.empty()) {
    out << (english ? "This was a check: the new database was made in a temporary folder and "
                      "removed.\nRows each table of the new database would get:"
                    : "זו הייתה בדיקה: המסד החדש נוצר בתיקיה זמנית ונמחק.\n"
                      "רשומות שכל טבלה במסד החדש הייתה מקבלת:")
        << "\n";
    for (const RunReport::TableRows& t : report.written) out << "  " << t.table << ": " << t.rows << "\n";
  }
  if (report.rowsRead.empty()) return;
  out << (english ? "Rows read from the old database:" : "רשומות שנקראו מהמסד הישן:") << "\n";
  for (const CDatabase::TableCount& t : report.rowsRead)
    out << "  " << ToUtf8(t.table) << ": " << t.rowsRead << "\n";
  // Each ledger: read = written + refused + left out, and the amounts alike.
  if (!report.ledgers.empty())
    out << (english ? "Records and amounts, read = written + refused + left out:"
                    : "רשומות וסכומים, נקראו = נכתבו + נדחו + הושארו בחוץ:")
        << "\n";
  for (const Ledger& ledger : report.ledgers) {
    out << "  " << ToUtf8(ledger.kind) << ": " << ToUtf8(FormatCount(ledger.rowsRead)) << " = "
        << ToUtf8(FormatCount(ledger.rowsWritten)) << " + " << ToUtf8(FormatCount(ledger.rowsRefused))
        << " + " << ToUtf8(FormatCount(ledger.rowsLeftOut));
    if (ledger.money && ledger.amountsCountable)
      out << "; " << ToUtf8(FormatAmount(ledger.amountRead)) << " = "
          << ToUtf8(FormatAmount(ledger.amountWritten)) << " + "
          << ToUtf8(FormatAmount(ledger.amountRefused))
          << (ledger.amountLeftOut ? " + " + ToUtf8(FormatAmount(*ledger.amountLeftOut)) : std::string());
    if (!ledger.Balanced()) out << (english ? "  (does not balance)" : "  (אינו מתאזן)");
    out << "\n";
    for (const auto& [rule, rows] : ledger.leftOutRules)
      out << "    " << ToUtf8(FormatCount(rows)) << ": " << ToUtf8(RuleWords(rule, english)) << "\n";
  }
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (run.outcome == Outcome::kSuccess || run.outcome == Outcome::kErrors) {
    out << (english ? "Records the new database refused: " : "רשומות שהמסד החדש דחה: ")
        << report.refusedStatements << "\n";
    // The first few by name; the report holds them all.
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i < report.refused.size() && i < kListed; ++i)
      out << "  " << WithoutIsolates(ToUtf8(DescribeRefusal(report.refused[i], english))) << "\n";
    if (report.refused.size() > kListed) {
      out << "  "
          << ToUtf8(Format(kMsgMoreRefusals.Get(english),
                           static_cast<std::int32_t>(report.refused.size() - kListed)))
          << "\n";
    }
  }
  out << std::flush;
}

const char kUsage[] =
    "Usage: kolvexconv [--lang he|en] [--yes | --no] [--report FILE] [--quiet] SOURCE "
    "TARGET_FOLDER\n"
    "       kolvexconv --check [--lang he|en] [--report FILE] [--quiet] SOURCE\n"
    "       kolvexconv --dump SOURCE [OUT.json]\n"
    "       kolvexconv            (opens the conversion dialog)\n"
    "       kolvexconv --help | --version\n"
    "\n"
    "Converts a version-1 Kolvex database (an Access file, usually Kolvex.dat) into\n"
    "TARGET_FOLDER/Kolvex2.dat. An existing Kolvex2.dat is moved to Kolvex2.dat.bak (or\n"
    ".bak~, .bak~~, ...) after asking, once the new file is complete and checked; until then\n"
    "the target folder stays as it was. The source file is only read.\n"
    "\n"
    "  --lang he|en   language of the messages (default he)\n"
    "  --yes, --no    answer to the overwrite question (asked on a terminal otherwise,\n"
    "                 answered no without one)\n"
    "  --report FILE  write the outcome as JSON to FILE, or as a printable report\n"
    "                 when FILE ends in .pdf\n"
    "  --quiet        no summary and no progress\n"
    "  --check        a dry run: converts into a temporary file, tells what would be\n"
    "                 refused and how many rows each table would get, keeps no file\n"
    "  --dump         write every table of SOURCE as JSON, as the program reads it\n"
    "\n"
    "Exit codes: 0 converted; 1 converted, with errors to report; 2 nothing done (a path,\n"
    "another run in the folder, the overwrite question or the options); 3 the run failed (the target or the source\n"
    "could not be opened, or the source is damaged); 4 the old database lacks a table or\n"
    "column the conversion needs; 5 converted, but the report could not be written;\n"
    "129 (terminal closed), 130 (Ctrl-C) or 143 (SIGTERM) stopped, nothing converted.\n";

const char kUsageHebrew[] =
    "שימוש: kolvexconv [--lang he|en] [--yes | --no] [--report FILE] [--quiet] SOURCE "
    "TARGET_FOLDER\n"
    "       kolvexconv --check [--lang he|en] [--report FILE] [--quiet] SOURCE\n"
    "       kolvexconv --dump SOURCE [OUT.json]\n"
    "       kolvexconv            (פותח את חלון ההמרה)\n"
    "       kolvexconv --help | --version\n"
    "\n"
    "ממיר מסד נתונים של Kolvex בגרסה 1 (קובץ Access, בדרך כלל Kolvex.dat) לקובץ\n"
    "TARGET_FOLDER/Kolvex2.dat. קובץ Kolvex2.dat קיים מועבר, לאחר שאלה, לשם\n"
    "Kolvex2.dat.bak (או .bak~, .bak~~, ...) כשהקובץ החדש שלם ונבדק; עד אז תיקית היעד\n"
    "נשארת כפי שהייתה. קובץ המקור רק נקרא.\n"
    "\n"
    "  --lang he|en   שפת ההודעות (ברירת המחדל: he)\n"
    "  --yes, --no    התשובה לשאלה אם לדרוס (אחרת היא נשאלת במסוף, ובלי מסוף\n"
    "                 התשובה היא לא)\n"
    "  --report FILE  כתיבת התוצאה כ-JSON לקובץ FILE, או כדוח להדפסה כשהשם\n"
    "                 מסתיים ב-.pdf\n"
    "  --quiet        בלי סיכום ובלי התקדמות\n"
    "  --check        הרצת ניסיון: ממיר לקובץ זמני, מספר מה היה נדחה וכמה רשומות\n"
    "                 הייתה מקבלת כל טבלה, ואינו משאיר שום קובץ\n"
    "  --dump         כתיבת כל הטבלאות של SOURCE כ-JSON, כפי שהתוכנה קוראת אותן\n"
    "\n"
    "קודי יציאה: 0 הומר; 1 הומר, עם שגיאות לדיווח; 2 לא נעשה דבר (נתיב, המרה אחרת\n"
    "בתיקיה, שאלת הדריסה או האפשרויות); 3 ההמרה נכשלה (לא ניתן היה לפתוח את היעד\n"
    "או את המקור, או שהמקור פגום); 4 במסד הישן חסרים טבלה או עמודה שההמרה צריכה;\n"
    "5 הומר, אך לא ניתן היה לכתוב את הדוח; 129 (המסוף נסגר), 130 (Ctrl-C) או 143\n"
    "(SIGTERM) נעצר, דבר לא הומר.\n";

const char* Usage(bool english) { return english ? kUsage : kUsageHebrew; }

int Convert(const std::vector<std::string>& args, Console& console) {
  Options options;
  const std::optional<OptionError> error = ParseOptions(args, options);
  const bool english = options.english;
  if (options.help) {
    console.out << Usage(english);
    return kExitConverted;
  }
  if (options.version) {
    console.out << "kolvexconv " << KOLVEX_VERSION << "\n";
    return kExitConverted;
  }
  if (error) {
    console.err << "kolvexconv: " << (english ? error->english : error->hebrew) << "\n\n"
                << Usage(english);
    return kExitRefused;
  }

  // The two paths as the run uses them, trimmed once, and only as text that names exactly the
  // file the user means.
  if (!IsUtf8(options.source) || !IsUtf8(options.targetFolder)) {
    console.err << "kolvexconv: " << ToUtf8(kMsgPathNotUtf8.Get(english)) << std::endl;
    return kExitRefused;
  }
  const std::string source = ToUtf8(Trim(FromUtf8(options.source)));
  std::string targetFolder = ToUtf8(Trim(FromUtf8(options.targetFolder)));

  // The report never replaces the old database, the new one or a file kept beside it,
  // whatever path names them.
  if (options.reportPath &&
      OutputNamesARunFile(*options.reportPath, source,
                          options.check ? std::nullopt : std::optional(targetFolder))) {
    console.err << "kolvexconv: "
                << (english ? "the report file " + *options.reportPath +
                                  " is the old database or the new one (or a file the "
                                  "conversion keeps beside it); choose another name"
                            : "קובץ הדוח " + *options.reportPath +
                                  " הוא מסד הנתונים הישן או החדש (או קובץ שההמרה שומרת לידו); "
                                  "יש לבחור שם אחר")
                << std::endl;
    return kExitRefused;
  }

  TerminalMessages messages(console, english, options.overwrite,
                            options.check ? (english ? "Check: " : "בדיקה: ") : "");
  const bool progress = !options.quiet && console.errIsTerminal;
  RowProgress onSourceRow;
  if (progress) {
    onSourceRow = [&messages](const SourceProgress& at) {
      if (at.rowsRead % 500 == 0) messages.ShowProgress(at.table, at.rowsRead, at.catalogRows);
    };
  }

  LastRun run;
  ExitCode exitCode = kExitFailed;
  run.outcome = Outcome::kFailed;
  // A check converts into a folder of its own, removed with all it holds when it ends.
  std::optional<TemporaryFolder> checkFolder;
  if (options.check) {
    checkFolder.emplace();
    if (checkFolder->Made()) {
      targetFolder = checkFolder->Path();
    } else {
      messages.Show(FromUtf8(english ? "No temporary folder could be made for the check; nothing "
                                       "was converted."
                                     : "לא ניתן היה ליצור תיקיה זמנית לבדיקה; דבר לא הומר."),
                    MB_ICONERROR);
      checkFolder.reset();
    }
  }

  // INT, TERM and HUP ask the run to stop at its next source row instead of ending the
  // program, so that its new file is thrown away and the outcome told.
  if (!options.check || checkFolder) {
    StartFlow flow(messages, english, onSourceRow, [] { return StopSignal() != 0; });
    try {
      run = flow.Start(FromUtf8(source), FromUtf8(targetFolder));
      // Nothing of a check is kept, so its report names no file.
      if (options.check) run.targetPath.clear();
      exitCode = CodeOf(run.outcome).exitCode;
      if (run.outcome == Outcome::kInterrupted && StopSignal() == SIGTERM) exitCode = kExitTerminated;
      if (run.outcome == Outcome::kInterrupted && StopSignal() == SIGHUP) exitCode = kExitHungUp;
    } catch (const std::bad_alloc&) {
      // Nothing the run throws ends the program without a word.
      messages.Show(FromUtf8(english ? "There was not enough memory to go on; nothing was converted."
                                     : "אין די זיכרון כדי להמשיך; דבר לא הומר."),
                    MB_ICONERROR);
    } catch (const std::exception& e) {
      messages.Show(FromUtf8(e.what()), MB_ICONERROR);
    }
  }
  messages.ClearProgress();

  checkFolder.reset();
  if (!options.quiet) PrintSummary(run, english, options.check, console.out);
  // Rows the catalog counts but the reading did not find may be lost: told even when quiet.
  for (const CString& warning : RowCountWarnings(run.report.rowsRead, english))
    console.err << (english ? "Warning: " : "אזהרה: ") << WithoutIsolates(ToUtf8(warning)) << std::endl;
  if (options.reportPath) {
    const std::string& path = *options.reportPath;
    const std::string& message = messages.LastMessage();
    if (std::optional<std::string> reason =
            IsPdfName(path) ? WriteReportPdf(path, run, english, message)
                            : WriteReport(path, run, english, CodeOf(run.outcome).word, message)) {
      console.err << (english ? "The report could not be written to " : "לא ניתן היה לכתוב את הדוח אל ")
                  << path << ": " << *reason << std::endl;
      // A failed run keeps its own code; a conversion is not told as a plain success.
      if (exitCode == kExitConverted || exitCode == kExitConvertedWithErrors)
        exitCode = kExitReportNotWritten;
    }
  }
  return exitCode;
}

// An argument that is an option's word, never a file name.
bool IsOptionWord(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Console& console) {
  // --help and --version are answered wherever they stand, a dump's among them.
  const bool answered = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
  });
  if (args[0] == "--dump" && !answered) {
    if (args.size() < 2 || args.size() > 3 ||
        std::any_of(args.begin() + 1, args.end(), IsOptionWord)) {
      console.err << Usage(false);
      return kExitRefused;
    }
    if (args.size() == 3 && OutputNamesARunFile(args[2], args[1], std::nullopt)) {
      console.err << "kolvexconv: the output file " << args[2]
                  << " is the old database itself; choose another name" << std::endl;
      return kExitRefused;
    }
    return RunDump(args[1], args.size() == 3 ? std::optional<std::string>(args[2]) : std::nullopt,
                   console.out, console.err);
  }
  return Convert(args, console);
}
