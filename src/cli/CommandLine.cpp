#include "cli/CommandLine.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/ErrorCounters.h"
#include "engine/KolvexConvDlg.h"
#include "platform/MessageBox.h"

namespace {

struct Options {
  bool english = false;
  std::optional<bool> overwrite;  // --yes / --no
  std::optional<std::string> reportPath;
  bool quiet = false;
  std::string source;
  std::string targetFolder;
};

// Message boxes on a terminal: errors to standard error, the rest to standard output; the
// overwrite question answered by --yes / --no, else asked on the terminal.
class TerminalMessages : public MessageService {
 public:
  TerminalMessages(bool english, std::optional<bool> overwrite)
      : m_english(english), m_overwrite(overwrite) {}

  int Show(const CString& text, unsigned flags) override {
    const std::string utf8 = ToUtf8(text);
    if (!(flags & MB_YESNO)) {
      m_lastMessage = utf8;
      ((flags & MB_ICONERROR) ? std::cerr : std::cout) << utf8 << std::endl;
      return IDOK;
    }
    std::cout << utf8 << std::endl;
    if (m_overwrite) return *m_overwrite ? IDYES : IDNO;
    if (!isatty(STDIN_FILENO)) {
      m_lastMessage = m_english
          ? "No answer could be given here, so the existing file was left as it is. Run again "
            "with --yes to move it to a backup name and convert."
          : "לא ניתן היה לענות כאן, ולכן הקובץ הקיים נשאר כפי שהוא. יש להריץ שוב עם --yes כדי "
            "להעביר אותו לשם גיבוי ולהמיר.";
      std::cerr << m_lastMessage << std::endl;
      return IDNO;
    }
    std::cout << (m_english ? "[y/N] " : "[y/N] (כן/לא) ") << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    const bool yes = answer == "y" || answer == "Y" || answer == "yes" || answer == "כן";
    return yes ? IDYES : IDNO;
  }

  const std::string& LastMessage() const { return m_lastMessage; }

 private:
  bool m_english;
  std::optional<bool> m_overwrite;
  std::string m_lastMessage;
};

const char* OutcomeName(CKolvexConvDlg::Outcome outcome) {
  switch (outcome) {
    case CKolvexConvDlg::Outcome::kSuccess: return "success";
    case CKolvexConvDlg::Outcome::kErrors: return "errors";
    case CKolvexConvDlg::Outcome::kRefused: return "refused";
    case CKolvexConvDlg::Outcome::kFailed: return "failed";
    default: return "aborted";
  }
}

int ExitCodeOf(CKolvexConvDlg::Outcome outcome) {
  switch (outcome) {
    case CKolvexConvDlg::Outcome::kSuccess: return kExitConverted;
    case CKolvexConvDlg::Outcome::kErrors: return kExitConvertedWithErrors;
    case CKolvexConvDlg::Outcome::kRefused: return kExitRefused;
    case CKolvexConvDlg::Outcome::kFailed: return kExitFailed;
    default: return kExitAborted;
  }
}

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

void WriteReport(const std::string& path, const CKolvexConvDlg& dlg, const char* outcome,
                 const std::string& message) {
  const CKolvexConvDlg::LastRun& run = dlg.GetLastRun();
  nlohmann::ordered_json report;
  report["outcome"] = outcome;
  report["counters"] = {{"final_db_error_code", ErrorCounters::FinalDbErrorCode},
                        {"member_row_errors", ErrorCounters::MemberRowErrors},
                        {"letter_body_errors", ErrorCounters::LetterBodyErrors}};
  report["refused_statements"] = run.refusedStatements;
  report["tables"] = nlohmann::ordered_json::array();
  for (const CDatabase::TableCount& t : run.rowsRead)
    report["tables"].push_back({{"source", ToUtf8(t.table)}, {"rows_read", t.rowsRead}});
  report["source"] = ToUtf8(run.sourcePath);
  report["target"] = run.targetPath.empty() ? nlohmann::ordered_json()
                                            : nlohmann::ordered_json(ToUtf8(run.targetPath));
  report["backup"] = run.backupPath ? nlohmann::ordered_json(ToUtf8(*run.backupPath))
                                    : nlohmann::ordered_json();
  report["message"] = message;
  std::ofstream out(path);
  out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  if (!out) std::cerr << "The report could not be written to " << path << std::endl;
}

void PrintSummary(const CKolvexConvDlg& dlg, bool english) {
  const CKolvexConvDlg::LastRun& run = dlg.GetLastRun();
  if (run.rowsRead.empty()) return;
  std::cout << (english ? "Rows read from the old database:" : "רשומות שנקראו מהמסד הישן:") << "\n";
  for (const CDatabase::TableCount& t : run.rowsRead)
    std::cout << "  " << ToUtf8(t.table) << ": " << t.rowsRead << "\n";
  // A run that did not reach its commit kept nothing, so nothing was refused either.
  if (run.outcome == CKolvexConvDlg::Outcome::kSuccess ||
      run.outcome == CKolvexConvDlg::Outcome::kErrors) {
    std::cout << (english ? "Records the new database refused: " : "רשומות שהמסד החדש דחה: ")
              << run.refusedStatements << "\n";
  }
  std::cout << std::flush;
}

}  // namespace

std::string UsageText() {
  return "Usage: kolvexconv [--lang he|en] [--yes | --no] [--report FILE] [--quiet] SOURCE "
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
}

int RunCommandLine(const std::vector<std::string>& args) {
  Options options;
  if (std::optional<std::string> error = ParseOptions(args, options)) {
    std::cerr << "kolvexconv: " << *error << "\n\n" << UsageText();
    return kExitRefused;
  }

  TerminalMessages messages(options.english, options.overwrite);
  MessageService* previous = SetMessageService(&messages);

  CKolvexConvDlg dlg(options.english);
  dlg.SetDlgItemText(IDC_SOURCE_PATH, FromUtf8(options.source));
  dlg.SetDlgItemText(IDC_TARGET_FOLDER, FromUtf8(options.targetFolder));
  const bool progress = !options.quiet && isatty(STDERR_FILENO);
  if (progress) {
    dlg.m_onSourceRow = [](const CString& table, long long rows) {
      if (rows % 500 == 0) std::cerr << "\r" << ToUtf8(table) << ": " << rows << "   " << std::flush;
    };
  }

  int exitCode = kExitConverted;
  try {
    dlg.OnStart();
    exitCode = ExitCodeOf(dlg.GetLastRun().outcome);
  } catch (const CDBException& e) {
    // Shown as the framework shows an error that leaves a command handler.
    AfxMessageBox(e.GetErrorMessage(), MB_ICONSTOP);
    exitCode = e.m_nRetCode == CDBException::kDamaged ? kExitFailed : kExitAborted;
  }
  if (progress) std::cerr << "\r\033[K" << std::flush;

  if (!options.quiet) PrintSummary(dlg, options.english);
  if (options.reportPath) {
    // A source found damaged in the middle of the run counts as a failed run.
    const char* outcome = exitCode == kExitFailed ? "failed" : OutcomeName(dlg.GetLastRun().outcome);
    WriteReport(*options.reportPath, dlg, outcome, messages.LastMessage());
  }
  SetMessageService(previous);
  return exitCode;
}
