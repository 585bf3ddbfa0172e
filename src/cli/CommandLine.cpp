#include "cli/CommandLine.h"

#include <exception>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/Dump.h"
#include "engine/Messages.h"
#include "engine/StartFlow.h"

namespace {

struct Options {
  bool english = false;
  std::optional<bool> overwrite;  // --yes / --no
  std::optional<std::string> reportPath;
  bool quiet = false;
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
};
const OutcomeCode& CodeOf(Outcome outcome) {
  for (const OutcomeCode& code : kOutcomeCodes)
    if (code.outcome == outcome) return code;
  return kOutcomeCodes[3];  // not reached: every outcome is listed
}

// Message boxes on a terminal: errors to standard error, the rest to standard output; the
// overwrite question answered by --yes / --no, else asked on the terminal.
class TerminalMessages : public MessageService {
 public:
  TerminalMessages(Console& console, bool english, std::optional<bool> overwrite)
      : m_console(console), m_english(english), m_overwrite(overwrite) {}

  int Show(const CString& text, unsigned flags) override {
    const std::string utf8 = ToUtf8(text);
    if (!(flags & MB_YESNO)) {
      m_lastMessage = utf8;
      ((flags & MB_ICONERROR) ? m_console.err : m_console.out) << utf8 << std::endl;
      return IDOK;
    }
    m_console.out << utf8 << std::endl;
    if (m_overwrite) return *m_overwrite ? IDYES : IDNO;
    if (!m_console.inIsTerminal) {
      m_lastMessage = m_english
          ? "No answer could be given here, so the existing file was left as it is. Run again "
            "with --yes to move it to a backup name and convert."
          : "לא ניתן היה לענות כאן, ולכן הקובץ הקיים נשאר כפי שהוא. יש להריץ שוב עם --yes כדי "
            "להעביר אותו לשם גיבוי ולהמיר.";
      m_console.err << m_lastMessage << std::endl;
      return IDNO;
    }
    m_console.out << (m_english ? "[y/N] " : "[y/N] (כן/לא) ") << std::flush;
    std::string answer;
    std::getline(m_console.in, answer);
    const bool yes = answer == "y" || answer == "Y" || answer == "yes" || answer == "כן";
    return yes ? IDYES : IDNO;
  }

  const std::string& LastMessage() const { return m_lastMessage; }

 private:
  Console& m_console;
  bool m_english;
  std::optional<bool> m_overwrite;
  std::string m_lastMessage;
};

// Parses the options; an error text when they are not of the command's form.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--lang") {
      if (i + 1 >= args.size()) return "--lang needs he or en";
      const std::string& lang = args[++i];
      if (lang != "he" && lang != "en") return "--lang takes he or en, not " + lang;
      options.english = lang == "en";
    } else if (a == "--yes" || a == "--no") {
      const bool yes = a == "--yes";
      if (options.overwrite && *options.overwrite != yes) return "--yes and --no exclude each other";
      options.overwrite = yes;
    } else if (a == "--report") {
      if (i + 1 >= args.size()) return "--report needs a file name";
      options.reportPath = args[++i];
    } else if (a == "--quiet") {
      options.quiet = true;
    } else if (a == "--") {
      paths.insert(paths.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      paths.push_back(a);
    }
  }
  if (paths.size() != 2) return "give SOURCE and TARGET_FOLDER";
  options.source = paths[0];
  options.targetFolder = paths[1];
  return std::nullopt;
}

void WriteReport(const std::string& path, const LastRun& run, const char* outcome,
                 const std::string& message, std::ostream& err) {
  const RunReport& result = run.report;
  nlohmann::ordered_json report;
  report["outcome"] = outcome;
  report["counters"] = {{"final_db_error_code", result.counters.FinalDbErrorCode},
                        {"member_row_errors", result.counters.MemberRowErrors},
                        {"letter_body_errors", result.counters.LetterBodyErrors}};
  report["refused_statements"] = result.refusedStatements;
  report["tables"] = nlohmann::ordered_json::array();
  for (const CDatabase::TableCount& t : result.rowsRead)
    report["tables"].push_back({{"source", ToUtf8(t.table)}, {"rows_read", t.rowsRead}});
  auto textOrNull = [](const std::optional<CString>& text) {
    return text ? nlohmann::ordered_json(ToUtf8(*text)) : nlohmann::ordered_json();
  };
  report["refused"] = nlohmann::ordered_json::array();
  for (const Refusal& r : result.refused) {
    report["refused"].push_back(
        {{"source_table", textOrNull(r.source ? std::optional(r.source->table) : std::nullopt)},
         {"source_row", r.source ? nlohmann::ordered_json(r.source->row) : nlohmann::ordered_json()},
         {"source_key", textOrNull(r.source ? r.source->key : std::nullopt)},
         {"target_table", ToUtf8(r.targetTable)},
         {"code", r.code},
         {"reason", r.reason}});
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
  std::ofstream out(path);
  out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  if (!out) err << "The report could not be written to " << path << std::endl;
}

void PrintSummary(const LastRun& run, bool english, std::ostream& out) {
  const RunReport& report = run.report;
  if (report.rowsRead.empty()) return;
  out << (english ? "Rows read from the old database:" : "רשומות שנקראו מהמסד הישן:") << "\n";
  for (const CDatabase::TableCount& t : report.rowsRead)
    out << "  " << ToUtf8(t.table) << ": " << t.rowsRead << "\n";
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (run.outcome == Outcome::kSuccess || run.outcome == Outcome::kErrors) {
    out << (english ? "Records the new database refused: " : "רשומות שהמסד החדש דחה: ")
        << report.refusedStatements << "\n";
    // The first few by name; the report holds them all.
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i < report.refused.size() && i < kListed; ++i)
      out << "  " << ToUtf8(DescribeRefusal(report.refused[i], english)) << "\n";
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
    "       kolvexconv --dump SOURCE [OUT.json]\n"
    "       kolvexconv            (opens the conversion dialog)\n"
    "       kolvexconv --help | --version\n"
    "\n"
    "Converts a version-1 Kolvex database (an Access file, usually Kolvex.dat) into\n"
    "TARGET_FOLDER/Kolvex2.dat. An existing Kolvex2.dat is first moved to Kolvex2.dat.bak\n"
    "(or .bak~, .bak~~, ...) after asking; the source file is only read.\n"
    "\n"
    "  --lang he|en   language of the messages (default he)\n"
    "  --yes, --no    answer to the overwrite question (asked on a terminal otherwise,\n"
    "                 answered no without one)\n"
    "  --report FILE  write the outcome as JSON to FILE\n"
    "  --quiet        no summary and no progress\n"
    "  --dump         write every table of SOURCE as JSON, as the program reads it\n"
    "\n"
    "Exit codes: 0 converted; 1 converted, with errors to report; 2 nothing done (a path,\n"
    "the overwrite question or the options); 3 the run failed (the target or the source\n"
    "could not be opened, or the source is damaged); 4 the old database lacks a table or\n"
    "column the conversion needs.\n";

int Convert(const std::vector<std::string>& args, Console& console) {
  Options options;
  if (std::optional<std::string> error = ParseOptions(args, options)) {
    console.err << "kolvexconv: " << *error << "\n\n" << kUsage;
    return kExitRefused;
  }

  TerminalMessages messages(console, options.english, options.overwrite);
  const bool progress = !options.quiet && console.errIsTerminal;
  RowProgress onSourceRow;
  if (progress) {
    onSourceRow = [&console](const CString& table, long long rows) {
      if (rows % 500 == 0) console.err << "\r" << ToUtf8(table) << ": " << rows << "   " << std::flush;
    };
  }

  StartFlow flow(messages, options.english, onSourceRow);
  LastRun run;
  ExitCode exitCode = kExitFailed;
  const char* word = "failed";
  try {
    run = flow.Start(FromUtf8(options.source), FromUtf8(options.targetFolder));
    exitCode = CodeOf(run.outcome).exitCode;
    word = CodeOf(run.outcome).word;
  } catch (const std::exception& e) {
    // Nothing the run throws ends the program without a word.
    console.err << "kolvexconv: " << e.what() << std::endl;
  }
  if (progress) console.err << "\r\033[K" << std::flush;

  if (!options.quiet) PrintSummary(run, options.english, console.out);
  if (options.reportPath) WriteReport(*options.reportPath, run, word, messages.LastMessage(), console.err);
  return exitCode;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Console& console) {
  if (args[0] == "--help" || args[0] == "-h") {
    console.out << kUsage;
    return kExitConverted;
  }
  if (args[0] == "--version") {
    console.out << "kolvexconv " << KOLVEX_VERSION << "\n";
    return kExitConverted;
  }
  if (args[0] == "--dump") {
    if (args.size() < 2 || args.size() > 3) {
      console.err << kUsage;
      return kExitRefused;
    }
    return RunDump(args[1], args.size() == 3 ? std::optional<std::string>(args[2]) : std::nullopt,
                   console.out, console.err);
  }
  return Convert(args, console);
}
