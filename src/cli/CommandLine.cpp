#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/Dump.h"
#include "cli/JsonReport.h"
#include "cli/Options.h"
#include "cli/Signals.h"
#include "cli/Summary.h"
#include "cli/TerminalMessages.h"
#include "engine/Messages.h"
#include "engine/Outcome.h"
#include "engine/StartFlow.h"
#include "engine/TargetFiles.h"
#include "platform/Files.h"
#include "ui/ReportPdf.h"

namespace {

// A report named *.pdf (in any case) is the printable one; any other is JSON.
bool IsPdfName(const std::string& path) {
  std::string extension = Utf8Of(PathOf(path).extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pdf";
}

int Convert(const std::vector<std::string>& args, Console& console) {
  Options options;
  const std::optional<OptionError> error = ParseOptions(args, options);
  const bool english = options.english;
  if (options.help) {
    console.out << Usage(english);
    return ExitCodeOf(Outcome::kSuccess);
  }
  if (options.version) {
    console.out << "kolvexconv " << KOLVEX_VERSION << "\n";
    return ExitCodeOf(Outcome::kSuccess);
  }
  if (error) {
    console.err << "kolvexconv: " << (english ? error->english : error->hebrew) << "\n\n"
                << Usage(english);
    return ExitCodeOf(Outcome::kRefused);
  }

  // The two paths as the run uses them, trimmed once, and only as text that names exactly the
  // file the user means.
  if (!IsUtf8(options.source) || !IsUtf8(options.targetFolder)) {
    console.err << "kolvexconv: " << ToUtf8(kMsgPathNotUtf8.Get(english)) << std::endl;
    return ExitCodeOf(Outcome::kRefused);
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
    return ExitCodeOf(Outcome::kRefused);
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
    run = flow.Start(FromUtf8(source), FromUtf8(targetFolder));
    // Nothing of a check is kept, so its report names no file.
    if (options.check) run.targetPath.clear();
  }
  messages.ClearProgress();
  ExitCode exitCode = ExitCodeOf(run.outcome, StopSignal());

  checkFolder.reset();
  if (!options.quiet) PrintSummary(run, english, options.check, console.out);
  // Rows the catalog counts but the reading did not find may be lost: told even when quiet.
  for (const CString& warning : RowCountWarnings(run.report.rowsRead, english))
    console.err << (english ? "Warning: " : "אזהרה: ") << WithoutIsolates(ToUtf8(warning))
                << std::endl;
  if (options.reportPath) {
    const std::string& path = *options.reportPath;
    const std::string& message = messages.LastMessage();
    if (std::optional<std::string> reason = IsPdfName(path)
                                                ? WriteReportPdf(path, run, english, message)
                                                : WriteJsonReport(path, run, english, message)) {
      console.err << (english ? "The report could not be written to "
                              : "לא ניתן היה לכתוב את הדוח אל ")
                  << path << ": " << *reason << std::endl;
      // A failed run keeps its own code; a conversion is not told as a plain success.
      if (IsConversion(run.outcome)) exitCode = kExitReportNotWritten;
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
      return ExitCodeOf(Outcome::kRefused);
    }
    if (args.size() == 3 && OutputNamesARunFile(args[2], args[1], std::nullopt)) {
      console.err << "kolvexconv: the output file " << args[2]
                  << " is the old database itself; choose another name" << std::endl;
      return ExitCodeOf(Outcome::kRefused);
    }
    return RunDump(args[1], args.size() == 3 ? std::optional<std::string>(args[2]) : std::nullopt,
                   console.out, console.err);
  }
  return Convert(args, console);
}
